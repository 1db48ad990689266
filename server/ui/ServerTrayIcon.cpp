/*
 * Builds the tray icon and its pop-up menu. The icon's double-click and the menu's open item both
 * emit openRequested, and the close item emits closeRequested. Acting on these signals is left to
 * whoever connects to them.
 */
#include "server/ui/ServerTrayIcon.h"

#include "common/ui/ProgramIcon.h"

namespace quellmark::pellador {

ServerTrayIcon::ServerTrayIcon(QObject *parent)
    : QObject(parent)
    , mnuPopUp(QStringLiteral("PopUp"))
{
    m_icon.setIcon(programIcon());
    m_icon.setToolTip(QStringLiteral("Quellmark ByteBlaster Server"));
    // Only a double-click opens the window; other activation reasons are ignored.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit openRequested();
    });

    // The menu and its items carry object names so they can be found by name.
    mnuPopUp.setObjectName(QStringLiteral("mnuPopUp"));
    QAction *mnuPUOpen = mnuPopUp.addAction(QStringLiteral("&Open Pellador"), this, &ServerTrayIcon::openRequested);
    mnuPUOpen->setObjectName(QStringLiteral("mnuPUOpen"));
    mnuPopUp.setDefaultAction(mnuPUOpen);
    mnuPopUp.addSeparator()->setObjectName(QStringLiteral("mnubar3"));
    QAction *mnuPUClose = mnuPopUp.addAction(QStringLiteral("&Close"), this, &ServerTrayIcon::closeRequested);
    mnuPUClose->setObjectName(QStringLiteral("mnuPUClose"));
    // The notification area shows it on the right button, wherever the desktop draws it.
    m_icon.setContextMenu(&mnuPopUp);
}

} // namespace quellmark::pellador
