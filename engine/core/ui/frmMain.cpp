/*
 * Builds the engine's main window: a menu bar whose actions call the engine, ten queue lists each
 * bound to the engine's model for its priority, and a status area of named labels onto which the
 * engine's labels are mirrored. The window also serves the engine as its view. It reports and
 * applies its placement, shows itself unless headless, and creates and deletes the settings dialog
 * on request. Exit and closing the window both go back to the program, and the settings dialog's
 * callbacks go to the engine, rather than acting here.
 */
#include "engine/core/ui/frmMain.h"

#include "engine/queues/BlockCompression.h"
#include "engine/config/ui/ClickableLabel.h"
#include "engine/core/Engine.h"
#include "engine/core/KestrovaProgram.h"
#include "common/ui/ErrorWindow.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "engine/schedule/IngestLauncher.h"
#include "common/ui/LabelMirror.h"
#include "engine/config/MainLabels.h"
#include "common/ui/ProgramIcon.h"
#include "common/ProgramVersion.h"
#include "engine/queues/QueueDeletion.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/core/ui/QueueListView.h"
#include "engine/queues/QueueState.h"
#include "common/RunMode.h"
#include "engine/schedule/Schedule.h"
#include "common/ui/WindowGeometry.h"
#include "engine/output/TransmitPort.h"
#include "engine/core/ui/frmAbout.h"
#include "engine/config/ui/frmSetup.h"
#include "engine/core/ui/frmStatus.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QUrl>
#include <QVBoxLayout>

namespace quellmark::kestrova {

namespace {
// The window's size before any saved placement, used both for the first resize and for centring.
const QSize DesignSize(780, 560);
}

frmMain::frmMain(KestrovaProgram &program, ErrorWindow &errorWindow)
    : m_program(program)
    , m_engine(program.engine())
    , m_errorWindow(errorWindow)
{
    m_program.attachWindow(this);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Engine::caption());
    setWindowIcon(programIcon());
    buildMenus();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(buildQueues(), 1);
    layout->addWidget(buildStatus());
    setCentralWidget(central);
    resize(DesignSize);

    // This comes after buildQueues and buildStatus, so every named label of the window exists when
    // the engine's labels are mirrored onto it.
    mirrorLabels(m_engine.labels(), this);
}

frmMain::~frmMain()
{
    // Detaches first, so the program keeps no pointer to this window. If unloadDialogs already
    // deleted the settings dialog, the QPointer is null and this delete does nothing.
    m_program.attachWindow(nullptr);
    delete m_setup.data();
}

frmSetup *frmMain::setupDialog() const
{
    return m_setup;
}

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Each action is connected with its menu as context, so the connection ends when the menu
    // goes.
    const auto add = [](QMenu *menu, const QString &name, const QString &caption, auto slot) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(mnuFile, QStringLiteral("mnuSetup"), QStringLiteral("&Setup"), [this] { showSetup(); });
    add(mnuFile, QStringLiteral("mnuSendCWID"), QStringLiteral("Send &Morse ID"),
        [this] { m_engine.sendMorseIdentification(); });
    add(mnuFile, QStringLiteral("mnuViewLog"), QStringLiteral("&View Logfile"),
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_engine.logPath())); });
    add(mnuFile, QStringLiteral("mnuShowIngest"), QStringLiteral("S&how Ingest"),
        [this] { m_engine.ingestLauncher().showIngestPrograms(); });
    add(mnuFile, QStringLiteral("mnuStatus"), QStringLiteral("&Queue Status"), [this] { showStatus(); });
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnubar2"));
    add(mnuFile, QStringLiteral("mnuRegistryExport"), QStringLiteral("&Export Settings"),
        [this] { m_engine.exportSettings(); });
    add(mnuFile, QStringLiteral("mnuRegistryImport"), QStringLiteral("&Import Settings"),
        [this] { m_engine.importSettings(); });
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnubar1"));
    add(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"), [this] { exitProgram(); });

    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // This creates a new About dialog each time, and it deletes itself on close.
    add(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About"), [this] { (new frmAbout(this))->show(); });
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("mnubar0"));
    add(mnuHelp, QStringLiteral("mnuHelpWeb"), QStringLiteral("&Halvane on the Web"),
        [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(ProgramVersion::WebPage))); });
    add(mnuHelp, QStringLiteral("mnuEmail"), QStringLiteral("&E-Mail Program Support"),
        [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(ProgramVersion::SupportMail))); });
}

QLabel *frmMain::addLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    return label;
}

QWidget *frmMain::buildQueues()
{
    auto *queues = new QWidget(this);
    auto *grid = new QGridLayout(queues);
    // Ten priorities, 0 to 9, in two bands of five columns, each band a row of labels above a row
    // of lists. For p = 7, row is 2, so its label sits at row 2, column 2 and its list at row 3,
    // column 2.
    for (int p = 0; p < 10; ++p) {
        auto *list = new QueueListView(queues);
        list->setObjectName(QStringLiteral("PriorityList_%1").arg(p));
        list->setModel(m_engine.queues().listModel(p));
        // Delete hands the selected rows, this list's priority and the transmit directory from the
        // configuration to QueueDeletion.
        connect(list, &QueueListView::deletePressed, this, [this, p](const QList<int> &rows) {
            QueueDeletion::deleteSelected(m_engine.queues(), QueueDirectories::transmit(m_engine.config()), p, rows);
        });
        const int row = (p / 5) * 2;
        grid->addWidget(addLabel(MainLabels::sending(p), QueueState::idleText(p)),
                        row, p % 5);
        grid->addWidget(list, row + 1, p % 5);
    }
    return queues;
}

QWidget *frmMain::buildStatus()
{
    auto *status = new QWidget(this);
    auto *grid = new QGridLayout(status);
    auto *sending = new QHBoxLayout;
    for (QLabel *label : {addLabel(QStringLiteral("lblSend"), QStringLiteral("Sending:")),
                          addLabel(MainLabels::ActiveFile), addLabel(QStringLiteral("lblBlock"), QStringLiteral("Block")),
                          addLabel(MainLabels::BlockNumber), addLabel(QStringLiteral("lblOF"), QStringLiteral("Of")),
                          addLabel(MainLabels::BlockTotal)})
        sending->addWidget(label);
    sending->addStretch();
    QLabel *activity = addLabel(MainLabels::Activity);
    activity->setFixedSize(12, 12);
    sending->addWidget(activity);
    grid->addLayout(sending, 0, 0, 1, 3);
    grid->addWidget(addLabel(MainLabels::DataRate), 1, 0);
    grid->addWidget(addLabel(MainLabels::Throughput), 1, 1);
    grid->addWidget(addLabel(MainLabels::CompressionRatio), 1, 2);
    auto *files = new QHBoxLayout;
    files->addWidget(addLabel(QStringLiteral("lblFilesSentDesc"), QStringLiteral("Files Sent:")));
    files->addWidget(addLabel(MainLabels::FilesSent, QStringLiteral("0")));
    files->addStretch();
    grid->addLayout(files, 2, 0);
    // A framed label used as a panel. Its own layout holds the first status label and a clickable
    // one that toggles the engine's diagnostics.
    QLabel *lblFrame = addLabel(QStringLiteral("lblFrame"));
    lblFrame->setFrameShape(QFrame::StyledPanel);
    auto *line = new QHBoxLayout(lblFrame);
    line->addWidget(addLabel(QStringLiteral("lblStatus1")));
    auto *lblStatus2 = new ClickableLabel(this);
    lblStatus2->setObjectName(MainLabels::Diagnostics);
    connect(lblStatus2, &ClickableLabel::pressed, &m_engine, &Engine::toggleDiagnostics);
    line->addWidget(lblStatus2);
    grid->addWidget(lblFrame, 3, 0, 1, 3);
    return status;
}

void frmMain::showSetup()
{
    // The dialog exists only between loadSettingsDialog and unloadDialogs; outside that span,
    // Setup does nothing.
    if (!m_setup)
        return;
    m_setup->show();
    m_setup->raise();
    m_setup->activateWindow();
}

void frmMain::showStatus()
{
    // Only one status window exists at a time: it is created and shown on first use. Because it
    // deletes itself on close, the QPointer then goes null and the next command makes a new one.
    if (!m_status) {
        m_status = new frmStatus(m_engine.queues(), m_engine.statistics(), this);
        m_status->show();
    }
    // An already open window is just brought to the front.
    m_status->raise();
    m_status->activateWindow();
}

void frmMain::exitProgram()
{
    // Exit leaves the whole shutdown, including unloading the settings dialog, to the program.
    m_program.requestShutdown();
}

WindowPlacement frmMain::centre()
{
    return WindowGeometry::centre(this, DesignSize);
}

void frmMain::applyPlacement(const WindowPlacement &placement)
{
    WindowGeometry::apply(this, placement);
}

WindowPlacement frmMain::placement() const
{
    return WindowGeometry::of(this);
}

// Without a screen the window stays unshown: an offscreen window would only fill standard
// error with the platform's complaints each time its labels change its size.
void frmMain::showWindow()
{
    if (RunMode::headless())
        return;
    show();
    repaint();
}

// The schedule tab's example sends the installed fill file through priority 6 of this station.
QString frmMain::scheduleExample() const
{
    // With program directory D this gives "13:00 D/FillFile.txt " followed by priority 6's
    // directory string. FillFile.txt is appended to that string with no separator added.
    const QString fillFile = QStringLiteral("FillFile.txt");
    return QStringLiteral("13:00 ") + m_engine.programDir() + u'/' + fillFile + u' '
        + QueueDirectories::priority(m_engine.config(), 6) + fillFile;
}

void frmMain::loadSettingsDialog()
{
    // The dialog gets two callbacks: one saves the settings and returns the engine's result, and
    // the other reopens the transmit port.
    m_setup = new frmSetup(m_engine.setupForm(), m_engine.keywordLists(), m_engine.schedule().editing(scheduleExample()),
                           m_engine.blockCompression().compressListModel(),
                           {[this] { return m_engine.saveSettings(); }, [this] { m_engine.transmitPort().OpenComPort(); }},
                           this);
    IdentificationCountdown &countdown = m_engine.identificationCountdown();
    // Fills the identification fields now and again on every countdown change. The setup dialog is
    // the connection's context, so updates stop when it is deleted.
    const auto showIdentification = [this, &countdown] {
        m_setup->showIdentification(countdown.minutesText(), countdown.lastIdentificationText());
    };
    showIdentification();
    connect(&countdown, &IdentificationCountdown::changed, m_setup, showIdentification);
    m_setup->showPortMessage(m_engine.transmitPort().portMessage());
    connect(&m_engine.transmitPort(), &TransmitPort::portMessageChanged, m_setup, &frmSetup::showPortMessage);
    connect(m_setup, &frmSetup::mainWindowWanted, this, [this] {
        show();
        raise();
    });
}

void frmMain::unloadDialogs()
{
    // Deleting through the QPointer leaves it null, so a later showSetup or the destructor finds
    // nothing to show or delete.
    delete m_setup.data();
    m_errorWindow.unload();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Accepts the close so the window goes, then asks the program to shut down, the same path Exit
    // takes.
    event->accept();
    m_program.requestShutdown();
}

} // namespace quellmark::kestrova
