#pragma once

#include <QString>

#include <functional>

class QObject;

namespace quellmark {

class ErrorDisplay;
struct RunTimeError;

// How this program reports its run-time errors: log line always, error window when the
// operator asked to see errors.
struct ErrorReportSettings
{
    QString programName;                     // Kestrova or Pellador
    std::function<bool()> showErrors;
    ErrorDisplay *display = nullptr;
    QString supportMail;
};

void installErrorReporting(const ErrorReportSettings &settings);

void ReportError(int number, const QString &description, int reference, const QString &errorSource,
                 const QString &module, const QString &location, const QString &additionalInformation,
                 QObject *owner);

// The same report for a caught RunTimeError, with the program as its source when it has none.
void ReportError(const RunTimeError &error, const QString &module, const QString &location,
                 const QString &additionalInformation = {}, QObject *owner = nullptr);

// "Error # n, description, occurred at reference R, in source": the head shared by the
// log line of ReportError and the start-up failure message.
QString errorSummary(int number, const QString &description, int reference, const QString &source);

QString errorWindowText(int number, const QString &description, int reference, const QString &errorSource,
                        const QString &module, const QString &location, const QString &additionalInformation);

} // namespace quellmark
