/*
 * Validates the settings dialog's fields, stores them and copies them into the running
 * ServerSettings. save() runs failedCheck(), then opens a RegistryStore at its root and asks
 * whether it refuses writes. Only when store() returns does it call apply(), which updates the
 * settings and the main window's labels and calls the client-port callback when TCPPort changed.
 * load() goes the other way, turning the current settings into field texts.
 */
#include "server/core/ServerSetupForm.h"

#include "common/ErrorReport.h"
#include "common/LabelBoard.h"
#include "common/OperatorMessages.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerSettings.h"
#include "server/core/StartupMessages.h"
#include "common/TextValues.h"

namespace quellmark::pellador {

using OperatorMessages::Icon;

namespace {

// Used for Public, ShowErrors and LogDaily; the other check boxes are stored through
// ServerSettings::truthText.
QString bitText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Compares the number that TextValues::leadingNumber takes from the text, with both bounds
// inclusive: with 1 and 32767, the values 1 and 32767 pass, while 0 and 32768 fail.
bool outside(const QString &text, double lowest, double highest)
{
    const double value = TextValues::leadingNumber(text);
    return value < lowest || value > highest;
}

} // namespace

ServerSetupForm::ServerSetupForm(ServerSettings &settings, LabelBoard &mainLabels,
                                 std::function<void()> clientPortSaved)
    : m_settings(settings)
    , m_mainLabels(mainLabels)
    , m_clientPortSaved(std::move(clientPortSaved))
{
}

ServerSetupFields ServerSetupForm::load() const
{
    ServerSetupFields fields;
    fields.chkPublic = m_settings.Public;
    fields.chkFixedURL = m_settings.UseFixedURL;
    fields.txtFixedURL = m_settings.FixedURL;
    fields.txtTcpPort = QString::number(m_settings.TCPPort);
    fields.txtMaxUsers = QString::number(m_settings.MaxUsers);
    fields.txtLocation = m_settings.Location;
    fields.chkLogActivity = m_settings.LogActivity;
    fields.chkShowErrors = m_settings.ShowErrors;
    fields.txtLogSize = QString::number(m_settings.LogSize);
    fields.chkLogDaily = m_settings.LogDaily;
    return fields;
}

ServerSetupForm::SaveResult ServerSetupForm::save(ServerSetupFields &fields)
{
    // A non-empty result names the control that failed; nothing is written, and the running
    // settings stay as they were.
    const QString focus = failedCheck(fields);
    if (!focus.isEmpty())
        return {false, focus};
    try {
        RegistryStore registry;
        registry.selectRoot();
        // The refusal is checked before any write, so a store that cannot be written leaves both
        // the store and the running settings untouched.
        if (const QString refusal = registry.writeRefusal(); !refusal.isEmpty()) {
            OperatorMessages::show(StartupMessages::ProgramTitle,
                                   QStringLiteral("Your settings could not be saved and are not in use. ") + refusal,
                                   Icon::Warning);
            // A default SaveResult means not saved and no control to focus.
            return {};
        }
        store(fields, registry);
    } catch (const RunTimeError &error) {
        // A RunTimeError thrown while opening or writing is reported under the form and button
        // names, and apply() is skipped.
        ReportError(error, QStringLiteral("frmSetup"), QStringLiteral("cmdSave_Click"));
        return {};
    }
    // Reached only after store() returned without throwing.
    apply(fields);
    return {true, {}};
}

// Each failing check shows its message and names the field to correct.
QString ServerSetupForm::failedCheck(ServerSetupFields &fields) const
{
    // Shows the message, then returns the field name, so each check is a single return.
    const auto fail = [](const QString &text, Icon icon, const QString &field) {
        OperatorMessages::show(StartupMessages::ProgramTitle, text, icon);
        return field;
    };
    // The checks run in order and the first failure wins: an empty location together with a
    // non-numeric log size shows only the location message.
    if (fields.chkFixedURL && fields.txtFixedURL.isEmpty())
        return fail(QStringLiteral("You must enter a fixed url!"), Icon::Warning, QStringLiteral("txtFixedURL"));
    if (fields.txtLocation.isEmpty())
        return fail(QStringLiteral("You must enter a server location!"), Icon::Warning, QStringLiteral("txtLocation"));
    if (!TextValues::isNumeric(fields.txtLogSize))
        return fail(QStringLiteral("Log file size must be numeric."), Icon::Question, QStringLiteral("txtLogSize"));
    // A small size is raised rather than rejected: "20000" becomes "50000". The raised text stays
    // in fields even when a later check fails.
    if (TextValues::leadingNumber(fields.txtLogSize) < SmallestLogSize)
        fields.txtLogSize = QString::number(SmallestLogSize);
    if (!TextValues::isNumeric(fields.txtTcpPort))
        return fail(QStringLiteral("TCP/IP Port must be numeric."), Icon::Question, QStringLiteral("txtTcpPort"));
    // Runs after the numeric check, so outside() sees a number.
    if (outside(fields.txtTcpPort, 1, 32767))
        return fail(QStringLiteral("TCP/IP Port must be between 1 and 32767."), Icon::Question,
                    QStringLiteral("txtTcpPort"));
    if (!TextValues::isNumeric(fields.txtMaxUsers))
        return fail(QStringLiteral("Maximum Users must be numeric."), Icon::Question, QStringLiteral("txtMaxUsers"));
    if (outside(fields.txtMaxUsers, 1, 500))
        return fail(QStringLiteral("Maximum Users must be between 1 and 500."), Icon::Question,
                    QStringLiteral("txtMaxUsers"));
    return {};
}

void ServerSetupForm::store(const ServerSetupFields &fields, RegistryStore &registry)
{
    const auto server = [&registry](const QString &name, const QString &value) {
        registry.write(ServerKeys::Settings, name, value);
    };
    server(ServerValue::Public, bitText(fields.chkPublic));
    server(ServerValue::UseFixedURL, ServerSettings::truthText(fields.chkFixedURL));
    server(ServerValue::FixedURL, fields.txtFixedURL);
    server(ServerValue::TCPPort, fields.txtTcpPort);
    server(ServerValue::MaxUsers, fields.txtMaxUsers);
    server(ServerValue::Location, fields.txtLocation);
    server(ServerValue::LogActivity, ServerSettings::truthText(fields.chkLogActivity));
    // These two go under the Shared key; everything else goes under the server's Settings key.
    registry.write(ServerKeys::Shared, ServerValue::ShowErrors, bitText(fields.chkShowErrors));
    registry.write(ServerKeys::Shared, ServerValue::LogDaily, bitText(fields.chkLogDaily));
    // Stores the number that leadingNumber reads, rewritten by decimalText, rather than the typed
    // text.
    server(ServerValue::LogSize, TextValues::decimalText(TextValues::leadingNumber(fields.txtLogSize)));
}

void ServerSetupForm::apply(const ServerSetupFields &fields)
{
    // The old port is taken before it is overwritten, so a change can be detected after the copy.
    const int clientPort = m_settings.TCPPort;
    m_settings.Public = fields.chkPublic;
    m_settings.UseFixedURL = fields.chkFixedURL;
    m_settings.LogActivity = fields.chkLogActivity;
    m_settings.ShowErrors = fields.chkShowErrors;
    m_settings.LogDaily = fields.chkLogDaily;
    m_settings.FixedURL = fields.txtFixedURL;
    m_settings.Location = fields.txtLocation;
    // After failedCheck() these texts are numeric and in range, so wholeNumber only converts them.
    m_settings.TCPPort = ServerSettings::wholeNumber(fields.txtTcpPort);
    m_settings.MaxUsers = ServerSettings::wholeNumber(fields.txtMaxUsers);
    m_settings.LogSize = ServerSettings::wholeNumber(fields.txtLogSize);
    // The main window's labels are refreshed from the new settings.
    m_mainLabels.setText(ServerLabels::lblMaxClients, QString::number(m_settings.MaxUsers));
    m_mainLabels.setText(ServerLabels::lblServerType, m_settings.serverType());
    // Runs only when the port differs and a callback was given: saving 1000 over 1000 makes no
    // call.
    if (m_settings.TCPPort != clientPort && m_clientPortSaved)
        m_clientPortSaved();
}

} // namespace quellmark::pellador
