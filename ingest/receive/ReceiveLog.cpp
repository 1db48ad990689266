#include "ingest/receive/ReceiveLog.h"

#include "common/ActivityLog.h"
#include "common/PrintableText.h"

namespace quellmark::ingest {

ReceiveLog activityLog()
{
    // Names come from the line and may hold any byte; a log line stays one line.
    return [](const QString &source, const QString &message) { WriteLog(source, printableText(message)); };
}

} // namespace quellmark::ingest
