/*
 * Tests the Compress tab of the settings dialog. It checks that the tab's list view shows the
 * fixture's waiting-file model and follows later changes to it. It also checks how the two
 * clickable numbers step their stored settings. Each test builds its own fixture, sets a stored
 * value through the settings and then sends mouse events to a label found by name. The expected
 * text is then compared both on the label and in the settings.
 */
#include "engine/config/SettingNames.h"
#include "engine/config/ui/tests/SetupDialogFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class CompressTabTest : public QObject
{
    Q_OBJECT

private:
    // The settings dialog on its Compress tab, over a list of waiting files.
    struct Fixture : SetupDialogFixture
    {
        // Two waiting files give the list view rows 0 and 1 to check.
        Fixture()
            : SetupDialogFixture({"ZFPSFOCA.TXT", "FPUS51.TXT"})
        {
            // Selects the Compress page before each test, as the operator would have done.
            dialog.tabs()->setCurrentIndex(frmSetup::Compress);
        }
    };

private slots:
    // Set once, before any fixture is built, so every dialog in the run sees the same application
    // name.
    void initTestCase() { QApplication::setApplicationName("Kestrova"); }

    void compressTab_showsTheWaitingFilesAndItsCaptions()
    {
        Fixture f;
        QWidget *tab = f.dialog.tabs()->widget(frmSetup::Compress);
        const QStringList captions = f.captionsOn(frmSetup::Compress);
        for (const QString &caption : {QString("Awaiting Compression"),
                                       QString("Do block compression when files accumulated ="),
                                       QString("Send block compressed files priority = ")})
            QVERIFY2(captions.contains(caption), qPrintable(caption));

        auto *list = tab->findChild<QListView *>("CompressList");
        QVERIFY(list);
        // The list view shows the fixture's model itself: replacing its strings with one file
        // shows that file at row 0 with no refresh from the dialog.
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(1, 0).data().toString(), "FPUS51.TXT");
        f.waiting.setStringList({"LATE.TXT"});
        QCOMPARE(list->model()->index(0, 0).data().toString(), "LATE.TXT");

        QCOMPARE(f.label("CompFiles")->toolTip(), "Compress the files after this number of files have been received.");
        QCOMPARE(f.label("BlockPriority")->toolTip(), "Priority queue number to send the compressed files.");
    }

    // Left adds one, right and middle subtract one, and the value is held at 100 going up and at 0
    // going down.
    void compFiles_buttonRelease_stepsWithinZeroToHundred_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left adds") << "20" << Qt::LeftButton << "21";
        QTest::newRow("right subtracts") << "20" << Qt::RightButton << "19";
        QTest::newRow("middle subtracts") << "20" << Qt::MiddleButton << "19";
        QTest::newRow("100 stays on left") << "100" << Qt::LeftButton << "100";
        QTest::newRow("0 stays on right") << "0" << Qt::RightButton << "0";
    }
    // The stored value is set after the dialog is built, so these rows also show that the step
    // starts from the setting as it stands at the click.
    void compFiles_buttonRelease_stepsWithinZeroToHundred()
    {
        QFETCH(QString, stored);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, expected);
        Fixture f;
        f.settings.setText(Setting::CompressNbrFiles, stored);

        QTest::mouseRelease(f.label("CompFiles"), button);

        QCOMPARE(f.label("CompFiles")->text(), expected);
        QCOMPARE(f.settings.text(Setting::CompressNbrFiles), expected);
    }

    // Only the release steps the value: a press alone leaves 20 shown.
    void compFiles_pressAlone_changesNothing()
    {
        Fixture f;
        f.settings.setText(Setting::CompressNbrFiles, "20");
        QTest::mousePress(f.label("CompFiles"), Qt::LeftButton);
        QCOMPARE(f.label("CompFiles")->text(), "20");
    }

    // A left click adds one and wraps only at exactly 10. From 12, two clicks give 14. From 0, ten
    // clicks reach 10 and the eleventh wraps to 1.
    void blockPriority_click_cyclesOneToTen_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one click") << "3" << 1 << "4";
        QTest::newRow("10 wraps to 1") << "10" << 1 << "1";
        QTest::newRow("ten clicks return") << "10" << 10 << "10";
        QTest::newRow("stored 12 keeps growing") << "12" << 2 << "14";
        QTest::newRow("stored 0 climbs into the cycle") << "0" << 11 << "1";
    }
    void blockPriority_click_cyclesOneToTen()
    {
        QFETCH(QString, stored);
        QFETCH(int, clicks);
        QFETCH(QString, expected);
        Fixture f;
        f.settings.setText(Setting::CompressBlockPri, stored);

        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(f.label("BlockPriority"), Qt::LeftButton);

        QCOMPARE(f.label("BlockPriority")->text(), expected);
        QCOMPARE(f.settings.text(Setting::CompressBlockPri), expected);
    }

    // Only the left button steps this value: a right click leaves 10 shown.
    void blockPriority_rightClick_changesNothing()
    {
        Fixture f;
        f.settings.setText(Setting::CompressBlockPri, "10");
        QTest::mouseClick(f.label("BlockPriority"), Qt::RightButton);
        QCOMPARE(f.label("BlockPriority")->text(), "10");
    }
};

QTEST_MAIN(CompressTabTest)
#include "tst_compresstab.moc"
