/*
 * Tests the settings dialog as a whole: the captions and tooltips on its pages, the mutually
 * exclusive ingest check boxes, the hidden Blank field, and the link between the page list and the
 * tabs. Fields are found by object name anywhere in the dialog. Data-driven tests give each
 * caption, tooltip or tab its own row, so a failure names the exact item. Focus and layout tests
 * show the dialog and wait until it is exposed before checking, because focus and item geometry
 * need a visible window.
 */
#include "engine/config/SettingNames.h"
#include "engine/config/ui/tests/SetupDialogFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class SetupDialogTest : public QObject
{
    Q_OBJECT

    using Fixture = SetupDialogFixture;

private slots:
    // Set once, before any fixture is built, so every dialog in the run sees the same application
    // name.
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    // One row per caption and tab, named after both, covering the Morse, Port and System pages.
    void tabs_showTheirCaptionsBesideTheFields_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        const QStringList morse{"Morse Identity", "ID Frequency", "Minutes", "Identifier Speed Factor",
                                "Time To Next ID", "Time Of Last ID"};
        for (const QString &caption : morse)
            QTest::addRow("Morse: %s", qPrintable(caption)) << int(frmSetup::Morse) << caption;
        const QStringList port{"Port", "Data Rate", "Data Bits", "Parity", "Stop Bits", "No Comm Port Enabled",
                               "Transmit for", "minutes, pause for", "seconds, then resume transmitting.",
                               "Transmitter Delay", "milliseconds"};
        for (const QString &caption : port)
            QTest::addRow("Port: %s", qPrintable(caption)) << int(frmSetup::Port) << caption;
        const QStringList system{"If all messages have been sent, send", "by inserting it into:", "Ingest Path",
                                 "Purge directories after ", "hours.", "Log file size"};
        for (const QString &caption : system)
            QTest::addRow("System: %s", qPrintable(caption)) << int(frmSetup::System) << caption;
    }
    // On failure, the message lists every caption found on the tab, joined by " | ".
    void tabs_showTheirCaptionsBesideTheFields()
    {
        QFETCH(int, tab);
        QFETCH(QString, caption);
        Fixture f;
        QVERIFY2(f.captionsOn(tab).contains(caption), qPrintable(f.captionsOn(tab).join(" | ")));
    }

    // Takes the first group box on the System page and requires both ingest check boxes inside it.
    void systemTab_groupsTheIngestProgramsUnderIngestEngine()
    {
        Fixture f;
        auto *group = f.dialog.tabs()->widget(frmSetup::System)->findChild<QGroupBox *>();
        QVERIFY(group);
        QCOMPARE(group->title(), "Ingest Engine");
        QVERIFY(group->findChild<QCheckBox *>("chkDrumlake"));
        QVERIFY(group->findChild<QCheckBox *>("chkByteBlaster"));
    }

    // Counting the explanation, not just finding it, catches the text being added twice.
    void copiesTab_explainsItselfOnce()
    {
        Fixture f;
        QCOMPARE(f.captionsOn(frmSetup::Copies).count("Use this tab to force messages to be sent more than once."), 1);
        QVERIFY(f.captionsOn(frmSetup::Copies).contains("Select The Number Of Copies --->"));
    }

    // Two rows name one instance of a field that carries a numeric suffix in its object name.
    void fields_carryTheirTooltips_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("CWidenty") << "CWidenty" << "FCC assigned call sign.";
        QTest::newRow("IDTime") << "IDTime" << "Send morse code identification interval in minutes.";
        QTest::newRow("CWSpeed") << "CWSpeed" << "Morse code speed factor.";
        QTest::newRow("lblOutPort") << "lblOutPort" << "Click to change port.";
        QTest::newRow("lblOutBaud") << "lblOutBaud" << "Click to change data rate.";
        QTest::newRow("lblOutStop") << "lblOutStop" << "Click to change the stop bits.";
        QTest::newRow("totdown") << "totdown" << "Minutes to transmit.";
        QTest::newRow("totup") << "totup" << "Seconds to pause.";
        QTest::newRow("txtTxDelay") << "txtTxDelay" << "Transmitter key-up delay.";
        QTest::newRow("chkSendComp") << "chkSendComp_4" << "Compress files before sending.";
        QTest::newRow("chkOverWrite") << "chkOverWrite_9" << "Overwrite pending files when a newer file is received.";
        QTest::newRow("Diddle") << "Diddle" << "Path and file name to send when there is no data to send.";
        QTest::newRow("NameAs") << "NameAs" << "Priority path and file name to store the fillfile.";
        QTest::newRow("chkDrumlake") << "chkDrumlake" << "Check to start Drumlake.";
        QTest::newRow("chkByteBlaster") << "chkByteBlaster" << "Check to start Zintar.";
        QTest::newRow("txtPurgeTime") << "txtPurgeTime" << "Time to purge directories.";
        QTest::newRow("txtLogSize") << "txtLogSize" << "Log file size in bytes.";
        QTest::newRow("chkShowErrors") << "chkShowErrors" << "Check for program to pop-up program errors.";
        QTest::newRow("LogIt") << "LogIt" << "Log sent blocks and identification times.";
        QTest::newRow("chkUnZipFiles") << "chkUnZipFiles" << "Check to unzip received files.";
    }
    // Searches the whole dialog by object name, so a field on any page is found.
    void fields_carryTheirTooltips()
    {
        QFETCH(QString, field);
        QFETCH(QString, tooltip);
        Fixture f;
        auto *widget = f.dialog.findChild<QWidget *>(field);
        QVERIFY2(widget, qPrintable(field));
        QCOMPARE(widget->toolTip(), tooltip);
    }

    // Entry boxes are numbered across the list tabs, skipping System. Priority1 is tab 2, so tab
    // 11 gets _9; System is tab 12; Compress (tab 13) gets _10 and Copies (tab 15) gets _12. Pages
    // with no entry box give focus to Blank.
    void tabSelection_putsTheFocusInTheEntryBoxOrInBlank_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focused");
        QTest::newRow("Morse") << int(frmSetup::Morse) << "Blank";
        QTest::newRow("Port") << int(frmSetup::Port) << "Blank";
        QTest::newRow("Priority 1") << int(frmSetup::Priority1) << "pri1inbox_0";
        QTest::newRow("Priority 10") << frmSetup::Priority1 + 9 << "pri1inbox_9";
        QTest::newRow("System") << int(frmSetup::System) << "Blank";
        QTest::newRow("Compress") << int(frmSetup::Compress) << "pri1inbox_10";
        QTest::newRow("Discard") << int(frmSetup::Discard) << "pri1inbox_11";
        QTest::newRow("Copies") << int(frmSetup::Copies) << "pri1inbox_12";
        QTest::newRow("Schedule") << int(frmSetup::Schedule) << "Blank";
    }
    // Starting on the fifth priority tab (tab 6) makes every row a real change of page, because
    // setting the current index to the index already shown emits no change. It also starts focus
    // away from Blank.
    void tabSelection_putsTheFocusInTheEntryBoxOrInBlank()
    {
        QFETCH(int, tab);
        QFETCH(QString, focused);
        Fixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        f.dialog.tabs()->setCurrentIndex(frmSetup::Priority1 + 4);

        f.dialog.tabs()->setCurrentIndex(tab);

        QVERIFY(f.dialog.focusWidget());
        QCOMPARE(f.dialog.focusWidget()->objectName(), focused);
    }

    // The list has one row per tab (17 in all), each with the tab's own text. Each row lies inside
    // the viewport and is at least as wide as its text.
    void pageList_showsEveryTabCaptionWholeWithoutScrolling()
    {
        Fixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QListWidget *pages = f.dialog.pageList();
        QVERIFY(pages);
        QCOMPARE(pages->count(), int(frmSetup::TabCount));
        const QRect visible = pages->viewport()->rect();
        for (int tab = 0; tab < pages->count(); ++tab) {
            QListWidgetItem *item = pages->item(tab);
            QCOMPARE(item->text(), f.dialog.tabs()->tabText(tab));
            const QRect place = pages->visualItemRect(item);
            QVERIFY2(visible.contains(place), qPrintable(item->text()));
            QVERIFY2(pages->fontMetrics().horizontalAdvance(item->text()) <= place.width(), qPrintable(item->text()));
        }
    }

    // Selection is checked in both directions: a row selects its tab, and a tab selects its row.
    void pageList_andTabsSelectTheSamePage()
    {
        Fixture f;
        f.dialog.pageList()->setCurrentRow(frmSetup::System);
        QCOMPARE(f.dialog.tabs()->currentIndex(), int(frmSetup::System));
        f.dialog.tabs()->setCurrentIndex(frmSetup::Schedule);
        QCOMPARE(f.dialog.pageList()->currentRow(), int(frmSetup::Schedule));
    }

    // Blank can take no focus by key or click, cannot be edited and has zero size, so the operator
    // never sees it.
    void blank_staysOutOfTheOperatorsWay()
    {
        Fixture f;
        auto *blank = f.dialog.findChild<QLineEdit *>("Blank");
        QVERIFY(blank);
        QCOMPARE(blank->focusPolicy(), Qt::NoFocus);
        QVERIFY(blank->isReadOnly());
        QCOMPARE(blank->size(), QSize(0, 0));
    }

    void ingestBoxes_tickingOneClearsTheOther_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("then");
        QTest::newRow("Zintar after Drumlake") << "chkDrumlake" << "chkByteBlaster";
        QTest::newRow("Drumlake after Zintar") << "chkByteBlaster" << "chkDrumlake";
    }
    // Ticking the second box clears the first. Clicking the second again unticks it, so both boxes
    // may end clear.
    void ingestBoxes_tickingOneClearsTheOther()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, then);
        Fixture f;
        auto *first = f.dialog.findChild<QCheckBox *>(ticked);
        auto *second = f.dialog.findChild<QCheckBox *>(then);
        first->click();
        QVERIFY(first->isChecked());

        second->click();

        QVERIFY(second->isChecked());
        QVERIFY(!first->isChecked());
        second->click();
        QVERIFY(!first->isChecked() && !second->isChecked());
    }
};

QTEST_MAIN(SetupDialogTest)
#include "tst_setupdialog.moc"
