#pragma once

#include "common/ProgramState.h"
#include "ingest/receive/IngestSettings.h"

#include <QString>

namespace quellmark { class RegistryStore; }

namespace quellmark::zintar {

// Zintar's settings, typed, as read from the store at start-up.
struct ZintarSettings : ingest::IngestSettings
{
    // The value under which the store keeps the servers upstream server lists named.
    static QString learntValue() { return QStringLiteral("LearntServers"); }
    // The learnt servers go to a state file in the program directory where the store cannot
    // be written (a service's read-only /etc), so that a restart still tries them.
    static ProgramState state(const QString &programDir);

    QString Servers; // "host:port" entries separated by "|", in the order to try
    QString Email;   // the identity in the logon
    int SilenceSeconds = 30;
    QString learntServers;

    // programDir: Zintar's own directory, which holds its spool and, unless the engine names
    // another one, the ingest directory. Throws RunTimeError when the store cannot be read.
    static ZintarSettings read(RegistryStore &store, const QString &programDir);
    // The first value Zintar cannot run without that is not set, or an empty text.
    QString missingValue() const;
};

} // namespace quellmark::zintar
