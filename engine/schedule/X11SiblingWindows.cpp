/*
 * Raises another program's window on an X11 display by its title. restore() opens its own xcb
 * connection for the named display, or the default display when the name is empty, and finds the
 * root window of the connection's screen. It then walks the top-level windows, and for the first
 * whose title matches it maps the window and sends the standard _NET_ACTIVE_WINDOW client message
 * to the root. Every xcb reply is owned through ReplyPointer, so it is freed on every path. The
 * connection is synced before Display's destructor disconnects it, so the queued requests reach
 * the server.
 */
#include "engine/schedule/X11SiblingWindows.h"

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quellmark::kestrova {

namespace {

// Source indication of the activation request: a normal application asks.
constexpr uint32_t NormalApplicationSource = 1;

// xcb hands each reply over as a malloc'd block that the caller must release with free, so this
// deleter is free rather than delete.
template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply stays a null pointer, which is how each caller below tells that a request failed.
template<typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

class Display
{
public:
    // xcb_connect fills m_screenNumber with the screen named in the display string; a null name
    // makes xcb read the DISPLAY environment variable.
    explicit Display(const QByteArray &name)
        : m_connection(xcb_connect(name.isEmpty() ? nullptr : name.constData(), &m_screenNumber))
    {
    }
    // Copying is deleted below so the connection is disconnected exactly once.
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    // Waits until the server has carried out every request: closing the connection at once
    // could drop the ones it has not read yet.
    void sync() const
    {
        // GetInputFocus is a round trip and the server answers requests in order, so its reply
        // arrives only after every earlier request has been processed; the reply itself is then
        // freed.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // A failed connect still returns a connection object, so the error flag is the only sign of
    // failure.
    bool isOpen() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t *connection() const { return m_connection; }

    xcb_window_t root() const
    {
        // Steps the iterator to the connection's screen. For example, screen 1 of two screens
        // takes one step and leaves rem at 1; a screen number past the last screen yields no
        // window.
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int n = 0; n < m_screenNumber && screens.rem > 0; ++n)
            xcb_screen_next(&screens);
        return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    xcb_atom_t atom(const char *name) const
    {
        // only_if_exists is 0, so the atom is created when the server lacks it; a failed request
        // gives XCB_ATOM_NONE.
        const auto reply = owned(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property's bytes, empty when the window lacks it or has gone.
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        // The length is counted in 32-bit units from offset 0, so the whole value is asked for.
        // Asking for a specific type gives an empty value when the property has another type.
        const auto reply = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, UINT32_MAX / 4), nullptr));
        if (!reply)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

private:
    // Declared before m_connection on purpose: members initialise in declaration order, so the
    // default 0 is set first and xcb_connect then overwrites it. In the reverse order, the 0 would
    // wipe out the screen number that xcb_connect wrote.
    int m_screenNumber = 0;
    xcb_connection_t *m_connection;
};

QList<xcb_window_t> windowsIn(const QByteArray &ids)
{
    // Only whole window ids are taken: 10 bytes give two 4-byte ids and the last 2 bytes are
    // dropped. memcpy also copes with bytes that are not aligned for xcb_window_t.
    QList<xcb_window_t> windows(ids.size() / qsizetype(sizeof(xcb_window_t)));
    if (windows.isEmpty())
        return windows; // an empty list has no storage to copy into
    memcpy(windows.data(), ids.constData(), size_t(windows.size()) * sizeof(xcb_window_t));
    return windows;
}

// The window manager's list of client windows; without one, the root window's children.
QList<xcb_window_t> topLevelWindows(const Display &display, xcb_window_t root)
{
    const QList<xcb_window_t> clients =
        windowsIn(display.property(root, display.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW));
    // An empty or missing client list falls through to the root window's children.
    if (!clients.isEmpty())
        return clients;
    const auto tree = owned(xcb_query_tree_reply(display.connection(), xcb_query_tree(display.connection(), root),
                                                 nullptr));
    // A failed tree query yields no windows, so restore() activates nothing.
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

bool hasTitle(const Display &display, xcb_window_t window, const QString &title)
{
    // The UTF-8 _NET_WM_NAME is checked first; the legacy WM_NAME is read as Latin-1 only when
    // that one does not match.
    const QByteArray netName =
        display.property(window, display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"));
    if (QString::fromUtf8(netName) == title)
        return true;
    return QString::fromLatin1(display.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)) == title;
}

void activate(const Display &display, xcb_window_t root, xcb_window_t window)
{
    // Mapping first brings back a window that is not mapped before its activation is asked for.
    xcb_map_window(display.connection(), window);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the receiver read the data as the data32 fields set below.
    request.format = 32;
    request.window = window;
    request.type = display.atom("_NET_ACTIVE_WINDOW");
    request.data.data32[0] = NormalApplicationSource;
    request.data.data32[1] = XCB_CURRENT_TIME;
    request.data.data32[2] = XCB_WINDOW_NONE;
    // Propagate is 0 and the event goes to the root with both substructure masks, so it reaches
    // the client that selects substructure redirect on the root, which is the window manager.
    xcb_send_event(display.connection(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
}

} // namespace

X11SiblingWindows::X11SiblingWindows(const QByteArray &displayName)
    : m_displayName(displayName)
{
}

void X11SiblingWindows::restore(const QString &title)
{
    // A fresh connection for each call, closed when display goes out of scope.
    const Display display(m_displayName);
    if (!display.isOpen())
        return;
    const xcb_window_t root = display.root();
    if (root == XCB_WINDOW_NONE)
        return;
    // Only the first window with the title is activated; the others are left alone.
    for (const xcb_window_t window : topLevelWindows(display, root)) {
        if (hasTitle(display, window, title)) {
            activate(display, root, window);
            break;
        }
    }
    // Runs even when nothing matched; without it, the map and send requests could be lost when the
    // destructor disconnects.
    display.sync();
}

} // namespace quellmark::kestrova
