/*
 * Turns an identification text into timed key steps. unit converts the speed factor into a
 * millisecond unit. elementString maps each character through the Morse table, and keySteps
 * expands the result into down and up durations. Characters the table lacks are collected instead
 * of keyed, so the caller can report them.
 */
#include "engine/schedule/MorseKeying.h"

#include "engine/schedule/MorseTable.h"
#include "common/RunTimeError.h"

#include <cmath>
#include <limits>

namespace quellmark::kestrova {

namespace MorseKeying {

namespace {

constexpr int DotUnits = 5;
constexpr int DashUnits = 15;
constexpr int CharacterEndUnits = 15;
constexpr int WordGapUnits = 35;
constexpr int SlowestFallback = 8;

} // namespace

int unit(double speedFactor)
{
    // The default rounding mode rounds halves to the even number.
    const double rounded = std::nearbyint(33 - speedFactor);
    if (rounded > std::numeric_limits<qint16>::max())
        throw RunTimeError(Overflow, QStringLiteral("Overflow"));
    // Example: factor 20 gives a 13 ms unit. Factor 32.5 gives 0.5, which rounds to 0 and so falls
    // back to 8.
    return rounded < 1 ? SlowestFallback : int(rounded);
}

Elements elementString(const QString &text, const MorseTable &table)
{
    Elements result;
    // The opening "#" is the framing word gap, followed by a character end before the first
    // character.
    result.elements = QStringLiteral("#!");
    for (const QChar character : text) {
        // A space adds only a word gap, since the character before it already ended with "!".
        if (character == u' ') {
            result.elements += u'#';
            continue;
        }
        const std::optional<QString> code = table.code(character);
        if (!code) {
            result.missing += character;
            continue;
        }
        if (table.isShortLine(character))
            result.shortLines += character;
        result.elements += *code + u'!';
    }
    result.elements += u'#';
    return result;
}

bool keysAnything(const QString &elements)
{
    return elements.contains(u'.') || elements.contains(u'-');
}

QList<KeyStep> keySteps(const QString &elements, int unit)
{
    QList<KeyStep> steps;
    for (const QChar element : elements) {
        if (element == u'!') {
            steps.append({false, CharacterEndUnits * unit});
        } else if (element == u'#') {
            steps.append({false, WordGapUnits * unit});
        } else if (element == u'-' || element == u'.') {
            // With a 13 ms unit a dot is 65 ms down and a dash 195 ms down. Each is followed by 65
            // ms up, the gap inside a character.
            steps.append({true, (element == u'-' ? DashUnits : DotUnits) * unit});
            steps.append({false, DotUnits * unit});
        }
    }
    return steps;
}

} // namespace MorseKeying

} // namespace quellmark::kestrova
