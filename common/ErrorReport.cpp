/*
 * Formats and routes run-time error reports, using settings installed once at start-up. Every
 * report first becomes one activity-log line built from errorSummary. Without a screen that line
 * goes to standard error and no window opens. Otherwise errorWindowText fills the error window,
 * but only when showErrors answers true and a display is set. The RunTimeError overload only fills
 * in the source and forwards, and installErrorReporting should run before the first report because
 * the settings are empty until then.
 */
#include "common/ErrorReport.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "common/ErrorDisplay.h"
#include "common/ProgramVersion.h"
#include "common/RunMode.h"
#include "common/RunTimeError.h"

#include <QLocale>
#include <QTextStream>

namespace quellmark {

namespace {

// Copied in by installErrorReporting. Until then programName and supportMail are empty, showErrors
// is unset and display is null, so a report outside headless mode reaches only the log.
ErrorReportSettings reportSettings;

QString referenceText(int reference)
{
    // A reference of 42 shows as "42", while 0 shows as "(unspecified)" rather than as a number.
    return reference == 0 ? QStringLiteral("(unspecified)") : QString::number(reference);
}

} // namespace

void installErrorReporting(const ErrorReportSettings &settings)
{
    reportSettings = settings;
}

QString errorSummary(int number, const QString &description, int reference, const QString &source)
{
    // Number 5, "Bad", reference 0 and source "A.B.C" give "Error # 5, Bad, occurred at reference
    // (unspecified), in A.B.C". The three texts go into a single arg call, so a "%" sequence
    // inside one of them is not substituted again.
    return QStringLiteral("Error # %1, %2, occurred at reference %3, in %4")
        .arg(number)
        .arg(description, referenceText(reference), source);
}

QString errorWindowText(int number, const QString &description, int reference, const QString &errorSource,
                        const QString &module, const QString &location, const QString &additionalInformation)
{
    const QString now = QLocale::system().toString(Clock::current().now(), QLocale::ShortFormat);
    // The first line reads "source.module.location - major.minor.revision". The lines are joined
    // with CRLF, and the two empty entries leave blank lines before the support address.
    const QStringList lines = {
        QStringLiteral("%1.%2.%3 - %4.%5.%6")
            .arg(errorSource, module, location)
            .arg(ProgramVersion::Major)
            .arg(ProgramVersion::Minor)
            .arg(ProgramVersion::Revision),
        QStringLiteral("At ") + now,
        QStringLiteral("Error # ") + QString::number(number),
        description,
        QStringLiteral("occurred at reference ") + referenceText(reference),
        QString(),
        QString(),
        QStringLiteral("Please email this error to %1 for assistance.").arg(reportSettings.supportMail),
        QStringLiteral("Additional Information: "),
        additionalInformation,
    };
    return lines.join(QStringLiteral("\r\n"));
}

void ReportError(int number, const QString &description, int reference, const QString &errorSource,
                 const QString &module, const QString &location, const QString &additionalInformation,
                 QObject *owner)
{
    const QString line = errorSummary(number, description, reference, errorSource + u'.' + module + u'.' + location)
        + u' ' + additionalInformation;
    // Logged before any other branch, so every report reaches the activity log in every mode.
    WriteLog(location, line);
    // Without a screen the error window would pop up for nobody: the operator reads the line.
    if (RunMode::headless()) {
        QTextStream(stderr) << reportSettings.programName << ": " << line << Qt::endl;
        return;
    }
    // The empty-function test comes first, so an unset showErrors is never called.
    if (!reportSettings.showErrors || !reportSettings.showErrors() || !reportSettings.display)
        return;
    reportSettings.display->showError(
        errorWindowText(number, description, reference, errorSource, module, location, additionalInformation),
        owner);
}

void ReportError(const RunTimeError &error, const QString &module, const QString &location,
                 const QString &additionalInformation, QObject *owner)
{
    // A RunTimeError with an empty source is reported under the installed program name.
    const QString source = error.source.isEmpty() ? reportSettings.programName : error.source;
    ReportError(error.number, error.description, error.reference, source, module, location,
                additionalInformation, owner);
}

} // namespace quellmark
