#pragma once

#include <QObject>
#include <QSystemTrayIcon>

// The server's entry in the notification area, which stands in for the main window while
// it is minimised.
class ServerTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit ServerTrayIcon(QObject *parent = nullptr);

    void add() { m_icon.show(); }
    void remove() { m_icon.hide(); }
    bool isAdded() const { return m_icon.isVisible(); }
    QString tip() const { return m_icon.toolTip(); }
    // Whether minimising may hide the window: only where a tray can bring it back.
    static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

signals:
    void openRequested();

private:
    QSystemTrayIcon m_icon;
};
