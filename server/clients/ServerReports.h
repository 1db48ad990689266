#pragma once

#include "ErrorReport.h"
#include "RunTimeError.h"

// Every server routine reports as a routine of the main window; the window's error
// display makes the main window the owner.
inline void reportServerError(const RunTimeError &error, const QString &location)
{
    ReportError(error, QStringLiteral("frmMain"), location);
}
