/*
 * Builds the server's main window: two status panels, a client list bound to the server's client
 * model, and two hidden list views bound to the server's server-list models. The window mirrors
 * the server's labels into its own widgets, then looks up three of them by name and filters their
 * mouse releases. Menus open the setup, status and about dialogs (each kept once in a QPointer),
 * open the log, and route Exit to the program's shutdown. The ServerWindow hooks let the program
 * place, show and tray the window and close a waiting modal dialog during start-up and shutdown.
 * The constructor attaches the window to the program and the destructor detaches it.
 */
#include "server/ui/frmMain.h"

#include "server/ui/BringToFront.h"
#include "common/ui/ErrorWindow.h"
#include "common/ui/frmError.h"
#include "common/ui/LabelMirror.h"
#include "server/core/PelladorProgram.h"
#include "common/ui/ProgramIcon.h"
#include "server/clients/ServerLabels.h"
#include "server/ui/StatusPanels.h"
#include "server/core/ServerSetupForm.h"
#include "server/core/ServerStatusSnapshot.h"
#include "common/ui/WindowGeometry.h"
#include "server/ui/frmAbout.h"
#include "server/ui/frmSetup.h"
#include "server/ui/frmStatus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

namespace quellmark::pellador {

namespace {

// Brings up the one window of its kind, creating it when it is not open.
template<typename Window, typename Create>
Window *openOnce(QPointer<Window> &window, Create create)
{
    // While the QPointer still holds a window, that same window is shown and raised again. Once
    // the window is destroyed, the pointer reads null and a new one is created.
    if (!window)
        window = create();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

frmMain::frmMain(PelladorProgram &program, ErrorWindow &errorWindow, QWidget *parent)
    : QMainWindow(parent)
    , m_program(program)
    , m_server(program.server())
    , m_errorWindow(errorWindow)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ByteBlaster Server - by Quellmark"));
    setWindowIcon(programIcon());

    // The two frames side by side on top, so that the compact height shows them whole.
    auto *central = new QWidget(this);
    auto *layout = new QGridLayout(central);
    layout->addWidget(StatusPanels::current(m_server.labels(), central), 0, 0);
    // The operation panel is top-aligned in its cell, so it does not stretch to the height of the
    // current panel beside it.
    layout->addWidget(StatusPanels::operation(m_server.labels(), central), 0, 1, Qt::AlignTop);

    auto *lstClients = new QListView(central);
    lstClients->setObjectName(QStringLiteral("lstClients"));
    lstClients->setModel(&m_server.clients().clientList());
    lstClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An Ignored vertical policy lets the window shrink below the list's own size hint, which the
    // compact height depends on. The row stretch then gives all spare height to this row.
    lstClients->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    layout->addWidget(lstClients, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    // These lists are hidden at once and take no room in row 2. They only bind the server's two
    // list models to widgets with those object names.
    auto addHiddenList = [&](const QString &name, QAbstractItemModel *model) {
        auto *list = new QListView(central);
        list->setObjectName(name);
        list->setModel(model);
        list->hide();
        layout->addWidget(list, 2, 0);
    };
    addHiddenList(QStringLiteral("NewServerList"), &m_server.lists().NewServerList);
    addHiddenList(QStringLiteral("SatServerList"), &m_server.lists().SatServerList);
    setCentralWidget(central);

    // The findChild lookups below expect the mirrored labels to exist under these names. The
    // filter loop dereferences each pointer without a check.
    mirrorLabels(m_server.labels(), this);
    m_hostMasterStatus = findChild<QLabel *>(ServerLabels::lblHostMasterStatus);
    connect(&m_server, &PelladorServer::hostMasterWarningVisibleChanged, m_hostMasterStatus, &QLabel::setVisible);
    m_pending = findChild<QLabel *>(ServerLabels::lblPending);
    m_status = findChild<QLabel *>(ServerLabels::lblStatus);
    m_percentage = findChild<QLabel *>(ServerLabels::lblPercentage);
    // Mouse releases on these three labels go through eventFilter to labelReleased.
    for (QLabel *label : {m_pending, m_status, m_percentage})
        label->installEventFilter(this);

    buildMenus();
    connect(&m_tray, &ServerTrayIcon::openRequested, this, [this] { BringToFront(this); });
    connect(&m_tray, &ServerTrayIcon::closeRequested, &program, &PelladorProgram::requestShutdown);
    resize(640, FullHeight);
    // The window attaches itself only after it is fully built. The destructor passes nullptr so
    // that the program is not left holding this window.
    program.attachWindow(this);
}

frmMain::~frmMain()
{
    m_program.attachWindow(nullptr);
}

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(QStringLiteral("&Setup"), this, &frmMain::showSetup)->setObjectName(QStringLiteral("mnuSetup"));
    mnuResetPending = mnuFile->addAction(QStringLiteral("&Reset Pending"), this, &frmMain::resetPendingLook);
    mnuResetPending->setObjectName(QStringLiteral("mnuResetPending"));
    // The entry starts from the loop's current flag and then follows each change the loop signals.
    mnuResetPending->setVisible(m_server.loop().resetPendingVisible());
    connect(&m_server.loop(), &ServingLoop::resetPendingVisibleChanged, mnuResetPending, &QAction::setVisible);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnubar2"));
    mnuFile->addAction(QStringLiteral("&View Logfile"), this, &frmMain::viewLog)
        ->setObjectName(QStringLiteral("mnuViewLog"));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuBar1"));
    // Exit goes straight to the program's shutdown request instead of closing the window.
    QAction *mnuExit = mnuFile->addAction(QStringLiteral("E&xit"), &m_program, &PelladorProgram::requestShutdown);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    buildHelpMenu();
}

// The shell opens the web page and the mail; what it meets there is not the server's concern.
void frmMain::buildHelpMenu()
{
    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(QStringLiteral("&About..."), this, &frmMain::showAbout)
        ->setObjectName(QStringLiteral("mnuAbout"));
    mnuHelp->addAction(QStringLiteral("&Server Status"), this, &frmMain::showStatus)
        ->setObjectName(QStringLiteral("mnuStatus"));
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("mnubar0"));
    mnuHelp->addAction(QStringLiteral("&Halvane on the Web"), this, [this] {
        QDesktopServices::openUrl(QUrl(m_server.settings().WebPage));
    })->setObjectName(QStringLiteral("mnuHelpWeb"));
    mnuHelp->addAction(QStringLiteral("&E-Mail Program Support"), this, [this] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + m_server.settings().SupportMail));
    })->setObjectName(QStringLiteral("mnuEmail"));
}

void frmMain::showSetup()
{
    // The form gets the live settings and labels, plus a callback that asks the server to move its
    // client port.
    openOnce(m_setup, [this] {
        return new frmSetup(
            ServerSetupForm(m_server.settings(), m_server.labels(), [this] { m_server.moveClientPort(); }), this);
    });
}

void frmMain::showStatus()
{
    // A new snapshot is taken on each choice of the menu, even when the window is already open, so
    // reopening refreshes its contents.
    openOnce(m_statusWindow, [this] { return new frmStatus(this); })
        ->showSnapshot(ServerStatusSnapshot::take(m_server.link(), m_server.lists()));
}

void frmMain::showAbout()
{
    openOnce(m_about, [this] { return new frmAbout(this); });
}

// The desktop's viewer for text files shows the activity log.
void frmMain::viewLog()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(PelladorServer::logPath()));
}

WindowPlacement frmMain::centre()
{
    // The window is centred at its current size.
    return WindowGeometry::centre(this, size());
}

void frmMain::applyPlacement(const WindowPlacement &placement)
{
    WindowGeometry::apply(this, placement);
}

WindowPlacement frmMain::placement() const
{
    return WindowGeometry::of(this);
}

// A window that starts minimised stays in the tray, where there is one.
void frmMain::showWindow()
{
    // The tray icon is added in every case. When the window is minimised and a tray is available,
    // show is skipped and the window is reached only through the tray.
    m_tray.add();
    if (isMinimized() && ServerTrayIcon::available())
        return;
    show();
}

bool frmMain::closeWaitingDialog()
{
    // Only the application's active modal widget is considered, and only when it is a QDialog.
    // reject makes its exec return Rejected. The result tells the caller whether a dialog was
    // closed.
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog)
        return false;
    dialog->reject();
    return true;
}

void frmMain::unloadDialogs()
{
    m_errorWindow.unload();
}

void frmMain::removeTrayIcon()
{
    m_tray.remove();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // On each activation while the program is running, the location prompt is queued with a zero
    // timer. It therefore runs after this event has been handled, not inside changeEvent.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_program.isRunning())
        QTimer::singleShot(0, &m_program, &PelladorProgram::promptForLocation);
    // When a tray is available, minimising hides the window. The hide is deferred so that the
    // state change finishes first.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && ServerTrayIcon::available())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A close is accepted only after the program reports that it has stopped. Until then, each
    // close becomes a shutdown request and the window stays.
    if (m_program.isStopped()) {
        event->accept();
        return;
    }
    event->ignore();
    m_program.requestShutdown();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only observes the event; it still returns the base result, so the labels receive
    // every event as before.
    if (event->type() == QEvent::MouseButtonRelease)
        labelReleased(watched, *static_cast<QMouseEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

// A click on the pending count switches its view of the tick seconds on and off. With
// Ctrl and Alt held (and no Shift), the right button on the status asks the host master
// to show this server's activity, and on the data quality switches the window's height.
void frmMain::labelReleased(QObject *label, const QMouseEvent &event)
{
    // A left click on the pending label is handled before the modifier test, so any held keys are
    // accepted.
    if (label == m_pending && event.button() == Qt::LeftButton) {
        m_server.loop().togglePendingDebug();
        return;
    }
    // Only Shift, Ctrl and Alt are kept, so other modifier flags do not matter. Ctrl+Alt+Shift
    // fails, because the result must equal exactly Ctrl|Alt.
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event.button() != Qt::RightButton || held != (Qt::ControlModifier | Qt::AltModifier))
        return;
    if (label == m_status)
        m_server.hostMaster().showActivity();
    else if (label == m_percentage)
        switchHeight();
}

int frmMain::compactHeight() const
{
    constexpr int ClientRows = 3;
    const auto *clients = findChild<QListView *>(QStringLiteral("lstClients"));
    // The first row's size hint is used when the list has rows; with no rows, the font height is
    // used instead.
    const int row = clients->model()->rowCount() > 0 ? clients->sizeHintForRow(0) : clients->fontMetrics().height();
    const int listHeight = ClientRows * row + 2 * clients->frameWidth();
    // The list's part of the window is swapped for room for three rows. For example, a window of
    // 346 with a list of 200, rows of 16 and a frame of 1 gives a list height of 3*16+2=50, so the
    // compact height is 346-200+50=196.
    return height() - clients->height() + listHeight;
}

void frmMain::switchHeight()
{
    const int compact = compactHeight();
    // Any height other than the compact one, such as a restored 410, goes to compact first. Only a
    // window already at the compact height returns to FullHeight.
    resize(width(), height() != compact ? compact : FullHeight);
}

void frmMain::resetPendingLook()
{
    // The pending label goes back to the window palette's colours, and then the menu entry is
    // hidden until the loop shows it again.
    m_server.labels().setForeground(ServerLabels::lblPending, palette().color(QPalette::ButtonText));
    m_server.labels().setBackground(ServerLabels::lblPending, palette().color(QPalette::Window));
    m_server.loop().setResetPendingVisible(false);
}

} // namespace quellmark::pellador
