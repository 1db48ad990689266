/*
 * Drives the server's setup dialog inside a running program and checks what it shows, what a save
 * checks and stores, and what a save or cancel changes in the running server and main window. Each
 * test builds a TestEnvironment, and then OpenSetup starts the program and opens the dialog from
 * the main window's menu. Tests edit fields and click buttons by object name. They then compare
 * the store file's bytes, the messages the environment collected, the main window's labels and the
 * server's live settings. A save that passes destroys the dialog, which the tests see as a null
 * QPointer. A refused save leaves the dialog open with one message and the faulty field focused.
 */
#include "server/testsupport/ByteBlasterClient.h"
#include "tests/support/FreePorts.h"
#include "server/ui/tests/ProgramUnderTest.h"
#include "server/clients/ServerLabels.h"
#include "server/core/ServerSettingNames.h"
#include "server/ui/frmSetup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

using namespace ServerLabels;

namespace {

// The main window loaded and "Pellador Setup" opened from its menu. The test's client port
// is a free one, often above the highest the port field takes, so a save gets a usable one.
struct OpenSetup
{
    // Usable overwrites the port field with "1000" as soon as the dialog opens; AsRunning leaves
    // the field holding the port the program runs on, for tests that read it or type their own.
    enum class Port { Usable, AsRunning };

    // The program must be started before the menu action fires, and the dialog is searched for
    // among the main window's children, so a dialog with another parent would leave dialog null.
    explicit OpenSetup(TestEnvironment &env, Port port = Port::Usable)
        : p(env)
    {
        QVERIFY(p.program.start());
        p.action("mnuSetup")->trigger();
        // A QPointer clears itself when the dialog object is destroyed, which is how tests tell
        // that a save or cancel closed it.
        dialog = p.window.findChild<frmSetup *>();
        if (port == Port::Usable)
            text("txtTcpPort")->setText("1000");
    }

    // Looks the field up by object name on every call rather than caching it, so it reflects the
    // dialog as it is now.
    QLineEdit *text(const QString &name) { return dialog->findChild<QLineEdit *>(name); }
    void click(const QString &button) { dialog->findChild<QPushButton *>(button)->click(); }

    Program p;
    QPointer<frmSetup> dialog;
};

} // namespace

class ServerSetupDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // One row per field: name is the widget's object name, caption is a checkbox's own text or the
    // text of the label beside a line edit.
    void open_showsTenFieldsWithCaptionsAndTooltips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("public") << "chkPublic" << "Public EMWIN Server"
                                << "Check to make this server available to the public.";
        QTest::newRow("use fixed") << "chkFixedURL" << "Use Fixed Address" << "Use fixed URL for byteblaster server.";
        QTest::newRow("fixed") << "txtFixedURL" << "Fixed TCP/IP Address" << "Fixed URL for byteblaster server.";
        QTest::newRow("port") << "txtTcpPort" << "TCP/IP Port" << "Server TCP/IP Port.";
        QTest::newRow("users") << "txtMaxUsers" << "Maximum Users" << "Maximum number of users to support.";
        QTest::newRow("location") << "txtLocation" << "Server Location" << "Server location.";
        QTest::newRow("log activity") << "chkLogActivity" << "Log Activity" << "Check to log activity.";
        QTest::newRow("show errors") << "chkShowErrors" << "Show Errors"
                                     << "Check for program to pop-up program errors.";
        QTest::newRow("log size") << "txtLogSize" << "Log File Size" << "Log file size in bytes.";
        QTest::newRow("daily") << "chkLogDaily" << "Daily Log Files" << "Keep one log file without a size limit.";
    }
    // Every row also checks the dialog itself: visible, titled, owned by the main window and not
    // modal, so the main window stays usable while it is open.
    void open_showsTenFieldsWithCaptionsAndTooltips()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tooltip);
        TestEnvironment env;
        OpenSetup s(env);
        QVERIFY(s.dialog && s.dialog->isVisible());
        QCOMPARE(s.dialog->windowTitle(), "Pellador Setup");
        QCOMPARE(s.dialog->parent(), &s.p.window);
        QVERIFY(!s.dialog->isModal());
        QWidget *field = s.dialog->findChild<QWidget *>(name);
        QVERIFY2(field, qPrintable(name));
        // Every field must sit directly inside the frame named fraSettings, not merely somewhere
        // in the dialog.
        QCOMPARE(field->parent()->objectName(), "fraSettings");
        QCOMPARE(field->toolTip(), tooltip);
        if (auto *box = qobject_cast<QCheckBox *>(field)) {
            QCOMPARE(box->text(), caption);
        } else {
            // A line edit's label is found by swapping the three-letter prefix: "txtTcpPort" minus
            // its first three characters gives "TcpPort", so the label is "lblTcpPort".
            const QString labelName = "lbl" + name.mid(3);
            QCOMPARE(s.dialog->findChild<QLabel *>(labelName)->text(), caption);
        }
    }

    // AsRunning keeps the port field as the program loaded it; the other values are the ones the
    // test program starts with.
    void open_fieldsShowRunningSettings()
    {
        TestEnvironment env;
        OpenSetup s(env, OpenSetup::Port::AsRunning);
        // The port is chosen free for each run, so it is compared against the running settings
        // instead of a literal.
        QCOMPARE(s.text("txtTcpPort")->text(), QString::number(s.p.settings.tcpPort));
        QCOMPARE(s.text("txtMaxUsers")->text(), "10");
        QCOMPARE(s.text("txtLocation")->text(), "Test Server - Springfield, Illinois");
        QCOMPARE(s.text("txtLogSize")->text(), "100000");
        QCOMPARE(s.text("txtFixedURL")->text(), "");
        QVERIFY(s.dialog->findChild<QCheckBox *>("chkPublic")->isChecked());
        QVERIFY(!s.dialog->findChild<QCheckBox *>("chkFixedURL")->isChecked());
        // The ampersand in a button's text marks its Alt-key mnemonic in Qt.
        QCOMPARE(s.dialog->findChild<QPushButton *>("cmdSave")->text(), "&Save");
        QCOMPARE(s.dialog->findChild<QPushButton *>("cmdCancel")->text(), "&Cancel");
    }

    // The rows probe each range at both ends: port 32767 passes while 32768 is refused, and 500
    // users pass while 0 and 501 are refused; an empty fixed address and an empty location test
    // the text fields.
    void save_edgeCases_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QString>("message"); // empty: the save goes through
        QTest::newRow("port 32767") << "txtTcpPort" << "32767" << "TCPPort" << "";
        QTest::newRow("port 32768") << "txtTcpPort" << "32768" << "TCPPort"
                                    << "TCP/IP Port must be between 1 and 32767.";
        QTest::newRow("users 500") << "txtMaxUsers" << "500" << "MaxUsers" << "";
        QTest::newRow("users 0") << "txtMaxUsers" << "0" << "MaxUsers" << "Maximum Users must be between 1 and 500.";
        QTest::newRow("users 501") << "txtMaxUsers" << "501" << "MaxUsers"
                                   << "Maximum Users must be between 1 and 500.";
        QTest::newRow("fixed address clear and empty") << "txtFixedURL" << "" << "FixedURL" << "";
        QTest::newRow("location empty") << "txtLocation" << "" << "Location" << "You must enter a server location!";
    }
    void save_edgeCases()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, valueName);
        QFETCH(QString, message);
        TestEnvironment env;
        OpenSetup s(env);
        // The store's bytes are taken before any edit, so a refused save can be shown to have
        // written nothing at all.
        const QByteArray before = env.readBytes("registry.ini");
        s.text(field)->setText(text);
        s.click("cmdSave");
        if (message.isEmpty()) {
            QVERIFY(env.messages.messages.isEmpty());
            // Polls with the event loop running, since the dialog may be destroyed after click()
            // has returned.
            QTRY_VERIFY(!s.dialog);
            // The stored value must equal the typed text, e.g. "32767" under TCPPort, so the value
            // is written as entered.
            QCOMPARE(stored(ServerKeys::Settings, valueName), text);
            return;
        }
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text, message);
        QVERIFY(s.dialog && s.dialog->isVisible());
        // A refused save moves focus to the field at fault.
        QCOMPARE(s.dialog->focusWidget(), s.text(field));
        QCOMPARE(env.readBytes("registry.ini"), before);
        // The main window still shows the running 10 clients, so nothing of the refused save
        // reached the running server.
        QCOMPARE(s.p.label(lblMaxClients), "10");
    }

    // A log size below the minimum is raised when the save runs, even if a later field makes the
    // save fail. "1000" becomes "50000" in the field while MaxUsers 501 is refused. Once MaxUsers
    // is corrected to 20, the raised value is the one stored.
    void save_smallLogSizeWithLaterFailure_fieldShowsRaisedSize()
    {
        TestEnvironment env;
        OpenSetup s(env);
        s.text("txtLogSize")->setText("1000");
        s.text("txtMaxUsers")->setText("501");
        s.click("cmdSave");
        QCOMPARE(s.text("txtLogSize")->text(), "50000");
        QCOMPARE(s.dialog->focusWidget(), s.text("txtMaxUsers"));
        s.text("txtMaxUsers")->setText("20");
        s.click("cmdSave");
        QTRY_VERIFY(!s.dialog);
        QCOMPARE(stored(ServerKeys::Settings, "LogSize"), "50000");
    }

    // A passing save takes effect in the running program at once: window labels, server settings
    // and the store, where an unchecked Public is stored as "0".
    void save_updatesMainWindowLabels()
    {
        TestEnvironment env;
        OpenSetup s(env);
        s.text("txtMaxUsers")->setText("42");
        s.dialog->findChild<QCheckBox *>("chkPublic")->setChecked(false);
        s.click("cmdSave");
        QTRY_VERIFY(!s.dialog);
        QCOMPARE(s.p.label(lblMaxClients), "42");
        QCOMPARE(s.p.label(lblServerType), "Private");
        QCOMPARE(s.p.server.settings().MaxUsers, 42);
        QCOMPARE(stored(ServerKeys::Settings, "Public"), "0");
    }

    // The port saved is the port clients reach, the main window shows and the host master
    // hears, at once.
    void save_changedPort_movesTheListener()
    {
        // AsRunning leaves the field alone, since the test types the new port itself and needs the
        // old one from the running settings.
        TestEnvironment env;
        OpenSetup s(env, OpenSetup::Port::AsRunning);
        const quint16 before = s.p.settings.tcpPort;
        // freeTcpPort gives a port not in use at this moment, so the server can move its listener
        // onto it.
        const quint16 moved = freeTcpPort();
        s.text("txtTcpPort")->setText(QString::number(moved));
        s.click("cmdSave");
        QTRY_VERIFY(!s.dialog);
        const ClientListener &listener = s.p.server.clients().listener();
        QVERIFY(listener.isListening());
        QCOMPARE(listener.localPort(), moved);
        QCOMPARE(s.p.label(lblServerPort), QString::number(moved));
        ByteBlasterClient client(moved);
        QVERIFY(client.waitConnected());
        // A plain socket on the old port must fail to connect within two seconds, so the old
        // listener was closed and not kept alongside the new one.
        QTcpSocket old;
        old.connectToHost(QHostAddress::LocalHost, before);
        QVERIFY(!old.waitForConnected(2000));
        // The host master can only hear the new port over a connected link, so the test waits for
        // it before asking the server to inform the host.
        QTRY_VERIFY(s.p.server.link() && s.p.server.link()->isConnected());
        s.p.server.hostMaster().InformHost();
        // The port must appear in what the host master receives, in the form ":<port>|N".
        QTRY_VERIFY(s.p.settings.hostMaster.received().contains(":" + QByteArray::number(moved) + "|N"));
    }

    // Cancel discards every edit: the store bytes, the server's settings, the window's server type
    // label and the message list all stay as they were.
    void cancel_afterEditing_leavesStoreAndServerUnchanged()
    {
        TestEnvironment env;
        OpenSetup s(env);
        const QByteArray before = env.readBytes("registry.ini");
        s.text("txtMaxUsers")->setText("42");
        s.text("txtLocation")->setText("Elsewhere");
        s.dialog->findChild<QCheckBox *>("chkPublic")->setChecked(false);
        s.click("cmdCancel");
        QTRY_VERIFY(!s.dialog);
        QCOMPARE(env.readBytes("registry.ini"), before);
        QCOMPARE(s.p.server.settings().MaxUsers, 10);
        QCOMPARE(s.p.server.settings().Location, "Test Server - Springfield, Illinois");
        QVERIFY(s.p.server.settings().Public);
        QCOMPARE(s.p.label(lblServerType), "Public");
        QVERIFY(env.messages.messages.isEmpty());
    }

    // Triggering the menu while the dialog is open reuses it: there is still exactly one frmSetup,
    // and the unsaved "42" survives, so the dialog was not rebuilt.
    void setupMenu_twice_keepsOneDialog()
    {
        TestEnvironment env;
        OpenSetup s(env);
        s.text("txtMaxUsers")->setText("42");
        s.p.action("mnuSetup")->trigger();
        QCOMPARE(s.p.window.findChildren<frmSetup *>().size(), 1);
        QCOMPARE(s.text("txtMaxUsers")->text(), "42");
    }
};

// Builds a main() that creates the application object and runs every private slot as a test, each
// with its _data function first; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(ServerSetupDialogTest)
#include "tst_serversetupdialog.moc"
