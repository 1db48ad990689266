/*
 * Keeps the main window's position, size and state as text under the Screen key of the settings
 * store. Values are read with the current placement as defaults and written back when the program
 * stops.
 */
#include "WindowPlacement.h"

#include "RegistryStore.h"
#include "SettingNames.h"
#include "TextValues.h"

namespace {

double readNumber(RegistryStore &store, const QString &name, double current)
{
    // A missing entry falls back to the current value, written as single-precision text;
    // leadingNumber takes the number at the start of the text.
    return TextValues::leadingNumber(store.read(StoreKeys::Screen, name, TextValues::singleText(float(current))));
}

} // namespace

WindowPlacement WindowPlacement::read(RegistryStore &store, const WindowPlacement &current)
{
    WindowPlacement placement;
    placement.left = readNumber(store, QStringLiteral("MainLeft"), current.left);
    placement.top = readNumber(store, QStringLiteral("MainTop"), current.top);
    placement.width = readNumber(store, QStringLiteral("MainWidth"), current.width);
    placement.height = readNumber(store, QStringLiteral("MainHeight"), current.height);
    // With no stored state the default text is "0".
    placement.state = int(TextValues::leadingNumber(store.read(StoreKeys::Screen, QStringLiteral("MainState"), QStringLiteral("0"))));
    return placement;
}

void WindowPlacement::write(RegistryStore &store) const
{
    // A minimised window writes only its state, so the geometry of the last normal window is kept
    // for the next start.
    if (state != Minimised) {
        store.write(StoreKeys::Screen, QStringLiteral("MainLeft"), TextValues::singleText(float(left)));
        store.write(StoreKeys::Screen, QStringLiteral("MainTop"), TextValues::singleText(float(top)));
        store.write(StoreKeys::Screen, QStringLiteral("MainWidth"), TextValues::singleText(float(width)));
        store.write(StoreKeys::Screen, QStringLiteral("MainHeight"), TextValues::singleText(float(height)));
    }
    store.write(StoreKeys::Screen, QStringLiteral("MainState"), QString::number(state));
}
