/*
 * Exercises ServerSetupForm, which sits between the running ServerSettings and the setup dialog's
 * fields. load copies the settings into a ServerSetupFields of checkbox bools and text strings.
 * save runs its checks in a fixed order and reports only the first failure, as one operator
 * message, with that field's name as the focus. When every check passes, it writes the texts to
 * the store, updates the running settings and sets the main window's labels. A failing check, or a
 * store that cannot be written, leaves the running settings and labels as they were; after a
 * failing check the store file does not exist.
 */
#include "common/LabelBoard.h"
#include "tests/support/ReadOnlyStore.h"
#include "common/RegistryStore.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerSetupForm.h"
#include "server/testsupport/ServerTestLog.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

using OperatorMessages::Icon;

// Registered so the Icon enum can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(OperatorMessages::Icon)

namespace {

// A running server's settings as start-up leaves them, with the form on top.
struct Setup
{
    // The members are constructed in declaration order (settings, labels, form), so the form is
    // handed objects that already exist; reordering the members would hand it unconstructed ones.
    Setup()
        : settings(ServerSettings::defaults())
        , form(settings, labels)
    {
        // defaults() leaves Location empty and save rejects an empty location, so it is filled in
        // here so that unedited fields pass every check. It is set after the form is built, and
        // load still shows it because load reads the settings at call time.
        settings.Location = "Station 9 - Springfield, Illinois";
    }

    // The fields as the dialog opens, with one edit.
    ServerSetupFields edited(const QString &field, const QString &text) const
    {
        // Starts from what load gives, so only the named field differs from a dialog opened on the
        // running settings; a field name not in the table changes nothing.
        ServerSetupFields fields = form.load();
        const QHash<QString, QString *> texts = {
            {"txtFixedURL", &fields.txtFixedURL}, {"txtTcpPort", &fields.txtTcpPort},
            {"txtMaxUsers", &fields.txtMaxUsers}, {"txtLocation", &fields.txtLocation},
            {"txtLogSize", &fields.txtLogSize},
        };
        if (texts.contains(field))
            *texts.value(field) = text;
        return fields;
    }

    ServerSettings settings;
    LabelBoard labels;
    ServerSetupForm form;
};

// Every field changed from a fresh install's settings; the numbers round half to even.
ServerSetupFields everyFieldChanged()
{
    ServerSetupFields fields;
    fields.chkPublic = false;
    fields.chkFixedURL = true;
    fields.txtFixedURL = "bb.example.org";
    fields.txtTcpPort = " 2000.5";
    fields.txtMaxUsers = "24.5";
    fields.txtLocation = "Elsewhere";
    fields.chkLogActivity = true;
    fields.chkShowErrors = true;
    fields.txtLogSize = "75000.7";
    fields.chkLogDaily = true;
    return fields;
}

QString stored(const QString &key, const QString &name)
{
    // A new RegistryStore on each call reads what was actually saved; "unset" marks a value that
    // was never written.
    return RegistryStore().read(key, name, "unset");
}

} // namespace

class ServerSetupFormTest : public QObject
{
    Q_OBJECT

private slots:
    // load turns each int into decimal text and each bool into a checkbox state, taken from the
    // settings as they are when load is called.
    void load_fillsFieldsFromRunningSettings()
    {
        TestEnvironment env;
        Setup s;
        s.settings.Public = false;
        s.settings.UseFixedURL = true;
        s.settings.FixedURL = "bb.example.org";
        s.settings.TCPPort = 2000;
        s.settings.MaxUsers = 25;
        s.settings.LogActivity = true;
        s.settings.ShowErrors = true;
        s.settings.LogSize = 250000;
        s.settings.LogDaily = true;
        const ServerSetupFields fields = s.form.load();
        QVERIFY(!fields.chkPublic);
        QVERIFY(fields.chkFixedURL);
        QCOMPARE(fields.txtFixedURL, "bb.example.org");
        QCOMPARE(fields.txtTcpPort, "2000");
        QCOMPARE(fields.txtMaxUsers, "25");
        QCOMPARE(fields.txtLocation, "Station 9 - Springfield, Illinois");
        QVERIFY(fields.chkLogActivity);
        QVERIFY(fields.chkShowErrors);
        QCOMPARE(fields.txtLogSize, "250000");
        QVERIFY(fields.chkLogDaily);
    }

    // Missing text is reported with a Warning icon and a bad number or range with a Question icon.
    // "60000 bytes" is rejected here even though ServerSettings::read would take its leading
    // number, and an empty port counts as not numeric. The ranges are 1 to 32767 for the port and
    // 1 to 500 for users.
    void save_failingCheck_showsMessageAndStoresNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Icon>("icon");
        QTest::newRow("fixed address missing") << "txtFixedURL" << "" << "You must enter a fixed url!" << Icon::Warning;
        QTest::newRow("location missing") << "txtLocation" << "" << "You must enter a server location!"
                                          << Icon::Warning;
        QTest::newRow("log size not numeric") << "txtLogSize" << "big" << "Log file size must be numeric."
                                              << Icon::Question;
        QTest::newRow("log size partly numeric") << "txtLogSize" << "60000 bytes" << "Log file size must be numeric."
                                                 << Icon::Question;
        QTest::newRow("port not numeric") << "txtTcpPort" << "http" << "TCP/IP Port must be numeric." << Icon::Question;
        QTest::newRow("port empty") << "txtTcpPort" << "" << "TCP/IP Port must be numeric." << Icon::Question;
        QTest::newRow("port 0") << "txtTcpPort" << "0" << "TCP/IP Port must be between 1 and 32767." << Icon::Question;
        QTest::newRow("port 32768") << "txtTcpPort" << "32768" << "TCP/IP Port must be between 1 and 32767."
                                    << Icon::Question;
        QTest::newRow("users not numeric") << "txtMaxUsers" << "ten" << "Maximum Users must be numeric."
                                           << Icon::Question;
        QTest::newRow("users 0") << "txtMaxUsers" << "0" << "Maximum Users must be between 1 and 500."
                                 << Icon::Question;
        QTest::newRow("users 501") << "txtMaxUsers" << "501" << "Maximum Users must be between 1 and 500."
                                   << Icon::Question;
    }
    void save_failingCheck_showsMessageAndStoresNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(Icon, icon);
        TestEnvironment env;
        Setup s;
        const ServerSettings before = s.settings;
        // Turning the fixed address on makes its check run; it gets a valid address unless it is
        // the field under test.
        ServerSetupFields fields = s.edited(field, text);
        fields.chkFixedURL = true;
        fields.txtFixedURL = field == "txtFixedURL" ? text : "bb.example.org";
        // Public is flipped, so that if the save went through, the comparison with before would
        // show a changed setting.
        fields.chkPublic = false;

        const ServerSetupForm::SaveResult result = s.form.save(fields);

        QVERIFY(!result.saved);
        // focus names the dialog field to return to, the same name the row edited.
        QCOMPARE(result.focus, field);
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().title, "Pellador");
        QCOMPARE(env.messages.messages.first().text, message);
        QCOMPARE(env.messages.messages.first().icon, icon);
        // No store file means nothing at all was written, not merely the field under test.
        QVERIFY(!QFile::exists(env.storePath()));
        QCOMPARE(s.settings.Public, before.Public);
        QCOMPARE(s.settings.UseFixedURL, before.UseFixedURL);
        // lblServerType is set only by a successful save, so an empty label shows the labels were
        // left alone.
        QCOMPARE(s.labels.text(ServerLabels::lblServerType), "");
    }

    // The first failing check is the only one the operator hears about.
    void save_checksRunInOrder()
    {
        TestEnvironment env;
        Setup s;
        // Three fields fail at once; each save below fixes one, and the focus moves on to the next
        // check in order: fixed address, then location, then port.
        ServerSetupFields fields = s.edited("txtLocation", "");
        fields.chkFixedURL = true;
        fields.txtFixedURL.clear();
        fields.txtTcpPort = "x";
        QCOMPARE(s.form.save(fields).focus, "txtFixedURL");
        fields.txtFixedURL = "bb.example.org";
        QCOMPARE(s.form.save(fields).focus, "txtLocation");
        fields.txtLocation = "Here";
        QCOMPARE(s.form.save(fields).focus, "txtTcpPort");
        // One message per save, so three saves give three messages in total.
        QCOMPARE(env.messages.messages.size(), 3);
    }

    // A log size below 50000 is raised to 50000 without a message. save rewrites the field text
    // itself, so the caller's fields show the raised value, and that value is both stored and
    // applied.
    void save_smallLogSize_isRaisedAndTheSaveGoesOn()
    {
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = s.edited("txtLogSize", "1000");
        QVERIFY(s.form.save(fields).saved);
        QCOMPARE(fields.txtLogSize, "50000");
        QCOMPARE(stored(ServerKeys::Settings, "LogSize"), "50000");
        QCOMPARE(s.settings.LogSize, 50000);
        QVERIFY(env.messages.messages.isEmpty());
    }

    // The raise happens before the users check, so the field shows 50000 even though the save then
    // fails on 501 users and nothing is stored.
    void save_smallLogSizeThenLaterCheckFails_fieldShowsRaisedSize()
    {
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = s.edited("txtLogSize", "1000");
        fields.txtMaxUsers = "501";
        QVERIFY(!s.form.save(fields).saved);
        QCOMPARE(fields.txtLogSize, "50000");
        QVERIFY(!QFile::exists(env.storePath()));
    }

    // Both ends of each range are accepted, and the typed text is stored unchanged.
    void save_boundaryValues_areAccepted_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("port 32767") << "txtTcpPort" << "32767";
        QTest::newRow("port 1") << "txtTcpPort" << "1";
        QTest::newRow("users 500") << "txtMaxUsers" << "500";
        QTest::newRow("users 1") << "txtMaxUsers" << "1";
        QTest::newRow("log size 50000") << "txtLogSize" << "50000";
    }
    void save_boundaryValues_areAccepted()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = s.edited(field, text);
        QVERIFY(s.form.save(fields).saved);
        QVERIFY(env.messages.messages.isEmpty());
        // Maps each dialog field name to the name its value is stored under.
        const QString name = QHash<QString, QString>{
            {"txtTcpPort", "TCPPort"}, {"txtMaxUsers", "MaxUsers"}, {"txtLogSize", "LogSize"}}.value(field);
        QCOMPARE(stored(ServerKeys::Settings, name), text);
    }

    // An empty fixed address passes when its checkbox is off, and is stored as an empty string
    // next to "False".
    void save_fixedAddressClearAndEmpty_isAccepted()
    {
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = s.form.load();
        fields.chkFixedURL = false;
        fields.txtFixedURL.clear();
        QVERIFY(s.form.save(fields).saved);
        QCOMPARE(stored(ServerKeys::Settings, "UseFixedURL"), "False");
        QCOMPARE(stored(ServerKeys::Settings, "FixedURL"), "");
    }

    // Text fields are stored exactly as typed, leading space and fractions included, and only
    // converted in the running settings. Each checkbox has its own stored form: Public as "0" or
    // "1", UseFixedURL and LogActivity as "True" or "False", and ShowErrors and LogDaily as "0" or
    // "1" under the Shared key.
    void save_storesEachValueInItsForm()
    {
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = everyFieldChanged();
        QVERIFY(s.form.save(fields).saved);

        QCOMPARE(stored(ServerKeys::Settings, "Public"), "0");
        QCOMPARE(stored(ServerKeys::Settings, "UseFixedURL"), "True");
        QCOMPARE(stored(ServerKeys::Settings, "FixedURL"), "bb.example.org");
        QCOMPARE(stored(ServerKeys::Settings, "TCPPort"), " 2000.5");
        QCOMPARE(stored(ServerKeys::Settings, "MaxUsers"), "24.5");
        QCOMPARE(stored(ServerKeys::Settings, "Location"), "Elsewhere");
        QCOMPARE(stored(ServerKeys::Settings, "LogActivity"), "True");
        QCOMPARE(stored(ServerKeys::Shared, "ShowErrors"), "1");
        QCOMPARE(stored(ServerKeys::Shared, "LogDaily"), "1");
        QCOMPARE(stored(ServerKeys::Settings, "LogSize"), "75000.7");
    }

    void save_storesFalseChecksAsTheirForms()
    {
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = s.form.load();
        fields.chkPublic = true;
        fields.chkLogActivity = false;
        fields.chkShowErrors = false;
        fields.chkLogDaily = false;
        // "0075000" is stored as "75000", without its leading zeros, while "75000.7" in the test
        // above is kept as typed.
        fields.txtLogSize = "0075000";
        QVERIFY(s.form.save(fields).saved);
        QCOMPARE(stored(ServerKeys::Settings, "Public"), "1");
        QCOMPARE(stored(ServerKeys::Settings, "LogActivity"), "False");
        QCOMPARE(stored(ServerKeys::Shared, "ShowErrors"), "0");
        QCOMPARE(stored(ServerKeys::Shared, "LogDaily"), "0");
        QCOMPARE(stored(ServerKeys::Settings, "LogSize"), "75000");
        QCOMPARE(s.labels.text(ServerLabels::lblServerType), "Public");
    }

    // Running settings get the converted numbers (24.5 becomes 24 and 75000.7 becomes 75001), and
    // the labels show the new user limit and the private listing.
    void save_updatesRunningSettingsAndMainLabels()
    {
        TestEnvironment env;
        Setup s;
        ServerSetupFields fields = everyFieldChanged();
        QVERIFY(s.form.save(fields).saved);

        QVERIFY(!s.settings.Public);
        QVERIFY(s.settings.UseFixedURL);
        QCOMPARE(s.settings.FixedURL, "bb.example.org");
        QCOMPARE(s.settings.TCPPort, 2000);
        QCOMPARE(s.settings.MaxUsers, 24);
        QCOMPARE(s.settings.Location, "Elsewhere");
        QVERIFY(s.settings.LogActivity);
        QVERIFY(s.settings.ShowErrors);
        QCOMPARE(s.settings.LogSize, 75001);
        QVERIFY(s.settings.LogDaily);
        QCOMPARE(s.labels.text(ServerLabels::lblMaxClients), "24");
        QCOMPARE(s.labels.text(ServerLabels::lblServerType), "Private");
    }

    void save_unwritableStore_isReportedAndRunningSettingsStay()
    {
        TestEnvironment env;
        ServerTestLog log(env);
        // A directory at the store's path makes the store impossible to write as a file.
        QDir().mkdir(env.storePath());
        Setup s;
        ServerSetupFields fields = s.edited("txtMaxUsers", "40");
        const ServerSetupForm::SaveResult result = s.form.save(fields);
        QVERIFY(!result.saved);
        // An empty focus means no dialog field is to blame for the failure.
        QVERIFY(result.focus.isEmpty());
        // 10 is the default MaxUsers, so the typed 40 was not applied.
        QCOMPARE(s.settings.MaxUsers, 10);
        QCOMPARE(s.labels.text(ServerLabels::lblMaxClients), "");
        // The failure is logged with the handler name "cmdSave_Click"; the whole log is printed if
        // that line is missing.
        QVERIFY2(log.lines().join('\n').contains("cmdSave_Click"), qPrintable(log.lines().join('\n')));
    }

    void save_readOnlyStore_saysSoAndNeitherStoresNorApplies()
    {
        TestEnvironment env;
        // Fills the store with the given text and makes it read-only; holds() reports whether this
        // account really cannot write it.
        const ReadOnlyStore readOnly(env, "; the operator's own\n");
        if (!readOnly.holds())
            QSKIP("The store stays writable for this account.");
        Setup s;
        ServerSetupFields fields = s.edited("txtMaxUsers", "40");
        const ServerSetupForm::SaveResult result = s.form.save(fields);
        QVERIFY(!result.saved);
        QCOMPARE(readOnly.text(), "; the operator's own\n");
        QCOMPARE(env.messages.messages.size(), 1);
        // The message names the store's path and the system's reason; it is shown as a Warning
        // operator message, not through env.errors, and the stored text is left as it was.
        QCOMPARE(env.messages.messages.first().text, "Your settings could not be saved and are not in use. The settings "
                                                     "store " + readOnly.path() + " cannot be written: Permission denied.");
        QCOMPARE(env.messages.messages.first().icon, Icon::Warning);
        QVERIFY(env.errors.shown.isEmpty());
        QCOMPARE(s.settings.MaxUsers, 10);
    }
};

QTEST_GUILESS_MAIN(ServerSetupFormTest)
#include "tst_serversetupform.moc"
