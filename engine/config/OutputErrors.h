#pragma once

namespace quellmark::kestrova {

// Error numbers of the transmit port's own failures, its settings' and its device's; system
// failures keep the numbers of SystemErrors.
namespace OutputErrors {

constexpr int InvalidPropertyValue = 380;
constexpr int InvalidPortNumber = 8002;
constexpr int PortNotOpen = 8018;

} // namespace OutputErrors

} // namespace quellmark::kestrova
