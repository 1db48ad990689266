/*
 * Builds and runs the transmit engine. The constructor creates each part in dependency order,
 * handing it references to the settings, labels and parts built before it. It connects Timer1 to
 * tick, which runs one MainTick step and then saves the queue journal if it changed. start reads
 * stored values, creates the data directories, shows the window and loads the settings dialog. It
 * defers finishStart, which restores the queues and starts ingest, purging, the feed and status
 * listening, until the transmitter has keyed up. Start-up failures are caught by runStartSteps, so
 * the program runs on, and stop unwinds in an order that saves the queues before the port closes.
 * The settings dialog's save, export and import actions also live here.
 */
#include "engine/core/Engine.h"

#include "engine/core/ActivityIndicator.h"
#include "engine/queues/BlockCompression.h"
#include "common/Clock.h"
#include "engine/queues/CrashLeftovers.h"
#include "engine/config/keywords/DefaultKeywordLists.h"
#include "engine/schedule/EngineDuties.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/EngineWindow.h"
#include "common/wire/FeedSender.h"
#include "engine/queues/FileCompression.h"
#include "engine/core/MainTick.h"
#include "engine/output/SerialComPort.h"
#include "engine/output/Transmitter.h"
#include "engine/output/TransmitPort.h"
#include "engine/output/TransmitTimeLimit.h"
#include "common/ErrorReport.h"
#include "engine/core/FolderPurger.h"
#include "engine/queues/IngestDirectory.h"
#include "engine/schedule/IdentificationCountdown.h"
#include "engine/schedule/IngestLauncher.h"
#include "engine/queues/IngestScan.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/output/MakePacket.h"
#include "engine/queues/PrioritySending.h"
#include "engine/queues/QueuePromotion.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/QueueJournal.h"
#include "engine/queues/QueueState.h"
#include "engine/schedule/Schedule.h"
#include "common/status/StatusListener.h"
#include "common/RegistryKeys.h"
#include "engine/schedule/StationIdentification.h"
#include "engine/schedule/TickDuties.h"
#include "engine/queues/TransmitStatistics.h"
#include "common/OperatorMessages.h"
#include "common/ProgramVersion.h"
#include "engine/config/RegistryExport.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QDir>
#include <QFile>

namespace quellmark::kestrova {

using OperatorMessages::Icon;

namespace {

// 125 ms gives eight ticks a second.
constexpr int TickIntervalMs = 125;

// An existing directory is left alone. mkdir makes only the last path component, so a parent must
// be made first, which is why createDataDirectories makes the data root before the queue
// directories.
void createDirectory(const QString &path)
{
    if (QDir(path).exists())
        return;
    if (!QDir().mkdir(path))
        throw RunTimeError(SystemErrors::PathNotFound, QStringLiteral("Cannot create directory ") + path);
}

// The store with the engine's state file, which keeps the window's placement while the
// store cannot be written.
RegistryStore storeWithState(const ProgramFiles &files)
{
    // Used at start and stop, where the window placement is read and written.
    return RegistryStore({files.state(), WindowPlacement::storedValues(StoreKeys::Screen)});
}

} // namespace

// The log's size and daily-rotation limits are read from m_config at each call, so they follow
// settings changed later. Parts are built in this order because each one takes references to parts
// built before it.
Engine::Engine(const QString &programDir, ErrorDisplay *errorDisplay, std::unique_ptr<ComPort> port,
               std::unique_ptr<TickDuties> duties, IngestLauncher::RunningCheck isIngestRunning, QObject *parent)
    : QObject(parent)
    , m_settings(programDir)
    , m_log({files().log(), files().rotatedLog(),
             [this] { return m_config.LogSize; }, [this] { return m_config.LogDaily; },
             errorDisplay, nullptr})
{
    // The log and error reporting are installed first, so anything that fails further down can
    // already be logged and shown.
    ActivityLog::install(&m_log);
    installErrorReporting({title(), [this] { return m_form.showErrors(); }, errorDisplay,
                           QString::fromLatin1(ProgramVersion::SupportMail)});
    // A port or duties object passed in replaces the default one.
    m_comPort = port ? std::move(port) : std::make_unique<SerialComPort>();
    m_transmitter = std::make_unique<Transmitter>(*m_comPort);
    m_transmitPort = std::make_unique<TransmitPort>(*m_transmitter, m_settings, m_labels,
                                                    [this](bool enabled) { switchMainTimer(enabled); });
    m_feed = std::make_unique<FeedSender>();
    m_lists = std::make_unique<KeywordLists>(programDir);
    m_queues = std::make_unique<QueueState>(m_labels);
    m_journal = std::make_unique<QueueJournal>(m_config, *m_queues);
    m_statistics = std::make_unique<TransmitStatistics>(m_config, m_labels);
    m_activity = std::make_unique<ActivityIndicator>(m_labels);
    m_schedule = std::make_unique<Schedule>(programDir);
    m_timeLimit = std::make_unique<TransmitTimeLimit>(
        m_config, *m_transmitter, [this](LineBreak lineBreak) { m_queues->setLineBreak(lineBreak); });
    m_countdown = std::make_unique<IdentificationCountdown>(m_settings);
    m_identification = std::make_unique<StationIdentification>(
        m_config, *m_countdown, *m_queues, *m_transmitter, [this](bool enabled) { switchMainTimer(enabled); });
    m_blockCompression = std::make_unique<BlockCompression>(m_config, *m_queues, *m_statistics);
    m_fileCompression = std::make_unique<FileCompression>(m_config, *m_statistics);
    m_duties = duties ? std::move(duties)
                      : std::make_unique<EngineDuties>(*m_schedule, *m_identification, *m_blockCompression);
    m_intake = std::make_unique<IngestScan>(m_config, *m_lists);
    m_promotion = std::make_unique<QueuePromotion>(m_config, *m_queues, *m_fileCompression);
    // Packets are built from the current m_config at each call. The sender sees how many bytes
    // still wait in the port's output buffer.
    m_sending = std::make_unique<PrioritySending>(
        m_config, *m_queues, *m_statistics,
        [this](PacketBlock &block) { return MakePacket(block, m_config); },
        [this] { return m_comPort->outBufferCount(); });
    m_tick = std::make_unique<MainTick>(MainTick::Parts{m_config, m_labels, *m_transmitPort, *m_timeLimit, *m_feed, *m_intake,
                                                        *m_promotion, *m_sending, *m_statistics, *m_activity,
                                                        *m_duties, *m_countdown});
    m_launcher = std::make_unique<IngestLauncher>(programDir, SiblingWindows::forThisDisplay(), std::move(isIngestRunning));
    m_status = std::make_unique<EngineStatus>(*this);
    m_statusListener = std::make_unique<StatusListener>(*m_status);
    // The timer is only set up here; start decides when it runs.
    Timer1.setInterval(TickIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &Engine::tick);
}

// Error reporting and the log are uninstalled before the members holding them go away, so nothing
// can reach m_log after it is destroyed.
Engine::~Engine()
{
    installErrorReporting({});
    ActivityLog::install(nullptr);
}

// Returns false only when a step failed and there is no window. With a window the engine always
// goes on, even after a failure.
bool Engine::start(EngineWindow *window)
{
    const bool loaded = runStartSteps([&] {
        {
            // The store lives only for this inner block.
            RegistryStore store = storeWithState(files());
            store.selectRoot();
            m_settings.readStartupValues(store);
            m_statusSettings = StatusSettings::read(store, RegistryKeys::KestrovaSettings);
            createDataDirectories();
            if (window)
                window->applyPlacement(WindowPlacement::read(store, StoreKeys::Screen, window->centre()));
        }
        WriteLog(title(), programStartedText());
        IngestDirectory::createIfMissing(m_config.ingestDirectory());
        DefaultKeywordLists::writeWhereNone(*m_lists);
        if (window)
            window->showWindow();
        loadSettingsDialog(window);
    });
    // Without a window nobody can mend what failed: the engine does not run.
    if (!loaded && !window)
        return false;
    // If the failure came before the dialog was loaded, the dialog load is retried alone and its
    // failure is only logged. If the dialog flag was already set, no retry is made.
    if (!loaded && !m_dialogLoaded) {
        // Whatever failed, the operator gets the window and a settings dialog to mend it with;
        // the failure has been told once already.
        window->showWindow();
        runStartSteps([&] { loadSettingsDialog(window); }, StartFailure::LogOnly);
    }
    // The rest of the start-up follows the key-up delay, as it follows the port's opening;
    // the port starts the main timer itself when the delay ends.
    if (loaded && m_transmitPort->isKeyingUp()) {
        connect(m_transmitPort.get(), &TransmitPort::keyedUp, this, [this] { runStartSteps([this] { finishStart(); }); },
                Qt::SingleShotConnection);
        return true;
    }
    // If start-up failed, finishStart is skipped but the timer still starts, so the window stays
    // live.
    if (loaded)
        runStartSteps([this] { finishStart(); });
    Timer1.start();
    return true;
}

void Engine::finishStart()
{
    m_launcher->startIngestProgram(m_config.Engine);
    m_statistics->showStartUp();
    m_activity->showRed();
    CrashLeftovers::remove(m_config);
    m_journal->restore();
    m_statistics->countResumed(*m_queues);
    m_tick->startUp(Clock::current().now());
    startPurger();
    m_feed->activate(m_config.UdpAddress, m_config.UdpPort);
    m_statusListener->start(m_statusSettings);
}

// A failure ends the start-up steps; it is logged and shown, and the program runs on.
bool Engine::runStartSteps(const std::function<void()> &steps, StartFailure failure)
{
    try {
        steps();
        return true;
    } catch (const RunTimeError &error) {
        const QString message = errorSummary(error.number, error.description, error.reference,
                                             error.source.isEmpty() ? title() : error.source);
        WriteLog(QStringLiteral("FormLoad"), message);
        if (failure == StartFailure::Shown)
            OperatorMessages::show(title(), QStringLiteral("FormLoad: ") + message, Icon::Critical);
        return false;
    }
}

// Enabling does not restart the timer while an identification is being sent.
void Engine::switchMainTimer(bool enabled)
{
    if (!enabled)
        Timer1.stop();
    else if (!m_identification->isSending())
        Timer1.start();
}

// Nothing is sent without a call sign or an open port. During a transmit pause, the identification
// is left to the tick to send after the pause; otherwise it goes now and the countdown restarts.
void Engine::sendMorseIdentification()
{
    if (m_config.CWIDText.isEmpty() || !m_transmitPort->ComPortOpen())
        return;
    if (m_timeLimit->isPausing()) {
        m_tick->identifyAfterPause();
        return;
    }
    m_identification->sendIdentification();
    m_countdown->restart();
}

void Engine::tick()
{
    // The journal is written after the tick, so it holds the state the tick just left.
    m_tick->run();
    m_journal->saveIfChanged();
}

quint16 Engine::statusPort() const
{
    return m_statusListener->port();
}

bool Engine::isPausing() const
{
    return m_timeLimit->isPausing();
}

void Engine::toggleDiagnostics()
{
    m_tick->toggleDiagnostics();
}

void Engine::createDataDirectories()
{
    createDirectory(m_config.dataRoot());
    for (const QString &directory : QueueDirectories::all(m_config))
        createDirectory(directory);
}

// The flag is set before the loads that follow, so a failure in them does not make start load the
// dialog a second time. Opening the port here decides whether start must wait for key-up.
void Engine::loadSettingsDialog(EngineWindow *window)
{
    if (window)
        window->loadSettingsDialog();
    m_dialogLoaded = true;
    m_lists->load();
    m_schedule->load();
    RegistryStore store;
    store.selectRoot();
    m_form.loadFields(store);
    m_blockCompression->refreshCompressList();
    m_transmitPort->OpenComPort();
    m_form.takeShowErrors();
}

// One purger takes both folders, each with the same age limit. A PurgeTime of 48, for example,
// gives 48.0 hours.
void Engine::startPurger()
{
    m_purger = std::make_unique<FolderPurger>();
    const float hours = float(m_config.PurgeTime);
    for (const QString &folder : {QueueDirectories::transmit(m_config), QueueDirectories::sent(m_config)}) {
        m_purger->setFolder(folder);
        m_purger->setAgeLimit(hours);
        m_purger->takeFolder();
    }
    m_purger->start();
}

void Engine::stop(EngineWindow *window)
{
    // The identification is abandoned and the timer stopped first, so no tick or Morse runs during
    // shutdown.
    m_identification->abandon();
    Timer1.stop();
    m_statusListener->stop();
    // What the queues built goes out before the transmitter is unkeyed, so the files in
    // progress can go on at their next blocks after the restart.
    m_journal->saveAtStop(m_comPort->finishSending());
    m_transmitPort->closePort();
    // A failure to send end-of-feed is only logged, and the feed is deactivated either way.
    if (m_feed->isActive() && m_config.PacketHost) {
        try {
            m_feed->sendEndOfFeed();
        } catch (const RunTimeError &error) {
            WriteLog(title(), errorSummary(error.number, error.description, error.reference, title()));
        }
        m_feed->deactivate();
    }
    m_purger.reset();
    if (window)
        window->unloadDialogs();
    m_launcher->showIngestPrograms();
    WriteLog(title(), QStringLiteral("Program Stopped"));
    try {
        RegistryStore store = storeWithState(files());
        store.selectRoot();
        if (window)
            window->placement().write(store, StoreKeys::Screen);
    } catch (const RunTimeError &error) {
        // Too late for the error window: the log keeps the reason the position was not kept.
        WriteLog(title(), errorSummary(error.number, error.description, error.reference, title()));
    }
}

// Returning false when the edits are refused keeps the dialog open. Once accepted, the settings
// stay in use even if writing them is refused or fails, and the dialog closes.
bool Engine::saveSettings()
{
    if (!m_form.acceptEdits())
        return false;
    // The keyword lists are saved before, and apart from, the store, so a store that cannot be
    // written does not stop them.
    m_lists->save();
    try {
        RegistryStore store;
        store.selectRoot();
        if (const QString refusal = store.writeRefusal(); !refusal.isEmpty())
            OperatorMessages::show(caption(), QStringLiteral("Your settings are in use until the program stops, but they "
                                                             "could not be saved. ") + refusal, Icon::Warning);
        else
            m_form.writeStoredValues(store);
    } catch (const RunTimeError &error) {
        // A store failure is reported under the dialog's name, yet the save still counts as done.
        ReportError(error, QStringLiteral("frmSetup"), QStringLiteral("SaveSettings"));
    }
    return true;
}

// The success message is shown only when the export threw nothing.
void Engine::exportSettings()
{
    try {
        RegistryExport::exportFolder(StoreKeys::FamilyFolder, exportFilePath());
    } catch (const RunTimeError &error) {
        OperatorMessages::show(caption(), QStringLiteral("Your Quellmark registry entries could not be saved: ")
                                              + error.description, Icon::Warning);
        return;
    }
    OperatorMessages::show(caption(), QStringLiteral("Your Quellmark registry entries have been saved."),
                           Icon::Information);
}

void Engine::importSettings()
{
    // Anything but Yes leaves the settings untouched.
    if (OperatorMessages::show(caption(), QStringLiteral("Do you really want to import the backup registry entries?"),
                               Icon::Question, OperatorMessages::Buttons::YesNo)
        != OperatorMessages::Answer::Yes)
        return;
    // The backup file is checked first, so a missing file gets its own message rather than an
    // import error.
    if (!QFile::exists(exportFilePath())) {
        OperatorMessages::show(caption(), QStringLiteral("The Quellmark registry file could not be found."),
                               Icon::Warning);
        return;
    }
    try {
        RegistryExport::importFolder(StoreKeys::FamilyFolder, exportFilePath());
    } catch (const RunTimeError &error) {
        OperatorMessages::show(caption(), QStringLiteral("Your backup registry file could not be imported: ")
                                              + error.description, Icon::Warning);
        return;
    }
    OperatorMessages::show(caption(), QStringLiteral("Your backup registry file was successfully imported."),
                           Icon::Information);
}

} // namespace quellmark::kestrova
