/*
 * Runs X11SiblingWindows against a private Xvfb server, using a second xcb connection that acts as
 * the other programs and, in one test, as the window manager. TestDisplay creates titled top-level
 * windows that stay unmapped and can publish a client list on the root. It can also take
 * substructure redirect on the root, so requests meant for a window manager arrive to it as
 * events. The first test checks that windows titled exactly as looked for are mapped directly. The
 * second checks the map request and activation message sent when a window manager is present. Each
 * test skips when no server starts.
 */
#include "engine/schedule/IngestLauncher.h"
#include "engine/schedule/X11SiblingWindows.h"
#include "engine/schedule/tests/XvfbServer.h"

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// Upper bound in milliseconds for each wait on the server, used both by the QTRY checks and while
// collecting events.
constexpr int WaitMs = 3000;

// The test's own connection to the display: makes windows the way a program would.
class TestDisplay
{
public:
    // Connects to the named display and takes the root of the first screen from the setup data;
    // the destructor closes the connection, which is why copying is deleted.
    explicit TestDisplay(const QByteArray &name)
        : m_connection(xcb_connect(name.constData(), nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
    }
    ~TestDisplay() { xcb_disconnect(m_connection); }
    TestDisplay(const TestDisplay &) = delete;
    TestDisplay &operator=(const TestDisplay &) = delete;

    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name)
    {
        // Interns with only-if-exists off, so an unknown name is created rather than answered with
        // none; a failed request yields XCB_ATOM_NONE.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // An unmapped top-level window, as a minimised one is without a window manager.
    xcb_window_t createWindow(xcb_atom_t titleProperty, xcb_atom_t titleType, const QByteArray &title)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        // Created with no event mask and never mapped, 100 by 80 at position 10,10.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 100, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The title is written as 8-bit data under the property and type given, so a test can
        // store it as WM_NAME with STRING or as _NET_WM_NAME with UTF8_STRING.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, titleProperty, titleType, 8,
                            uint32_t(title.size()), title.constData());
        // Round trip so the window and its title exist on the server before another connection
        // looks for them.
        sync();
        return window;
    }

    void setClientList(const QList<xcb_window_t> &windows)
    {
        // Replaces any earlier list with 32-bit window ids; this list decides which of two
        // same-titled windows counts as a client.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW,
                            32, uint32_t(windows.size()), windows.constData());
        sync();
    }

    // Take the window manager's place: map requests and activation requests come to us.
    bool redirectRoot()
    {
        // Only one client at a time may select substructure redirect on the root, so the checked
        // request fails while another window manager holds it.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        std::free(error);
        return error == nullptr;
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // What reached us as window manager, one line per event.
    QStringList takeEvents()
    {
        QStringList events;
        // Polls without blocking, so it returns only what has already arrived; callers must
        // collect repeatedly.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The mask drops the high bit the server sets on events delivered through SendEvent,
            // so sent client messages match too.
            if ((event->response_type & 0x7f) == XCB_MAP_REQUEST) {
                events << QStringLiteral("map %1").arg(reinterpret_cast<xcb_map_request_event_t *>(event)->window);
            } else if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                // data32[0] of a _NET_ACTIVE_WINDOW message is the source indication, where EWMH
                // uses 1 for a normal application.
                events << QStringLiteral("message %1 %2 source %3")
                              .arg(message->type == atom("_NET_ACTIVE_WINDOW") ? "_NET_ACTIVE_WINDOW" : "other")
                              .arg(message->window)
                              .arg(message->data.data32[0]);
            }
            std::free(event);
        }
        return events;
    }

private:
    // GetInputFocus serves only as a round trip: its reply comes after the server has handled
    // every earlier request on this connection.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

} // namespace

class SiblingWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void showIngestPrograms_withoutWindowManager_mapsBothByExactTitle()
    {
        XvfbServer server;
        if (server.displayName().isEmpty())
            QSKIP("No X server could be started (Xvfb from the xvfb package is needed)");
        TestDisplay display(server.displayName());
        // The three windows differ only in how the title is stored or by a trailing space, so the
        // last check shows the match is exact and not a prefix.
        const xcb_window_t drumlake = display.createWindow(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Drumlake");
        const xcb_window_t zintar =
            display.createWindow(display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"), "Zintar");
        const xcb_window_t lookAlike = display.createWindow(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Drumlake ");

        // Built and used in one expression with an empty first argument; the sibling-window helper
        // reaches the server over its own connection.
        IngestLauncher(QString(), std::make_unique<X11SiblingWindows>(server.displayName())).showIngestPrograms();

        QTRY_VERIFY_WITH_TIMEOUT(display.isViewable(drumlake), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(display.isViewable(zintar), WaitMs);
        // Checked only after the others are viewable, so the launcher has had time to map this one
        // had it matched.
        QVERIFY(!display.isViewable(lookAlike));
    }

    void restore_withWindowManager_requestsMapAndActivationOfTheListedClient()
    {
        XvfbServer server;
        if (server.displayName().isEmpty())
            QSKIP("No X server could be started (Xvfb from the xvfb package is needed)");
        TestDisplay display(server.displayName());
        // Must come before the windows are made, so later map requests from other clients reach
        // this connection as events instead of being carried out.
        QVERIFY(display.redirectRoot());
        const xcb_window_t frame = display.createWindow(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Drumlake");
        // Both windows share the title, but only this one goes into the client list, so the
        // expected events name it and the frame must stay unmapped.
        const xcb_window_t client = display.createWindow(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Drumlake");
        display.setClientList({client});

        X11SiblingWindows(server.displayName()).restore(QStringLiteral("Drumlake"));

        QStringList events;
        const QStringList expected{QStringLiteral("map %1").arg(client),
                                   QStringLiteral("message _NET_ACTIVE_WINDOW %1 source 1").arg(client)};
        // Events accumulate across polls until at least as many as expected have arrived or WaitMs
        // runs out; extra events in the same batch make the exact comparison fail.
        const bool arrived = QTest::qWaitFor([&] {
            events << display.takeEvents();
            return events.size() >= expected.size();
        }, WaitMs);
        // On timeout the message lists whatever did arrive.
        QVERIFY2(arrived, qPrintable(events.join(QStringLiteral(", "))));
        QCOMPARE(events, expected);
        QVERIFY(!display.isViewable(frame));
    }
};

QTEST_GUILESS_MAIN(SiblingWindowsTest)
#include "tst_siblingwindows.moc"
