#include "ServerTrayIcon.h"

#include "ProgramIcon.h"

ServerTrayIcon::ServerTrayIcon(QObject *parent)
    : QObject(parent)
{
    m_icon.setIcon(programIcon());
    m_icon.setToolTip(QStringLiteral("Quellmark ByteBlaster Server"));
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit openRequested();
    });
}
