/*
 * Tests KeywordListTab, the widget for one list, through real key presses, mouse clicks and focus
 * events on a shown, active window. Each test builds a Fixture whose tab views one list of a
 * KeywordLists over a fresh TestEnvironment. It then checks both the tab's controls and the lists
 * object, so the two must stay in step whichever side changes.
 */
#include "engine/config/keywords/ui/KeywordListTab.h"
#include "engine/config/keywords/KeywordLists.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

QStringList shownEntries(const QListWidget *listBox)
{
    QStringList entries;
    for (int row = 0; row < listBox->count(); ++row)
        entries.append(listBox->item(row)->text());
    return entries;
}

// NoUpdate keeps the change of current row from altering the selection that was just made.
void selectRows(QListWidget *listBox, const QList<int> &rows)
{
    listBox->clearSelection();
    for (int row : rows)
        listBox->item(row)->setSelected(true);
    if (!rows.isEmpty())
        listBox->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
}

} // namespace

class KeywordListTabTest : public QObject
{
    Q_OBJECT

private:
    // A shown, active tab so that focus moves as it does for the operator.
    struct Fixture
    {
        // Members are initialised in declaration order: env first, so its program directory exists
        // before lists is built, then lists before tab, which is built from it.
        explicit Fixture(int list)
            : lists(env.programDir())
            , tab(lists, list)
        {
            // Showing and activating the tab lets focus changes and key clicks take effect as they
            // do in the dialog.
            tab.show();
            QApplication::setActiveWindow(&tab);
        }
        TestEnvironment env;
        KeywordLists lists;
        KeywordListTab tab;
    };

    void addAll(Fixture &f, const QStringList &keywords)
    {
        for (const QString &keyword : keywords) {
            // Each keyword goes through the entry box and Return, the same path the operator's
            // typing takes.
            f.tab.entryBox()->setText(keyword);
            QTest::keyClick(f.tab.entryBox(), Qt::Key_Return);
        }
    }

private slots:
    void controls_carryTheirElementNames()
    {
        Fixture f(5);
        // Element names carry the list index as a suffix, e.g. list 5 gives SetupPriList_5.
        QCOMPARE(f.tab.listBox()->objectName(), "SetupPriList_5");
        QCOMPARE(f.tab.entryBox()->objectName(), "pri1inbox_5");
        QCOMPARE(f.tab.removeButton()->objectName(), "removepri1button_5");
        QCOMPARE(f.tab.removeButton()->text(), "Remove");
        QCOMPARE(f.tab.entryBox()->toolTip(), "File name pattern to add.");
        // Only the copies list's tab has a copies label.
        QVERIFY(!f.tab.copiesLabel());
    }

    void enter_acceptedKeyword_showsItUpperCaseAndEmptiesTheBox()
    {
        Fixture f(0);
        f.tab.entryBox()->setText("zfp*");
        // The keypad's Enter key adds an entry just as Return does.
        QTest::keyClick(f.tab.entryBox(), Qt::Key_Enter);
        QCOMPARE(shownEntries(f.tab.listBox()), QStringList{"ZFP*"});
        QCOMPARE(f.lists.entries(0), QStringList{"ZFP*"});
        QCOMPARE(f.tab.entryBox()->text(), "");
    }

    void enter_refusedKeyword_staysUpperCaseForCorrection()
    {
        Fixture f(0);
        f.tab.entryBox()->setText("a??");
        QTest::keyClick(f.tab.entryBox(), Qt::Key_Return);
        // A refused keyword stays in the box, upper-cased, for the operator to correct.
        QCOMPARE(f.tab.entryBox()->text(), "A??");
        QCOMPARE(f.env.messages.messages.size(), 1);
        QCOMPARE(f.tab.listBox()->count(), 0);
    }

    void enter_emptyBox_doesNothing()
    {
        Fixture f(0);
        // An empty box adds nothing and shows no message.
        QTest::keyClick(f.tab.entryBox(), Qt::Key_Return);
        QVERIFY(f.env.messages.messages.isEmpty());
        QCOMPARE(f.tab.listBox()->count(), 0);
    }

    void removeButton_removesSelectedAndFocusesEntryBox()
    {
        Fixture f(3);
        addAll(f, {"AA", "BB", "CC", "DD"});
        // Rows 1 and 3 are selected, so BB and DD must leave both the list box and the lists
        // object.
        selectRows(f.tab.listBox(), {1, 3});
        f.tab.listBox()->setFocus();
        QTest::mouseClick(f.tab.removeButton(), Qt::LeftButton);
        QCOMPARE(shownEntries(f.tab.listBox()), (QStringList{"AA", "CC"}));
        QCOMPARE(f.lists.entries(3), (QStringList{"AA", "CC"}));
        // After the removal, focus moves to the entry box.
        QVERIFY(f.tab.entryBox()->hasFocus());
    }

    void removeButton_nothingSelected_changesNothing()
    {
        Fixture f(3);
        addAll(f, {"AA", "BB"});
        // With no current row and no selection, Remove changes nothing.
        f.tab.listBox()->setCurrentRow(-1);
        f.tab.listBox()->clearSelection();
        QTest::mouseClick(f.tab.removeButton(), Qt::LeftButton);
        QCOMPARE(f.lists.entries(3), (QStringList{"AA", "BB"}));
    }

    void deleteKey_removesEverySelectedEntry()
    {
        Fixture f(11);
        addAll(f, {"AA", "BB", "CC"});
        selectRows(f.tab.listBox(), {0, 1, 2});
        f.tab.listBox()->setFocus();
        // Delete on the list box removes the whole selection and leaves focus on the list box.
        QTest::keyClick(f.tab.listBox(), Qt::Key_Delete);
        QCOMPARE(f.lists.entries(11), QStringList());
        QVERIFY(f.tab.listBox()->hasFocus());
    }

    void entryBox_receivingFocus_isEmptied()
    {
        Fixture f(2);
        f.tab.entryBox()->setText("HALF TYPED");
        f.tab.listBox()->setFocus();
        // Giving the entry box focus clears any half-typed text.
        f.tab.focusEntryBox();
        QVERIFY(f.tab.entryBox()->hasFocus());
        QCOMPARE(f.tab.entryBox()->text(), "");
    }

    void entryBox_focusBackFromAMessageBox_keepsTheRefusedKeyword_data()
    {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<QString>("left");
        // Focus that comes from the Tab key or the mouse empties the box. Focus that returns when
        // the window is activated again or a popup closes, as after the refusal's message box,
        // keeps the refused text.
        QTest::newRow("tab key") << Qt::TabFocusReason << "";
        QTest::newRow("mouse") << Qt::MouseFocusReason << "";
        QTest::newRow("window activated again") << Qt::ActiveWindowFocusReason << "A??";
        QTest::newRow("popup closed") << Qt::PopupFocusReason << "A??";
    }
    void entryBox_focusBackFromAMessageBox_keepsTheRefusedKeyword()
    {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(QString, left);
        Fixture f(2);
        f.tab.entryBox()->setText("a??");
        QTest::keyClick(f.tab.entryBox(), Qt::Key_Return);
        // The focus event is sent directly, so each reason can be tested without a real message
        // box.
        QFocusEvent focusIn(QEvent::FocusIn, reason);
        QApplication::sendEvent(f.tab.entryBox(), &focusIn);
        QCOMPARE(f.tab.entryBox()->text(), left);
    }

    void listBox_mirrorsLoadedLists()
    {
        Fixture f(7);
        // The file is written after the tab exists and then loaded, and the list box follows the
        // load without any action on the tab.
        f.env.writeBytes("KvList7.txt", "one\r\ntwo\r\n");
        f.lists.load();
        QCOMPARE(shownEntries(f.tab.listBox()), (QStringList{"ONE", "TWO"}));
    }

    void copiesCounter_mouseButtonsStepAndReleaseFocusesEntryBox_data()
    {
        QTest::addColumn<int>("leftClicksFirst");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("shown");
        // Seven left clicks step the counter from 2 to 9, so the eighth wraps it to 2; one right
        // click from 2 wraps it to 9.
        QTest::newRow("left at 9 shows 2") << 7 << Qt::LeftButton << "2";
        QTest::newRow("right at 2 shows 9") << 0 << Qt::RightButton << "9";
    }
    void copiesCounter_mouseButtonsStepAndReleaseFocusesEntryBox()
    {
        QFETCH(int, leftClicksFirst);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, shown);
        Fixture f(12);
        QCOMPARE(f.tab.copiesLabel()->objectName(), "lblCopies");
        QCOMPARE(f.tab.copiesLabel()->text(), "2");
        for (int i = 0; i < leftClicksFirst; ++i)
            QTest::mouseClick(f.tab.copiesLabel(), Qt::LeftButton);
        // Focus is moved away first, so the check after the click shows that the click moves it to
        // the entry box.
        f.tab.listBox()->setFocus();

        QTest::mouseClick(f.tab.copiesLabel(), button);

        QCOMPARE(f.tab.copiesLabel()->text(), shown);
        QVERIFY(f.tab.entryBox()->hasFocus());
        // The count now shown also appears in the next copies entry that is added.
        addAll(f, {"SAHOUS"});
        QCOMPARE(shownEntries(f.tab.listBox()), QStringList{"SAHOUS | C=" + shown});
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(KeywordListTabTest)
#include "tst_keywordlisttab.moc"
