/*
 * Builds the status dialog as one vertical column: the host-connect label, two headed lists and a
 * Close button. showSnapshot replaces the label's text and each list's items with the snapshot's
 * contents. The dialog never refreshes itself; it shows whatever snapshot it was last given.
 */
#include "server/ui/frmStatus.h"

#include "server/ui/OwnedWindow.h"
#include "server/core/ServerStatusSnapshot.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellmark::pellador {

frmStatus::frmStatus(QWidget *owner)
    : QDialog(owner)
{
    setUpOwnedWindow(this, QStringLiteral("frmStatus"), QStringLiteral("Server - Status"));

    auto *layout = new QVBoxLayout(this);
    lblHostConnect = new QLabel(this);
    lblHostConnect->setObjectName(QStringLiteral("lblHostConnect"));
    layout->addWidget(lblHostConnect);
    // addList appends to layout(), so it works only after the vertical layout above has been set
    // on the dialog.
    lstServers = addList(QStringLiteral("lstServers"), QStringLiteral("lblServers"), QStringLiteral("Current Server List"));
    lstSatServers = addList(QStringLiteral("lstSatServers"), QStringLiteral("lblSatServers"),
                            QStringLiteral("Current Sat Server List"));

    auto *cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);
    resize(320, 380);
}

QListWidget *frmStatus::addList(const QString &name, const QString &headingName, const QString &heading)
{
    auto *label = new QLabel(heading, this);
    label->setObjectName(headingName);
    auto *list = new QListWidget(this);
    list->setObjectName(name);
    // The heading sits directly above its list and names that list as its buddy.
    label->setBuddy(list);
    layout()->addWidget(label);
    layout()->addWidget(list);
    return list;
}

void frmStatus::showSnapshot(const ServerStatusSnapshot &snapshot)
{
    lblHostConnect->setText(snapshot.lblHostConnect);
    // Each list is cleared first, so a repeated snapshot replaces the earlier items instead of
    // adding to them.
    lstServers->clear();
    lstServers->addItems(snapshot.lstServers);
    lstSatServers->clear();
    lstSatServers->addItems(snapshot.lstSatServers);
}

} // namespace quellmark::pellador
