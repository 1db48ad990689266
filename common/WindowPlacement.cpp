#include "WindowPlacement.h"

#include "RegistryStore.h"
#include "TextValues.h"

namespace {

double readNumber(RegistryStore &store, const QString &screenKey, const QString &name, double current)
{
    return TextValues::leadingNumber(store.read(screenKey, name, TextValues::singleText(float(current))));
}

void writeNumber(RegistryStore &store, const QString &screenKey, const QString &name, double value)
{
    store.write(screenKey, name, TextValues::singleText(float(value)));
}

} // namespace

WindowPlacement WindowPlacement::read(RegistryStore &store, const QString &screenKey, const WindowPlacement &current)
{
    WindowPlacement placement;
    placement.left = readNumber(store, screenKey, QStringLiteral("MainLeft"), current.left);
    placement.top = readNumber(store, screenKey, QStringLiteral("MainTop"), current.top);
    placement.width = readNumber(store, screenKey, QStringLiteral("MainWidth"), current.width);
    placement.height = readNumber(store, screenKey, QStringLiteral("MainHeight"), current.height);
    placement.state = int(TextValues::leadingNumber(store.read(screenKey, QStringLiteral("MainState"), QStringLiteral("0"))));
    return placement;
}

void WindowPlacement::write(RegistryStore &store, const QString &screenKey) const
{
    if (state != Minimised) {
        writeNumber(store, screenKey, QStringLiteral("MainLeft"), left);
        writeNumber(store, screenKey, QStringLiteral("MainTop"), top);
        writeNumber(store, screenKey, QStringLiteral("MainWidth"), width);
        writeNumber(store, screenKey, QStringLiteral("MainHeight"), height);
    }
    store.write(screenKey, QStringLiteral("MainState"), QString::number(state));
}
