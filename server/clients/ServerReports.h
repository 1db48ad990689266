#pragma once

#include "common/ErrorReport.h"
#include "common/RunTimeError.h"

namespace quellmark::pellador {

// Every server routine reports as a routine of the main window; the window's error
// display makes the main window the owner.
inline void reportServerError(const RunTimeError &error, const QString &location)
{
    ReportError(error, QStringLiteral("frmMain"), location);
}

} // namespace quellmark::pellador
