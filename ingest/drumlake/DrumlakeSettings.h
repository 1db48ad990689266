#pragma once

#include "ingest/receive/IngestSettings.h"

#include <QString>

namespace quellmark { class RegistryStore; }

namespace quellmark::drumlake {

// Drumlake's settings, typed, as read from the store at start-up. The line is always 8 data
// bits, no parity, one stop bit.
struct DrumlakeSettings : ingest::IngestSettings
{
    int ComPort = SharedValues::DrumlakeComPort.defaultValue();
    QString comDevice; // the device of COM<ComPort> in the family's Ports key
    qint32 Baud = SharedValues::DrumlakeBaud.defaultValue();

    // programDir: Drumlake's own directory, which holds its spool and, unless the engine
    // names another one, the ingest directory. Throws RunTimeError when the store cannot be read.
    static DrumlakeSettings read(RegistryStore &store, const QString &programDir);
};

} // namespace quellmark::drumlake
