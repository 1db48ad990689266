/*
 * Keeps the dialog's field texts in a hash and passes each change straight on to EngineSettings
 * before telling the dialog through textChanged. loadFields shows the start-up values first, then
 * reads the dialog values from the store and shows them. acceptEdits tidies and checks the fields
 * that count only on save and hands them over as one SavedEdits.
 */
#include "engine/config/EngineSetupForm.h"

#include "common/OperatorMessages.h"
#include "common/TextValues.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace quellmark::kestrova {

EngineSetupForm::EngineSetupForm(EngineSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

void EngineSetupForm::setText(const QString &name, const QString &value)
{
    // An unchanged text returns here, so no signal repeats and the cross-clearing below ends:
    // clearing a box that is already clear stops at this line.
    auto it = m_fields.find(name);
    if (it != m_fields.end() && *it == value)
        return;
    m_fields.insert(name, value);
    m_settings.applyDialogText(name, value);
    emit textChanged(name, value);
    // At most one ingest program is started: ticking one clears the other.
    if (name == Setting::Drumlake && checked(name))
        setText(Setting::Zintar, EngineConfig::truthText(false));
    else if (name == Setting::Zintar && checked(name))
        setText(Setting::Drumlake, EngineConfig::truthText(false));
}

bool EngineSetupForm::checked(const QString &name) const
{
    return TextValues::truthValue(text(name));
}

void EngineSetupForm::readStartupValues(RegistryStore &store)
{
    m_settings.readStartupValues(store);
}

void EngineSetupForm::loadFields(RegistryStore &store)
{
    const EngineConfig &values = config();
    setText(Setting::IngestPath, values.IngestPath);
    // With Engine 1, ticking Drumlake clears Zintar, so the next line finds Zintar's text
    // unchanged and does nothing.
    setText(Setting::Drumlake, EngineConfig::truthText(values.Engine == 1));
    setText(Setting::Zintar, EngineConfig::truthText(values.Engine == 2));
    setText(Setting::LogSize, QString::number(values.LogSize));
    setText(Setting::UnZipFiles, EngineConfig::truthText(values.UnZipFiles));
    setText(Setting::PacketHost, EngineConfig::truthText(values.PacketHost));

    // The store is read before the loop, so the fields show the stored texts rather than the
    // defaults.
    m_settings.readDialogValues(store);
    for (const QString &name : EngineConfig::dialogValueNames())
        setText(name, values.text(name));
}

bool EngineSetupForm::acceptEdits()
{
    QString path = text(Setting::IngestPath).trimmed();
    // Only one trailing native separator is chopped. The field is rewritten before the log-size
    // check, so the tidied path stays shown even when the save is refused.
    if (path.endsWith(QDir::separator()))
        path.chop(1);
    setText(Setting::IngestPath, path);

    if (!TextValues::isNumeric(text(Setting::LogSize))) {
        OperatorMessages::show(QCoreApplication::applicationName(), QStringLiteral("Log file size must be numeric."),
                               OperatorMessages::Icon::Question);
        return false;
    }
    // A size below the floor is raised to it: "1200" becomes "50000" in both the field and the
    // edits.
    if (TextValues::leadingNumber(text(Setting::LogSize)) < 50000)
        setText(Setting::LogSize, QStringLiteral("50000"));
    EngineSettings::SavedEdits edits;
    edits.LogSize = std::llround(TextValues::leadingNumber(text(Setting::LogSize)));
    edits.UnZipFiles = checked(Setting::UnZipFiles);
    edits.PacketHost = checked(Setting::PacketHost);
    // With the form's cross-clearing, at most one of these boxes is ticked. When neither is
    // ticked, Engine stays 0.
    if (checked(Setting::Drumlake))
        edits.Engine = 1;
    if (checked(Setting::Zintar))
        edits.Engine = 2;
    // An emptied field leaves the engine without an ingest path (the tick then takes in
    // nothing) rather than with the root directory.
    edits.IngestPath = path;
    m_settings.takeSavedEdits(edits);
    return true;
}

void EngineSetupForm::writeStoredValues(RegistryStore &store)
{
    m_settings.write(store);
}

} // namespace quellmark::kestrova
