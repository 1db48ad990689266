#pragma once

namespace quellmark::kestrova {

// What interrupts the data on the line: the Morse identification keys the transmitter
// itself, the transmit time limit's pause leaves it unkeyed.
enum class LineBreak { None, StationId, Paused };

} // namespace quellmark::kestrova
