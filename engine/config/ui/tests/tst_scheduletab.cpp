/*
 * Tests the Schedule tab on its own, over a real schedule file in a fresh program directory. Each
 * fixture writes four entries, loads them and then shows the tab as the active window, so focus
 * and key events reach it. Entries are added by typing into the entry box and pressing Return, and
 * removed with Delete or the Remove button. Each of these changes is checked both in the list and
 * in the rewritten schedule file. Refused entries and the format help are checked through the
 * messages the test environment records.
 */
#include "engine/schedule/Schedule.h"
#include "engine/config/ui/ScheduleTab.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using OperatorMessages::Icon;

namespace {

// The sample entry the tab shows the operator; it is also passed to the tab when it is built.
const QString Example = "13:00 /opt/kestrova/FillFile.txt /opt/kestrova/QmData/KvPri6/FillFile.txt";

// Gathers the text of every label at any depth under the widget.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

class ScheduleTabTest : public QObject
{
    Q_OBJECT

private:
    // A shown, active tab over a schedule of four entries.
    struct Fixture
    {
        // The tab is built before the file is written and loaded, so the list must follow the
        // schedule's model as it changes.
        Fixture()
            : schedule(env.programDir())
            , tab(schedule.editing(Example))
        {
            env.writeBytes("KvSched.txt", "01:00 /a /b\r\n02:00 /a /b\r\n03:00 /a /b\r\n04:00 /a /b\r\n");
            schedule.load();
            // Shown and made active so that keyboard focus, which the refused-entry test checks,
            // can land in the tab.
            tab.show();
            QApplication::setActiveWindow(&tab);
        }

        // Replaces the selection with the given rows and makes the first of them current without
        // changing the selection, because Remove needs a current entry as well as a selection.
        void select(const QList<int> &rows)
        {
            QListView *list = tab.listBox();
            list->clearSelection();
            for (int row : rows)
                list->selectionModel()->select(schedule.entries()->index(row), QItemSelectionModel::Select);
            if (!rows.isEmpty())
                list->selectionModel()->setCurrentIndex(schedule.entries()->index(rows.first()),
                                                        QItemSelectionModel::NoUpdate);
        }

        // Puts the whole text in the box and presses Return, which is what submits an entry.
        void type(const QString &text)
        {
            tab.entryBox()->setText(text);
            QTest::keyClick(tab.entryBox(), Qt::Key_Return);
        }

        TestEnvironment env;
        Schedule schedule;
        ScheduleTab tab;
    };

private slots:
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void tab_showsItsFixedTextsAndTooltips()
    {
        Fixture f;
        const QStringList texts = labelTexts(f.tab);
        for (const QString &text : {QString("Scheduled Transmissions"),
                                    QString("Type a schedule entry here, then press \"Enter\""), QString("Example:"),
                                    Example, QString("To remove an entry:"), QString("Click the entry here -->"),
                                    QString("Then press \"Delete\" or click \"Remove\"")})
            QVERIFY2(texts.contains(text), qPrintable(text));
        QCOMPARE(f.tab.entryBox()->objectName(), "txtSchedule");
        QCOMPARE(f.tab.entryBox()->toolTip(), "Enter the schedule and file name.");
        QCOMPARE(f.tab.listBox()->objectName(), "lstSchedule");
        QCOMPARE(f.tab.removeButton()->objectName(), "cmdRemove");
        QCOMPARE(f.tab.removeButton()->text(), "Remove");
        QCOMPARE(f.tab.removeButton()->toolTip(), "Click to remove the selected item.");
        QCOMPARE(f.tab.formatButton()->objectName(), "cmdFormat");
        QCOMPARE(f.tab.formatButton()->text(), "More Information");
    }

    // A valid entry is lower-cased and kept in the box. It is appended as the last line of the
    // file, and it appears as row 4, making five rows.
    void enter_validEntry_addedInLowerCaseAndShown()
    {
        Fixture f;
        f.type("13:00 /Data/FillFile.txt /Data/Queue Six/Fill.txt");

        QCOMPARE(f.env.readLines("KvSched.txt").last(), "13:00 /data/fillfile.txt /data/queue six/fill.txt");
        QCOMPARE(f.tab.listBox()->model()->rowCount(), 5);
        QCOMPARE(f.tab.listBox()->model()->index(4, 0).data().toString(),
                 "13:00 /data/fillfile.txt /data/queue six/fill.txt");
        QCOMPARE(f.tab.entryBox()->text(), "13:00 /data/fillfile.txt /data/queue six/fill.txt");
    }

    // Focus is moved to Remove first, so the check at the end shows that a refused entry pulls
    // focus back into the box. The text stays for correction and no entry is added.
    void enter_refusedEntry_messageAndFocusBackInTheBox()
    {
        Fixture f;
        f.tab.removeButton()->setFocus();
        f.type("25:00 /a /b");

        QCOMPARE(f.env.messages.messages.size(), 1);
        QCOMPARE(f.env.messages.messages.first().title, "Schedule Time");
        QCOMPARE(f.schedule.entryList().size(), 4);
        QCOMPARE(f.tab.entryBox()->text(), "25:00 /a /b");
        QVERIFY(f.tab.entryBox()->hasFocus());
    }

    // Deleting rows 1 and 3 out of four leaves the 01:00 and 03:00 entries, both in the file and
    // as two list rows.
    void deleteKey_removesSelectedEntries()
    {
        Fixture f;
        f.select({1, 3});
        QTest::keyClick(f.tab.listBox(), Qt::Key_Delete);

        QCOMPARE(f.env.readLines("KvSched.txt"), (QStringList{"01:00 /a /b", "03:00 /a /b"}));
        QCOMPARE(f.tab.listBox()->model()->rowCount(), 2);
    }

    // With the file deleted, even an arrow key in the list writes all four entries back out.
    void anyKeyInList_savesTheSchedule()
    {
        Fixture f;
        QFile::remove(f.schedule.filePath());
        QTest::keyClick(f.tab.listBox(), Qt::Key_Down);

        QCOMPARE(f.env.readLines("KvSched.txt"), (QStringList{"01:00 /a /b", "02:00 /a /b", "03:00 /a /b", "04:00 /a /b"}));
    }

    // With nothing selected or current, Remove changes nothing. After rows 0 and 2 are selected,
    // it leaves the 02:00 and 04:00 entries.
    void removeButton_removesSelectedOnlyWithACurrentEntry()
    {
        Fixture f;
        QTest::mouseClick(f.tab.removeButton(), Qt::LeftButton);
        QCOMPARE(f.schedule.entryList().size(), 4);

        f.select({0, 2});
        QTest::mouseClick(f.tab.removeButton(), Qt::LeftButton);
        QCOMPARE(f.env.readLines("KvSched.txt"), (QStringList{"02:00 /a /b", "04:00 /a /b"}));
    }

    // Clicks the centre of the third row's drawn rectangle, so the copy comes from a real click in
    // the viewport rather than from setting the selection.
    void clickOnEntry_copiesItIntoTheBox()
    {
        Fixture f;
        QListView *list = f.tab.listBox();
        const QRect third = list->visualRect(f.schedule.entries()->index(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());

        QCOMPARE(f.tab.entryBox()->text(), "03:00 /a /b");
    }

    // The help is a single warning with a fixed title, whose steps are separated by blank lines
    // written as CRLF pairs.
    void moreInformation_showsTheFormatHelp()
    {
        Fixture f;
        QTest::mouseClick(f.tab.formatButton(), Qt::LeftButton);

        QCOMPARE(f.env.messages.messages.size(), 1);
        const OperatorMessages::Message message = f.env.messages.messages.first();
        QCOMPARE(message.title, "Help with formatting...");
        QCOMPARE(message.icon, Icon::Warning);
        QCOMPARE(message.text,
                 "The proper formatting of schedule entries is essential.\r\n\r\n"
                 "Enter the time in 24 hour format with hours and minutes separated by a colon.\r\n\r\n"
                 "Enter a space.\r\n\r\n"
                 "Enter a fully qualified path and filename where the file to be transmitted is located.\r\n\r\n"
                 "Enter a space.\r\n\r\n"
                 "Enter a fully qualified path and filename where the file to be sent should be copied.");
    }
};

QTEST_MAIN(ScheduleTabTest)
#include "tst_scheduletab.moc"
