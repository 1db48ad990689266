/*
 * Fills ServerSettings from a value source that takes a key path, a value name and a default and
 * returns text. read() takes each value with its built-in default and returns the two feeding
 * flags, and the RegistryStore overloads wrap the store with settingSource. defaults() passes a
 * source that always returns the default, giving the values of a fresh install. At shutdown only
 * Public and Location are written back, and shutdownValues() names the same two key and name
 * pairs.
 */
#include "server/core/ServerSettings.h"

#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "server/ServerDeployment.h"
#include "server/core/ServerSettingNames.h"
#include "common/TextValues.h"


namespace quellmark::pellador {

// Whole numbers round half to even, as the stored texts were always read.
qint32 ServerSettings::wholeNumber(const QString &text)
{
    return SettingReading::wholeNumber32(text);
}

QString ServerSettings::truthText(bool value)
{
    // writeAtShutdown stores Public in this form, and the setup form stores UseFixedURL and
    // LogActivity in it as well.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ServerSettings::serverType() const
{
    return Public ? QStringLiteral("Public") : QStringLiteral("Private");
}

FeedingPrograms ServerSettings::read(const Source &source)
{
    // Every value read through this lambda comes from the server's own Settings key; the
    // SharedValues readers choose their own key unless one is passed.
    const auto server = [&](const QString &name, const QString &defaultValue) {
        return source(ServerKeys::Settings, name, defaultValue);
    };

    // left(4) keeps the first four characters of the baud text: for example, "115200" becomes
    // "1152".
    IngestBaud = SharedValues::DrumlakeBaud.text(source).left(4);
    Public = TextValues::truthValue(server(ServerValue::Public, QStringLiteral("True")));
    TCPPort = wholeNumber(server(ServerValue::TCPPort, QStringLiteral("1000")));
    MaxUsers = wholeNumber(server(ServerValue::MaxUsers, QStringLiteral("10")));
    FixedURL = server(ServerValue::FixedURL, QString());
    UseFixedURL = TextValues::truthValue(server(ServerValue::UseFixedURL, QStringLiteral("False")));
    Location = server(ServerValue::Location, QString());
    LogActivity = TextValues::truthValue(server(ServerValue::LogActivity, QStringLiteral("0")));
    ShowErrors = SharedValues::ShowErrors.read(source);
    // LogSize and UdpPort are read with the server's Settings key passed in, while ShowErrors and
    // LogDaily are read without one, matching the setup form, which writes those two under Shared.
    LogSize = SharedValues::LogSize.read(source, ServerKeys::Settings);
    LogDaily = SharedValues::LogDaily.read(source);
    RequireHostMaster = TextValues::truthValue(server(ServerValue::RequireHostMaster, QStringLiteral("True")));
    UdpPort = SharedValues::UdpPort.read(source, ServerKeys::Settings);
    // The default address is a ServerDeployment constant, converted from Latin-1.
    HostMasterAddress = server(ServerValue::HostMasterAddress, QString::fromLatin1(ServerDeployment::HostMasterAddress));
    HostMasterPort = wholeNumber(server(ServerValue::HostMasterPort, QStringLiteral("1001")));
    CommandPort = wholeNumber(server(ServerValue::CommandPort, QStringLiteral("999")));
    FeedSenders = server(ServerValue::FeedSenders, QStringLiteral("127.0.0.1/8"));
    MaxUsersPerAddress = wholeNumber(server(ServerValue::MaxUsersPerAddress, QStringLiteral("20")));

    FeedingPrograms feeding;
    // The flags are returned to the caller and not stored in the struct. The ingest flag may come
    // from the ingest program's own key or from the shared key.
    feeding.ingest = SharedValues::anyIngestPacketHost(source);
    feeding.engine = SharedValues::PacketHost.read(source, ServerKeys::EngineSettings);
    return feeding;
}

FeedingPrograms ServerSettings::read(RegistryStore &store)
{
    return read(settingSource(store));
}

void ServerSettings::readHelpAddresses(const Source &source)
{
    WebPage = source(ServerKeys::Settings, ServerValue::WebPage, QString::fromLatin1(ProgramVersion::WebPage));
    SupportMail = source(ServerKeys::Settings, ServerValue::SupportMail, QString::fromLatin1(ProgramVersion::SupportMail));
}

void ServerSettings::readHelpAddresses(RegistryStore &store)
{
    readHelpAddresses(settingSource(store));
}

ServerSettings ServerSettings::defaults()
{
    ServerSettings settings;
    // Ignores the key and the name, so every field takes the default written in read(); for
    // example, TCPPort becomes wholeNumber("1000").
    const Source defaultsOnly = [](const QString &, const QString &, const QString &defaultValue) {
        return defaultValue;
    };
    settings.read(defaultsOnly);
    // Runs after read(), in the same order as the store path.
    settings.readHelpAddresses(defaultsOnly);
    return settings;
}

void ServerSettings::writeAtShutdown(RegistryStore &store) const
{
    // Public is written as "True" or "False".
    store.write(ServerKeys::Settings, ServerValue::Public, truthText(Public));
    store.write(ServerKeys::Settings, ServerValue::Location, Location);
}

QList<ProgramState::Value> ServerSettings::shutdownValues()
{
    // Lists the same two pairs that writeAtShutdown writes; add any new shutdown value to both.
    return {{ServerKeys::Settings, ServerValue::Public}, {ServerKeys::Settings, ServerValue::Location}};
}

} // namespace quellmark::pellador
