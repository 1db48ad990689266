#include "ReceiveLog.h"

#include "ActivityLog.h"
#include "PrintableText.h"

ReceiveLog activityLog()
{
    // Names come from the line and may hold any byte; a log line stays one line.
    return [](const QString &source, const QString &message) { WriteLog(source, printableText(message)); };
}
