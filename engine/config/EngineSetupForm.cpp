#include "engine/config/EngineSetupForm.h"

#include "common/OperatorMessages.h"
#include "common/TextValues.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace quellmark::kestrova {

EngineSetupForm::EngineSetupForm(QString programDir, QObject *parent)
    : QObject(parent)
    , m_config(std::move(programDir))
{
}

void EngineSetupForm::setText(const QString &name, const QString &value)
{
    auto it = m_fields.find(name);
    if (it != m_fields.end() && *it == value)
        return;
    m_fields.insert(name, value);
    m_config.setText(name, value);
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
    m_config.readStartupValues(store);
}

void EngineSetupForm::loadFields(RegistryStore &store)
{
    setText(Setting::IngestPath, m_config.IngestPath);
    setText(Setting::Drumlake, EngineConfig::truthText(m_config.Engine == 1));
    setText(Setting::Zintar, EngineConfig::truthText(m_config.Engine == 2));
    setText(Setting::LogSize, QString::number(m_config.LogSize));
    setText(Setting::UnZipFiles, EngineConfig::truthText(m_config.UnZipFiles));
    setText(Setting::PacketHost, EngineConfig::truthText(m_config.PacketHost));

    m_config.readDialogValues(store);
    for (const QString &name : EngineConfig::dialogValueNames())
        setText(name, m_config.text(name));
}

bool EngineSetupForm::acceptEdits()
{
    QString path = text(Setting::IngestPath).trimmed();
    if (path.endsWith(QDir::separator()))
        path.chop(1);
    setText(Setting::IngestPath, path);

    if (!TextValues::isNumeric(text(Setting::LogSize))) {
        OperatorMessages::show(QCoreApplication::applicationName(), QStringLiteral("Log file size must be numeric."),
                               OperatorMessages::Icon::Question);
        return false;
    }
    if (TextValues::leadingNumber(text(Setting::LogSize)) < 50000)
        setText(Setting::LogSize, QStringLiteral("50000"));
    m_config.LogSize = std::llround(TextValues::leadingNumber(text(Setting::LogSize)));

    m_config.UnZipFiles = checked(Setting::UnZipFiles);
    m_config.PacketHost = checked(Setting::PacketHost);
    m_config.Engine = 0;
    if (checked(Setting::Drumlake))
        m_config.Engine = 1;
    if (checked(Setting::Zintar))
        m_config.Engine = 2;
    // An emptied field leaves the engine without an ingest path (the tick then takes in
    // nothing) rather than with the root directory.
    m_config.IngestPath = path;
    return true;
}

void EngineSetupForm::writeStoredValues(RegistryStore &store)
{
    m_config.write(store);
}

} // namespace quellmark::kestrova
