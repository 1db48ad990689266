#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

namespace quellmark::pellador {

struct ServerStatusSnapshot;

// "Server - Status": the host-master link and the two server lists as they were when the
// window was opened. Opening it again shows a fresh snapshot in the same window.
class frmStatus : public QDialog
{
    Q_OBJECT

public:
    explicit frmStatus(QWidget *owner);

    void showSnapshot(const ServerStatusSnapshot &snapshot);

private:
    QListWidget *addList(const QString &name, const QString &headingName, const QString &heading);

    QLabel *lblHostConnect;
    QListWidget *lstServers;
    QListWidget *lstSatServers;
};

} // namespace quellmark::pellador
