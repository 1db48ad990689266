#pragma once

#include <QString>

namespace quellmark {

class RegistryStore;

// The device of serial port n (1 to 8 on the station): the store value COM<n> in the
// family's Ports key, by default /dev/ttyS<n-1>. Throws RunTimeError when the store cannot
// be read.
QString serialDeviceForPort(RegistryStore &store, int portNumber);

} // namespace quellmark
