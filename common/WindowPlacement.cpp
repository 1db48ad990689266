/*
 * Loads and saves a main window's geometry and state as five named values under a screen key, with
 * each number stored as single-precision text. storedValues lists the same five name constants
 * that read and write use, so the three stay in step through those constants.
 */
#include "common/WindowPlacement.h"

#include "common/RegistryStore.h"
#include "common/TextValues.h"

namespace quellmark {

namespace {

const QString Left = QStringLiteral("MainLeft");
const QString Top = QStringLiteral("MainTop");
const QString Width = QStringLiteral("MainWidth");
const QString Height = QStringLiteral("MainHeight");
const QString State = QStringLiteral("MainState");

double readNumber(RegistryStore &store, const QString &screenKey, const QString &name, double current)
{
    // The current value, as text, is the default, so an absent entry leaves that field unchanged;
    // an entry that is present but not numeric reads as 0.
    return TextValues::leadingNumber(store.read(screenKey, name, TextValues::singleText(float(current))));
}

void writeNumber(RegistryStore &store, const QString &screenKey, const QString &name, double value)
{
    // Single precision keeps seven digits, so a left of 1234.5678 is stored as "1234.568".
    store.write(screenKey, name, TextValues::singleText(float(value)));
}

} // namespace

WindowPlacement WindowPlacement::read(RegistryStore &store, const QString &screenKey, const WindowPlacement &current)
{
    WindowPlacement placement;
    placement.left = readNumber(store, screenKey, Left, current.left);
    placement.top = readNumber(store, screenKey, Top, current.top);
    placement.width = readNumber(store, screenKey, Width, current.width);
    placement.height = readNumber(store, screenKey, Height, current.height);
    // The state is not checked against the three constants: a stored 7 comes back as 7, and 1.9
    // truncates to 1.
    placement.state = int(TextValues::leadingNumber(store.read(screenKey, State, QStringLiteral("0"))));
    return placement;
}

void WindowPlacement::write(RegistryStore &store, const QString &screenKey) const
{
    if (state != Minimised) {
        writeNumber(store, screenKey, Left, left);
        writeNumber(store, screenKey, Top, top);
        writeNumber(store, screenKey, Width, width);
        writeNumber(store, screenKey, Height, height);
    }
    store.write(screenKey, State, QString::number(state));
}

QList<ProgramState::Value> WindowPlacement::storedValues(const QString &screenKey)
{
    QList<ProgramState::Value> values;
    for (const QString &name : {Left, Top, Width, Height, State})
        values.append({screenKey, name});
    return values;
}

} // namespace quellmark
