#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace quellmark::pellador {

// The server's entry in the notification area, which stands in for the main window while
// it is minimised. A double-click opens the window; the right button shows mnuPopUp, whose
// default (bold) item opens the window and whose "&Close" ends the server.
class ServerTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit ServerTrayIcon(QObject *parent = nullptr);

    void add() { m_icon.show(); }
    void remove() { m_icon.hide(); }
    bool isAdded() const { return m_icon.isVisible(); }
    QString tip() const { return m_icon.toolTip(); }
    QMenu &popUp() { return mnuPopUp; }
    // Whether minimising may hide the window: only where a tray can bring it back.
    static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

signals:
    void openRequested();
    void closeRequested();

private:
    QMenu mnuPopUp; // outlives the icon that shows it
    QSystemTrayIcon m_icon;
};

} // namespace quellmark::pellador
