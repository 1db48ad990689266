/*
 * Loads, saves and edits the engine's settings through one table of stored values. Each entry
 * pairs a store key and name with its EngineValue group and with two closures that turn an
 * EngineConfig field into text and back. readDialogValues walks the table in order and takes each
 * default text from a config built fresh for the same directory. write mixes table entries with a
 * few values written directly, and text and setText find single entries by name. Once port texts
 * may have changed, takePortTexts rebuilds the combined port settings from the five texts.
 */
#include "engine/config/EngineConfig.h"

#include "common/RegistryStore.h"
#include "engine/config/SettingNames.h"
#include "common/TextValues.h"

#include <QDir>
#include <cmath>

namespace quellmark::kestrova {

namespace {

// How one value is kept: its place in the store, its default as stored, and how its text
// reads into its field and back.
struct StoredValue
{
    // This is the store section: two flags use Shared, and every other entry uses Settings.
    QString key;
    QString name;
    // setText returns this group, so a caller learns what kind of setting an edit touched.
    EngineValue value;
    std::function<QString(const EngineConfig &)> text;
    std::function<void(EngineConfig &, const QString &)> set;
};

QString numberText(double value)
{
    return TextValues::decimalText(value);
}

StoredValue textValue(const QString &name, EngineValue value, QString EngineConfig::*field)
{
    // Text fields are stored and restored exactly as they are.
    return {StoreKeys::Settings, name, value, [field](const EngineConfig &c) { return c.*field; },
            [field](EngineConfig &c, const QString &text) { c.*field = text; }};
}

StoredValue numberValue(const QString &name, EngineValue value, double EngineConfig::*field)
{
    // Doubles are written through decimalText and read back through leadingNumber. The helpers
    // below differ only in how that number becomes the field's type.
    return {StoreKeys::Settings, name, value, [field](const EngineConfig &c) { return numberText(c.*field); },
            [field](EngineConfig &c, const QString &text) { c.*field = TextValues::leadingNumber(text); }};
}

StoredValue roundedValue(const QString &name, EngineValue value, qint64 EngineConfig::*field)
{
    return {StoreKeys::Settings, name, value, [field](const EngineConfig &c) { return QString::number(c.*field); },
            [field](EngineConfig &c, const QString &text) {
                // llround goes to the nearest whole number, with halves rounded away from zero, so
                // 2.5 becomes 3.
                c.*field = std::llround(TextValues::leadingNumber(text));
            }};
}

// Whole numbers that were always read by dropping the fraction.
StoredValue truncatedValue(const QString &name, EngineValue value, int EngineConfig::*field)
{
    return {StoreKeys::Settings, name, value, [field](const EngineConfig &c) { return QString::number(c.*field); },
            [field](EngineConfig &c, const QString &text) { c.*field = int(TextValues::leadingNumber(text)); }};
}

StoredValue flagValue(const QString &key, const QString &name, EngineValue value, bool EngineConfig::*field)
{
    // Flags are written as "1" or "0" through truthText.
    return {key, name, value, [field](const EngineConfig &c) { return EngineConfig::truthText(c.*field); },
            [field](EngineConfig &c, const QString &text) { c.*field = TextValues::truthValue(text); }};
}

StoredValue priorityFlag(const QString &name, EngineValue value,
                         std::array<bool, EngineConfig::PriorityCount> EngineConfig::*field, int n)
{
    // Each closure captures its own index n, so one helper serves every slot of the array.
    return {StoreKeys::Settings, name, value, [field, n](const EngineConfig &c) { return EngineConfig::truthText((c.*field)[n]); },
            [field, n](EngineConfig &c, const QString &text) { (c.*field)[n] = TextValues::truthValue(text); }};
}

// The dialog's values in the order its load step reads them.
const QList<StoredValue> &dialogValues()
{
    // The list is built once, on first use, and is never changed, so pointers handed out by
    // dialogValue stay valid.
    static const QList<StoredValue> values = [] {
        QList<StoredValue> list = {
            textValue(Setting::CWIDText, EngineValue::IdentificationText, &EngineConfig::CWIDText),
            numberValue(Setting::CWIDTime, EngineValue::IdentificationInterval, &EngineConfig::CWIDTime),
            numberValue(Setting::CWSpeed, EngineValue::MorseSpeed, &EngineConfig::CWSpeed),
            textValue(Setting::ComPort, EngineValue::Port, &EngineConfig::ComPort),
            textValue(Setting::ComBaud, EngineValue::Port, &EngineConfig::ComBaud),
            textValue(Setting::ComData, EngineValue::Port, &EngineConfig::ComData),
            textValue(Setting::ComParity, EngineValue::Port, &EngineConfig::ComParity),
            textValue(Setting::ComStopBit, EngineValue::Port, &EngineConfig::ComStopBit),
            textValue(Setting::FillFile, EngineValue::FillFile, &EngineConfig::FillFile),
            textValue(Setting::FillFilePriPath, EngineValue::FillFile, &EngineConfig::FillFilePriPath),
            flagValue(StoreKeys::Shared, Setting::ShowErrors, EngineValue::ErrorWindow, &EngineConfig::ShowErrors),
            flagValue(StoreKeys::Shared, Setting::LogDaily, EngineValue::Logging, &EngineConfig::LogDaily),
            flagValue(StoreKeys::Settings, Setting::LogProgram, EngineValue::Logging, &EngineConfig::LogProgram),
            numberValue(Setting::PurgeTime, EngineValue::PurgeTime, &EngineConfig::PurgeTime),
            roundedValue(Setting::TxDelay, EngineValue::TransmitTiming, &EngineConfig::TxDelay),
            numberValue(Setting::TxUpTime, EngineValue::TransmitTiming, &EngineConfig::TxUpTime),
            numberValue(Setting::TxDownTime, EngineValue::TransmitTiming, &EngineConfig::TxDownTime),
            numberValue(Setting::CompressNbrFiles, EngineValue::Compression, &EngineConfig::CompressNbrFiles),
            truncatedValue(Setting::CompressBlockPri, EngineValue::Compression, &EngineConfig::CompressBlockPri),
        };
        // Within each priority the compression flag comes first and the overwrite flag second, so
        // the two kinds alternate in load order.
        for (int n = 0; n < EngineConfig::PriorityCount; ++n) {
            list.append(priorityFlag(Setting::CompressPri(n), EngineValue::Compression, &EngineConfig::CompressPri, n));
            list.append(priorityFlag(Setting::OverWrite(n), EngineValue::OverWrite, &EngineConfig::OverWrite, n));
        }
        return list;
    }();
    return values;
}

// This is a linear search that returns the first entry with the name, or nullptr for any name not
// in the table.
const StoredValue *dialogValue(const QString &name)
{
    for (const StoredValue &value : dialogValues()) {
        if (value.name == name)
            return &value;
    }
    return nullptr;
}

EngineConfig::Source storeSource(RegistryStore &store)
{
    // The closure holds the store by reference, so it must not outlive the store; here it is used
    // only inside the read call that builds it.
    return [&store](const QString &key, const QString &name, const QString &defaultValue) {
        return store.read(key, name, defaultValue);
    };
}

} // namespace

EngineConfig::EngineConfig(QString dir)
    : programDir(std::move(dir))
    , IngestPath(SharedValues::ingestPathIn(programDir))
    , FillFile(programDir + QStringLiteral("/FillFile.txt"))
    , FillFilePriPath(programDir + QStringLiteral("/QmData/KvPri10/FillFile.txt"))
{
    // The port settings are built from the default texts, so port matches the port texts from
    // construction on.
    takePortTexts();
}

QString EngineConfig::truthText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString EngineConfig::ingestDirectory() const
{
    // An empty path stays empty rather than becoming a bare separator.
    return IngestPath.isEmpty() ? QString() : IngestPath + QDir::separator();
}

TransmitTiming EngineConfig::transmitTiming() const
{
    return {TxUpTime, TxDownTime, TxDelay};
}

void EngineConfig::readStartupValues(const Source &source)
{
    // Every startup value, including the shared ones, is read from the Settings section.
    const auto read = [&](const QString &name, const QString &defaultValue) {
        return source(StoreKeys::Settings, name, defaultValue);
    };
    // Each shared value supplies its own name, default text and conversion from text.
    const auto shared = [&](const auto &value) { return value.fromText(read(value.name(), value.defaultText())); };
    IngestPath = read(Setting::IngestPath, SharedValues::ingestPathIn(programDir));
    Engine = int(TextValues::leadingNumber(read(Setting::Engine, QStringLiteral("0"))));
    LogSize = shared(SharedValues::LogSize);
    UnZipFiles = TextValues::truthValue(read(Setting::UnZipFiles, QStringLiteral("0")));
    PacketHost = shared(SharedValues::PacketHost);
    UdpAddress = shared(SharedValues::UdpAddress);
    UdpPort = quint16(shared(SharedValues::UdpPort));
    // A limit of nothing would refuse every product: such a value keeps the default.
    const qint64 maxProductSize = shared(SharedValues::MaxProductSize);
    // A stored 0 or a negative limit both fall back to the default.
    MaxProductSize = maxProductSize > 0 ? maxProductSize : SharedValues::MaxProductSize.defaultValue();
}

void EngineConfig::readStartupValues(RegistryStore &store)
{
    readStartupValues(storeSource(store));
}

void EngineConfig::readDialogValues(const Source &source)
{
    // A config built for the same directory supplies the default texts, so path defaults follow
    // programDir.
    const EngineConfig defaults(programDir);
    for (const StoredValue &value : dialogValues()) {
        const QString stored = source(value.key, value.name, value.text(defaults));
        // The text is applied before the check below, so an emptied count is first read and then
        // put back to its default.
        value.set(*this, stored);
        // An emptied count would compress at every file.
        if (value.name == Setting::CompressNbrFiles && stored.isEmpty())
            CompressNbrFiles = defaults.CompressNbrFiles;
    }
    // All five port texts may have changed, so the port is rebuilt once after the loop rather than
    // once per entry.
    takePortTexts();
}

void EngineConfig::readDialogValues(RegistryStore &store)
{
    readDialogValues(storeSource(store));
}

void EngineConfig::write(RegistryStore &store) const
{
    store.write(StoreKeys::Settings, Setting::IngestPath, IngestPath);
    store.write(StoreKeys::Settings, Setting::Engine, QString::number(Engine));
    const auto writeValue = [&](const QString &name) {
        const StoredValue *value = dialogValue(name);
        // The pointer is used without a check, so each name passed to writeValue must be in the
        // table.
        store.write(value->key, value->name, value->text(*this));
    };
    for (const QString &name : {Setting::CWIDText, Setting::CWIDTime, Setting::CWSpeed, Setting::ComPort,
                                Setting::ComBaud, Setting::ComData, Setting::ComParity, Setting::ComStopBit,
                                Setting::FillFile, Setting::FillFilePriPath, Setting::ShowErrors, Setting::LogDaily,
                                Setting::LogProgram})
        writeValue(name);
    // LogSize, UnZipFiles and PacketHost are not table entries, so they are written directly.
    store.write(StoreKeys::Settings, Setting::LogSize, QString::number(LogSize));
    store.write(StoreKeys::Settings, Setting::UnZipFiles, truthText(UnZipFiles));
    store.write(StoreKeys::Settings, Setting::PacketHost, truthText(PacketHost));
    for (const QString &name : {Setting::PurgeTime, Setting::TxDelay, Setting::TxUpTime, Setting::TxDownTime,
                                Setting::CompressNbrFiles, Setting::CompressBlockPri})
        writeValue(name);
    // Per priority, each compression flag is written before its overwrite flag, as in the table.
    for (int n = 0; n < PriorityCount; ++n) {
        writeValue(Setting::CompressPri(n));
        writeValue(Setting::OverWrite(n));
    }
}

QStringList EngineConfig::dialogValueNames()
{
    QStringList names;
    // Names come back in the table's load order, including one pair of flags for each priority.
    for (const StoredValue &value : dialogValues())
        names.append(value.name);
    return names;
}

QString EngineConfig::text(const QString &name) const
{
    const StoredValue *value = dialogValue(name);
    // An unknown name gives a null string.
    return value ? value->text(*this) : QString();
}

std::optional<EngineValue> EngineConfig::setText(const QString &name, const QString &text)
{
    const StoredValue *value = dialogValue(name);
    // An unknown name changes nothing and returns no group.
    if (!value)
        return std::nullopt;
    value->set(*this, text);
    // Only an edit in the Port group rebuilds port; edits to other groups leave it as it was.
    if (value->value == EngineValue::Port)
        takePortTexts();
    return value->value;
}

void EngineConfig::takePortTexts()
{
    // The texts are passed in the order port, baud, parity, data, stop bit, with parity ahead of
    // data, unlike the table's order.
    port = PortSettings::fromTexts({ComPort, ComBaud, ComParity, ComData, ComStopBit});
}

} // namespace quellmark::kestrova
