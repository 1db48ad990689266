#pragma once

#include <QList>
#include <QString>

namespace quellmark::kestrova {

class MorseTable;

// How an identification text becomes the transmitter's on-off keying. The element string
// holds "." and "-" for the elements, "!" for the end of a character and "#" for a word
// gap; the text is framed by word gaps.
namespace MorseKeying {

// Error numbers of a speed factor too slow to key and of characters the table lacks.
constexpr int InvalidCharacter = 5;
constexpr int Overflow = 6;

// The unit of every duration in milliseconds: 33 minus the speed factor, rounded half to
// even; below 1 it is 8. Throws RunTimeError when it exceeds a 16-bit integer.
int unit(double speedFactor);

struct Elements
{
    QString elements;
    QString missing;     // characters the table lacks, left out of the keying
    QString shortLines;  // characters whose table line lacks some of its padding
};

// The element string of an upper-case text.
Elements elementString(const QString &text, const MorseTable &table);

// One state of the key: both lines raised (down) or lowered (up), held for a while.
struct KeyStep
{
    bool down = false;
    int milliseconds = 0;

    bool operator==(const KeyStep &) const = default;
};

// True when the element string keys the transmitter at all, not only its gaps.
bool keysAnything(const QString &elements);

// A dot is 5 units down and 5 up, a dash 15 down and 5 up, a character's end 15 up and
// a word gap 35 up; any other character keys nothing.
QList<KeyStep> keySteps(const QString &elements, int unit);

} // namespace MorseKeying

} // namespace quellmark::kestrova
