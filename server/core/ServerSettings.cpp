#include "server/core/ServerSettings.h"

#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "server/ServerDeployment.h"
#include "server/core/ServerSettingNames.h"
#include "common/TextValues.h"

#include <cmath>
#include <limits>

namespace quellmark::pellador {

namespace {

ServerSettings::Source storeSource(RegistryStore &store)
{
    return [&store](const QString &key, const QString &name, const QString &defaultValue) {
        return store.read(key, name, defaultValue);
    };
}

} // namespace

// Whole numbers round half to even, as the stored texts were always read.
qint32 ServerSettings::wholeNumber(const QString &text)
{
    const double value = std::nearbyint(TextValues::leadingNumber(text));
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(qBound(lowest, value, highest));
}

QString ServerSettings::truthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ServerSettings::serverType() const
{
    return Public ? QStringLiteral("Public") : QStringLiteral("Private");
}

FeedingPrograms ServerSettings::read(const Source &source)
{
    const auto server = [&](const QString &name, const QString &defaultValue) {
        return source(ServerKeys::Settings, name, defaultValue);
    };
    const auto shared = [&](const QString &name, const QString &defaultValue) {
        return source(ServerKeys::Shared, name, defaultValue);
    };

    IngestBaud = source(ServerKeys::IngestSettings, ServerValue::Baud, QStringLiteral("1200")).left(4);
    Public = TextValues::truthValue(server(ServerValue::Public, QStringLiteral("True")));
    TCPPort = wholeNumber(server(ServerValue::TCPPort, QStringLiteral("1000")));
    MaxUsers = wholeNumber(server(ServerValue::MaxUsers, QStringLiteral("10")));
    FixedURL = server(ServerValue::FixedURL, QString());
    UseFixedURL = TextValues::truthValue(server(ServerValue::UseFixedURL, QStringLiteral("False")));
    Location = server(ServerValue::Location, QString());
    LogActivity = TextValues::truthValue(server(ServerValue::LogActivity, QStringLiteral("0")));
    ShowErrors = TextValues::truthValue(shared(ServerValue::ShowErrors, QStringLiteral("0")));
    LogSize = wholeNumber(server(ServerValue::LogSize, QStringLiteral("100000")));
    LogDaily = TextValues::truthValue(shared(ServerValue::LogDaily, QStringLiteral("0")));
    RequireHostMaster = TextValues::truthValue(server(ServerValue::RequireHostMaster, QStringLiteral("True")));
    UdpPort = wholeNumber(server(ServerValue::UdpPort, QStringLiteral("9510")));
    HostMasterAddress = server(ServerValue::HostMasterAddress, QString::fromLatin1(ServerDeployment::HostMasterAddress));
    HostMasterPort = wholeNumber(server(ServerValue::HostMasterPort, QStringLiteral("1001")));
    CommandPort = wholeNumber(server(ServerValue::CommandPort, QStringLiteral("999")));
    FeedSenders = server(ServerValue::FeedSenders, QStringLiteral("127.0.0.1/8"));
    MaxUsersPerAddress = wholeNumber(server(ServerValue::MaxUsersPerAddress, QStringLiteral("20")));

    FeedingPrograms feeding;
    feeding.ingest = TextValues::truthValue(shared(ServerValue::PacketHost, QStringLiteral("False")));
    feeding.engine = TextValues::truthValue(source(ServerKeys::EngineSettings, ServerValue::PacketHost, QStringLiteral("False")));
    return feeding;
}

FeedingPrograms ServerSettings::read(RegistryStore &store)
{
    return read(storeSource(store));
}

void ServerSettings::readHelpAddresses(const Source &source)
{
    WebPage = source(ServerKeys::Settings, ServerValue::WebPage, QString::fromLatin1(ProgramVersion::WebPage));
    SupportMail = source(ServerKeys::Settings, ServerValue::SupportMail, QString::fromLatin1(ProgramVersion::SupportMail));
}

void ServerSettings::readHelpAddresses(RegistryStore &store)
{
    readHelpAddresses(storeSource(store));
}

ServerSettings ServerSettings::defaults()
{
    ServerSettings settings;
    const Source defaultsOnly = [](const QString &, const QString &, const QString &defaultValue) {
        return defaultValue;
    };
    settings.read(defaultsOnly);
    settings.readHelpAddresses(defaultsOnly);
    return settings;
}

void ServerSettings::writeAtShutdown(RegistryStore &store) const
{
    store.write(ServerKeys::Settings, ServerValue::Public, truthText(Public));
    store.write(ServerKeys::Settings, ServerValue::Location, Location);
}

QList<ProgramState::Value> ServerSettings::shutdownValues()
{
    return {{ServerKeys::Settings, ServerValue::Public}, {ServerKeys::Settings, ServerValue::Location}};
}

} // namespace quellmark::pellador
