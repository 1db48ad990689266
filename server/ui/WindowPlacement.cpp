/*
 * Keeps the main window's position, size and state under the store's Screen key. restore centres
 * the window and then applies whichever stored values exist; save writes them back. The state is
 * stored as a StoredState number.
 */
#include "WindowPlacement.h"

#include "RegistryStore.h"
#include "ServerSettingNames.h"
#include "TextValues.h"

#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {

// These are the numbers written as MainState; on restore, any other value counts as normal.
enum StoredState { Normal = 0, Minimised = 1, Maximised = 2 };

// A missing value defaults to the current one, so the window keeps it; the stored text becomes a
// number rounded to the nearest int.
int storedNumber(RegistryStore &store, const QString &name, int current)
{
    return qRound(TextValues::leadingNumber(store.read(ServerKeys::Screen, name, QString::number(current))));
}

} // namespace

void restore(QWidget *window, RegistryStore &store)
{
    // Centring first gives the fallback for any value that is not stored; with no screen the
    // window stays put. Example: an 800×600 window on a 1920×1080 screen moves to 560, 240.
    if (const QScreen *screen = window->screen()) {
        const QRect area = screen->geometry();
        window->move((area.width() - window->width()) / 2, (area.height() - window->height()) / 2);
    }
    // Each coordinate is read and applied on its own, so a store holding only MainLeft keeps the
    // centred top.
    window->move(storedNumber(store, ServerValue::MainLeft, window->x()), window->y());
    window->move(window->x(), storedNumber(store, ServerValue::MainTop, window->y()));
    window->resize(storedNumber(store, ServerValue::MainWidth, window->width()), window->height());
    window->resize(window->width(), storedNumber(store, ServerValue::MainHeight, window->height()));
    switch (storedNumber(store, ServerValue::MainState, Normal)) {
    case Minimised:
        window->setWindowState(Qt::WindowMinimized);
        break;
    case Maximised:
        window->setWindowState(Qt::WindowMaximized);
        break;
    default:
        window->setWindowState(Qt::WindowNoState);
        break;
    }
}

void save(const QWidget *window, RegistryStore &store)
{
    const Qt::WindowStates state = window->windowState();
    // A minimised window's geometry is not written, so the last normal placement stays in the
    // store for the next restore.
    if (!(state & Qt::WindowMinimized)) {
        store.write(ServerKeys::Screen, ServerValue::MainLeft, QString::number(window->x()));
        store.write(ServerKeys::Screen, ServerValue::MainTop, QString::number(window->y()));
        store.write(ServerKeys::Screen, ServerValue::MainWidth, QString::number(window->width()));
        store.write(ServerKeys::Screen, ServerValue::MainHeight, QString::number(window->height()));
    }
    // When both flags are set, minimised wins over maximised.
    const int stored = (state & Qt::WindowMinimized) ? Minimised : (state & Qt::WindowMaximized) ? Maximised : Normal;
    store.write(ServerKeys::Screen, ServerValue::MainState, QString::number(stored));
}

} // namespace WindowPlacement
