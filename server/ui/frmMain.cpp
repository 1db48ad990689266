#include "frmMain.h"

#include "BringToFront.h"
#include "ErrorWindow.h"
#include "RunMode.h"
#include "frmError.h"
#include "LabelMirror.h"
#include "PelladorServer.h"
#include "ProgramIcon.h"
#include "RegistryStore.h"
#include "RunTimeError.h"
#include "ServerLabels.h"
#include "ServerReports.h"
#include "StartupMessages.h"
#include "StatusPanels.h"
#include "ServerSettingNames.h"
#include "WindowGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

frmMain::frmMain(PelladorServer &server, ErrorWindow &errorWindow, QWidget *parent)
    : QMainWindow(parent)
    , m_server(server)
    , m_errorWindow(errorWindow)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ByteBlaster Server - by Quellmark"));
    setWindowIcon(programIcon());

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(StatusPanels::current(server.labels(), central));
    layout->addWidget(StatusPanels::operation(server.labels(), central));

    auto *lstClients = new QListView(central);
    lstClients->setObjectName(QStringLiteral("lstClients"));
    lstClients->setModel(&server.clients().clientList());
    lstClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lstClients, 1);
    auto addHiddenList = [&](const QString &name, QAbstractItemModel *model) {
        auto *list = new QListView(central);
        list->setObjectName(name);
        list->setModel(model);
        list->hide();
        layout->addWidget(list);
    };
    addHiddenList(QStringLiteral("NewServerList"), &server.lists().NewServerList);
    addHiddenList(QStringLiteral("SatServerList"), &server.lists().SatServerList);
    setCentralWidget(central);

    mirrorLabels(server.labels(), this);
    m_hostMasterStatus = findChild<QLabel *>(ServerLabels::lblHostMasterStatus);
    connect(&server, &PelladorServer::hostMasterWarningVisibleChanged, m_hostMasterStatus, &QLabel::setVisible);
    if (QLabel *pending = findChild<QLabel *>(ServerLabels::lblPending))
        pending->installEventFilter(this);

    buildMenus();
    connect(&server, &PelladorServer::shutdownGranted, this, &frmMain::unloadAndQuit);
    connect(&m_tray, &ServerTrayIcon::openRequested, this, [this] { BringToFront(this); });
    resize(560, 520);
}

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuResetPending = mnuFile->addAction(QStringLiteral("&Reset Pending"), this, &frmMain::resetPendingLook);
    mnuResetPending->setObjectName(QStringLiteral("mnuResetPending"));
    mnuResetPending->setVisible(m_server.loop().resetPendingVisible());
    connect(&m_server.loop(), &ServingLoop::resetPendingVisibleChanged, mnuResetPending, &QAction::setVisible);
    mnuFile->addSeparator();
    QAction *mnuExit = mnuFile->addAction(QStringLiteral("E&xit"), this, &frmMain::requestShutdown);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
}

bool frmMain::load()
{
    m_server.readSettings();
    placeWindow();
    m_server.logStarted();
    m_tray.add();
    showAsPlaced();
    if (!m_server.checkFeedingPrograms()) {
        endAtOnce();
        return false;
    }
    if (m_shutdownRequested) {
        unload();
        return false;
    }
    m_server.prepareServing();
    m_server.startTimers();
    m_loaded = true;
    QTimer::singleShot(0, this, &frmMain::promptForLocation);
    return true;
}

void frmMain::placeWindow()
{
    try {
        RegistryStore store;
        store.selectRoot();
        WindowGeometry::apply(this, WindowPlacement::read(store, ServerKeys::Screen, WindowGeometry::centre(this, size())));
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("FormLoad"));
    }
}

// A window that starts minimised stays in the tray, where there is one.
void frmMain::showAsPlaced()
{
    if (isMinimized() && ServerTrayIcon::available())
        return;
    show();
}

void frmMain::requestShutdown()
{
    m_shutdownRequested = true;
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        // Whoever opened the box sees the request once it returns.
        dialog->reject();
        return;
    }
    if (m_loaded)
        m_server.requestShutdown();
}

void frmMain::promptForLocation()
{
    if (m_prompting || m_unloaded || !m_server.settings().Location.isEmpty())
        return;
    if (RunMode::headless()) {
        StartupMessages::locationMissing();
        endAtOnce(1);
        return;
    }
    m_prompting = true;
    const auto answer = StartupMessages::askLocation(m_server.settings().Location);
    m_prompting = false;
    if (m_shutdownRequested)
        m_server.requestShutdown();
    else if (answer == StartupMessages::LocationAnswer::EndProgram)
        endAtOnce();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        QTimer::singleShot(0, this, &frmMain::promptForLocation);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && ServerTrayIcon::available())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    event->ignore();
    requestShutdown();
}

// A click on the pending count switches its view of the tick seconds on and off.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        m_server.loop().togglePendingDebug();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resetPendingLook()
{
    m_server.labels().setForeground(ServerLabels::lblPending, palette().color(QPalette::ButtonText));
    m_server.labels().setBackground(ServerLabels::lblPending, palette().color(QPalette::Window));
    m_server.loop().setResetPendingVisible(false);
}

// The shutdown sequence, once.
void frmMain::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_server.stopServing();
    m_errorWindow.unload();
    m_server.logStopped();
    m_tray.remove();
    try {
        RegistryStore store;
        store.selectRoot();
        m_server.writeSettings(store);
        WindowGeometry::of(this).write(store, ServerKeys::Screen);
    } catch (const RunTimeError &error) {
        reportServerError(error, QStringLiteral("FormUnload"));
    }
}

void frmMain::unloadAndQuit()
{
    unload();
    QCoreApplication::quit();
}

// Ends the program without the shutdown sequence: nothing is stored.
void frmMain::endAtOnce(int exitStatus)
{
    m_unloaded = true;
    m_tray.remove();
    QCoreApplication::exit(exitStatus);
}
