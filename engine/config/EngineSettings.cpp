#include "EngineSettings.h"

#include "OperatorMessages.h"
#include "RegistryStore.h"
#include "TextValues.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace {

struct StoredValue
{
    QString key;
    QString name;
    QString defaultValue;
};

// Values that the dialog's load step reads, in the order it reads them.
QList<StoredValue> dialogValues(const QString &programDir)
{
    QList<StoredValue> values = {
        {StoreKeys::Settings, Setting::CWIDText, QStringLiteral("DE EMWIN TEST")},
        {StoreKeys::Settings, Setting::CWIDTime, QStringLiteral("10")},
        {StoreKeys::Settings, Setting::CWSpeed, QStringLiteral("25")},
        {StoreKeys::Settings, Setting::ComPort, QStringLiteral("1")},
        {StoreKeys::Settings, Setting::ComBaud, QStringLiteral("1200")},
        {StoreKeys::Settings, Setting::ComData, QStringLiteral("8")},
        {StoreKeys::Settings, Setting::ComParity, QStringLiteral("N")},
        {StoreKeys::Settings, Setting::ComStopBit, QStringLiteral("2")},
        {StoreKeys::Settings, Setting::FillFile, programDir + QStringLiteral("/FillFile.txt")},
        {StoreKeys::Settings, Setting::FillFilePriPath, programDir + QStringLiteral("/QmData/KvPri10/FillFile.txt")},
        {StoreKeys::Shared, Setting::ShowErrors, QStringLiteral("1")},
        {StoreKeys::Shared, Setting::LogDaily, QStringLiteral("0")},
        {StoreKeys::Settings, Setting::LogProgram, QStringLiteral("0")},
        {StoreKeys::Settings, Setting::PurgeTime, QStringLiteral("2.5")},
        {StoreKeys::Settings, Setting::TxDelay, QStringLiteral("300")},
        {StoreKeys::Settings, Setting::TxUpTime, QStringLiteral("9")},
        {StoreKeys::Settings, Setting::TxDownTime, QStringLiteral("10")},
        {StoreKeys::Settings, Setting::CompressNbrFiles, QStringLiteral("20")},
        {StoreKeys::Settings, Setting::CompressBlockPri, QStringLiteral("10")},
    };
    for (int n = 0; n < 10; ++n) {
        values.append({StoreKeys::Settings, Setting::CompressPri(n), QStringLiteral("0")});
        values.append({StoreKeys::Settings, Setting::OverWrite(n), QStringLiteral("0")});
    }
    return values;
}

// A check box takes the stored string as a number: any non-zero value ticks it.
QString checkBoxState(const QString &stored)
{
    return TextValues::truthValue(stored) ? QStringLiteral("1") : QStringLiteral("0");
}

bool isCheckBox(const QString &name)
{
    return name == Setting::ShowErrors || name == Setting::LogDaily || name == Setting::LogProgram
        || name.startsWith(QStringLiteral("CompressPri")) || name.startsWith(QStringLiteral("OverWrite"));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

EngineSettings::EngineSettings(QString programDir, QObject *parent)
    : QObject(parent)
    , m_programDir(std::move(programDir))
{
}

void EngineSettings::setText(const QString &name, const QString &value)
{
    auto it = m_fields.find(name);
    if (it != m_fields.end() && *it == value)
        return;
    m_fields.insert(name, value);
    refreshViews(name);
    emit textChanged(name, value);
    // At most one ingest program is started: ticking one clears the other.
    if (name == Setting::Drumlake && checked(name))
        setText(Setting::Zintar, boolText(false));
    else if (name == Setting::Zintar && checked(name))
        setText(Setting::Drumlake, boolText(false));
}

void EngineSettings::refreshViews(const QString &name)
{
    if (name == Setting::TxUpTime)
        m_transmitTiming.upMinutes = number(name);
    else if (name == Setting::TxDownTime)
        m_transmitTiming.downSeconds = number(name);
    else if (name == Setting::TxDelay)
        m_transmitTiming.keyUpDelayMs = std::llround(number(name));
}

double EngineSettings::number(const QString &name) const
{
    return TextValues::leadingNumber(text(name));
}

bool EngineSettings::checked(const QString &name) const
{
    return TextValues::truthValue(text(name));
}

void EngineSettings::setIngestPathFromStored(const QString &stored)
{
    m_ingestPath = stored.isEmpty() ? QString() : stored + QDir::separator();
}

void EngineSettings::readStartupValues(RegistryStore &store)
{
    setIngestPathFromStored(
        store.read(StoreKeys::Settings, Setting::IngestPath, m_programDir + QStringLiteral("/QmData/RxFiles")));
    m_engineNumber = int(TextValues::leadingNumber(store.read(StoreKeys::Settings, Setting::Engine, QStringLiteral("0"))));
    m_logSizeLimit = std::llround(
        TextValues::leadingNumber(store.read(StoreKeys::Settings, Setting::LogSize, QStringLiteral("100000"))));
    m_unzipFiles = TextValues::truthValue(store.read(StoreKeys::Settings, Setting::UnZipFiles, QStringLiteral("0")));
    m_packetHost = TextValues::truthValue(store.read(StoreKeys::Settings, Setting::PacketHost, QStringLiteral("False")));
    m_udpAddress = store.read(StoreKeys::Settings, Setting::UdpAddress, QStringLiteral("127.255.255.255"));
    m_udpPort = quint16(TextValues::leadingNumber(store.read(StoreKeys::Settings, Setting::UdpPort, QStringLiteral("9510"))));
    // A limit of nothing would refuse every product: such a value keeps the default.
    const qint64 maxProductSize = std::llround(TextValues::leadingNumber(
        store.read(StoreKeys::Settings, Setting::MaxProductSize, QString::number(DefaultMaxProductSize))));
    m_maxProductSize = maxProductSize > 0 ? maxProductSize : DefaultMaxProductSize;
}

void EngineSettings::loadFields(RegistryStore &store)
{
    QString shownPath = m_ingestPath;
    if (shownPath.endsWith(QDir::separator()))
        shownPath.chop(1);
    setText(Setting::IngestPath, shownPath);
    setText(Setting::Drumlake, boolText(m_engineNumber == 1));
    setText(Setting::Zintar, boolText(m_engineNumber == 2));
    setText(Setting::LogSize, QString::number(m_logSizeLimit));
    setText(Setting::UnZipFiles, boolText(m_unzipFiles));
    setText(Setting::PacketHost, boolText(m_packetHost));

    for (const StoredValue &value : dialogValues(m_programDir)) {
        const QString stored = store.read(value.key, value.name, value.defaultValue);
        setText(value.name, isCheckBox(value.name) ? checkBoxState(stored) : stored);
    }
    if (text(Setting::CompressNbrFiles).isEmpty())
        setText(Setting::CompressNbrFiles, QStringLiteral("20"));
}

bool EngineSettings::acceptEdits()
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
    if (number(Setting::LogSize) < 50000)
        setText(Setting::LogSize, QStringLiteral("50000"));
    m_logSizeLimit = std::llround(number(Setting::LogSize));

    m_unzipFiles = checked(Setting::UnZipFiles);
    m_packetHost = checked(Setting::PacketHost);
    m_engineNumber = 0;
    if (checked(Setting::Drumlake))
        m_engineNumber = 1;
    if (checked(Setting::Zintar))
        m_engineNumber = 2;
    return true;
}

void EngineSettings::writeStoredValues(RegistryStore &store)
{
    const auto write = [&](const QString &key, const QString &name, const QString &value) {
        store.write(key, name, value);
    };
    const auto writeField = [&](const QString &name) { write(StoreKeys::Settings, name, text(name)); };

    writeField(Setting::IngestPath);
    write(StoreKeys::Settings, Setting::Engine, QString::number(m_engineNumber));
    for (const QString &name : {Setting::CWIDText, Setting::CWIDTime, Setting::CWSpeed, Setting::ComPort,
                                Setting::ComBaud, Setting::ComData, Setting::ComParity, Setting::ComStopBit,
                                Setting::FillFile, Setting::FillFilePriPath})
        writeField(name);
    write(StoreKeys::Shared, Setting::ShowErrors, boolText(checked(Setting::ShowErrors)));
    write(StoreKeys::Shared, Setting::LogDaily, boolText(checked(Setting::LogDaily)));
    write(StoreKeys::Settings, Setting::LogProgram, boolText(checked(Setting::LogProgram)));
    write(StoreKeys::Settings, Setting::LogSize, QString::number(m_logSizeLimit));
    write(StoreKeys::Settings, Setting::UnZipFiles, boolText(m_unzipFiles));
    write(StoreKeys::Settings, Setting::PacketHost, boolText(m_packetHost));
    for (const QString &name : {Setting::PurgeTime, Setting::TxDelay, Setting::TxUpTime, Setting::TxDownTime,
                                Setting::CompressNbrFiles, Setting::CompressBlockPri})
        writeField(name);
    for (int n = 0; n < 10; ++n) {
        write(StoreKeys::Settings, Setting::CompressPri(n), boolText(checked(Setting::CompressPri(n))));
        write(StoreKeys::Settings, Setting::OverWrite(n), boolText(checked(Setting::OverWrite(n))));
    }
}

// An emptied field leaves the engine without an ingest path (the tick then takes in
// nothing) rather than with the root directory.
void EngineSettings::takeIngestPath()
{
    setIngestPathFromStored(text(Setting::IngestPath));
}
