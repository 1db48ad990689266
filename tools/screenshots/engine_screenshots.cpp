// Renders every window of Kestrova with a running engine behind it: products waiting in
// several queues and one being sent to a recording transmit port.
#include "engine/core/Engine.h"
#include "engine/core/KestrovaProgram.h"
#include "common/ErrorReport.h"
#include "common/ui/ErrorWindow.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/output/recording/RecordingComPort.h"
#include "tools/screenshots/ScreenshotFolder.h"
#include "engine/core/ui/frmAbout.h"
#include "common/ui/frmError.h"
#include "engine/core/ui/frmMain.h"
#include "engine/config/ui/frmSetup.h"
#include "engine/core/ui/frmStatus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// A few products per priority, each several blocks long, so the queues show and one sends.
void queueSampleProducts(const EngineConfig &settings)
{
    // Maps each priority to the file names to queue under it: 1, 3, 5 and 9 get two, three, two
    // and one files.
    const QList<QPair<int, QStringList>> products = {
        {1, {"TORNADO1.TXT", "SVROUNOK.TXT"}},
        {3, {"ZFPOUNOK.TXT", "AFDOUN.TXT", "HWOOUN.TXT"}},
        {5, {"SFTOK.TXT", "RWROK.TXT"}},
        {9, {"IMGGOES1.GIF"}},
    };
    for (const auto &[priority, names] : products) {
        // The file name is appended with no separator, so the returned directory path must already
        // end in one.
        const QString dir = QueueDirectories::priority(settings, priority);
        QDir().mkpath(dir);
        for (const QString &name : names) {
            QFile file(dir + name);
            // A file that cannot be opened is skipped silently; each one that opens gets 6000
            // bytes of 'W'.
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(6000, 'W'));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Engine::title());
    const QStringList arguments = QApplication::arguments();
    ScreenshotFolder folder(arguments.value(1, QStringLiteral("screenshots")), "KESTROVA_DIR");

    // Declared before the program and the main window, so it is destroyed after both, which hold a
    // pointer or reference to it.
    ErrorWindow errorWindow(Engine::title());
    // The engine gets a RecordingComPort as its transmit port.
    KestrovaProgram program(std::make_unique<Engine>(folder.programDir(), &errorWindow, std::make_unique<RecordingComPort>()));
    frmMain window(program, errorWindow);
    program.start();
    // Products are written only after start(), and the four-second run gives the engine time to
    // find them.
    queueSampleProducts(program.engine().config());
    ScreenshotFolder::runFor(4000);

    folder.save(&window, QStringLiteral("kestrova-main"));
    // saveFromMenu finds the QAction by its object name and takes the first frmStatus child of the
    // main window.
    folder.saveFromMenu<frmStatus>(&window, "mnuStatus", QStringLiteral("kestrova-status"));
    folder.saveFromMenu<frmAbout>(&window, "mnuHelpAbout", QStringLiteral("kestrova-about"));

    frmSetup *setup = window.setupDialog();
    // Saves one picture per setup tab.
    for (int tab = 0; tab < setup->tabs()->count(); ++tab) {
        setup->tabs()->setCurrentIndex(tab);
        // Removes spaces from the caption and lowercases it. For example, tab index 0 captioned
        // "Output Ports" is saved as kestrova-setup-01-outputports, with tab+1 padded to two
        // digits.
        const QString caption = setup->tabs()->tabText(tab).remove(u' ').toLower();
        folder.save(setup, QStringLiteral("kestrova-setup-%1-%2").arg(tab + 1, 2, 10, QChar(u'0')).arg(caption));
    }
    // Hidden after the last tab so it does not stay open behind the error window.
    setup->hide();

    // Builds a sample report attributed to frmMain's timMain_Timer and shows it over the main
    // window.
    errorWindow.showError(errorWindowText(5, QStringLiteral("Invalid procedure call or argument"), 0, Engine::title(),
                                          QStringLiteral("frmMain"), QStringLiteral("timMain_Timer"), {}),
                          &window);
    folder.save(errorWindow.window(), QStringLiteral("kestrova-error"));

    program.stop();
    return folder.allSaved() ? 0 : 1;
}
