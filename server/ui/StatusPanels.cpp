/*
 * Builds the main window's two status frames from tables of Pair rows. panel lays out each row as
 * a caption label in column 0 and a value label in column 1. Each value label takes its LabelBoard
 * key as its object name and starts with the board's current text. The operation frame also places
 * a hidden host master status label across both columns above the rows.
 */
#include "server/ui/StatusPanels.h"

#include "common/LabelBoard.h"
#include "server/clients/ServerLabels.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace quellmark::pellador {

using namespace ServerLabels;

namespace StatusPanels {

namespace {

// One grid row: the caption's object name and text, the value label's name, which is also its
// LabelBoard key, and the value's tooltip.
struct Pair
{
    const char *captionName;
    const char *caption;
    QString valueName;
    const char *tooltip;
};

QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Rows appear in the order given; a heading, when passed, takes row 0 across both columns.
QFrame *panel(const QString &name, const QList<Pair> &pairs, const LabelBoard &board, QWidget *parent,
              QLabel *heading = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    int row = 0;
    if (heading) {
        // The heading is created without a parent, so the frame takes ownership of it here.
        heading->setParent(frame);
        grid->addWidget(heading, row++, 0, 1, 2);
    }
    for (const Pair &pair : pairs) {
        grid->addWidget(namedLabel(QLatin1String(pair.captionName), QLatin1String(pair.caption), frame), row, 0);
        // Naming the value label with its board key lets it be found by that name later.
        QLabel *value = namedLabel(pair.valueName, board.text(pair.valueName), frame);
        value->setToolTip(QLatin1String(pair.tooltip));
        // With column 1 stretching and a 150-pixel minimum, value labels keep room as their text
        // changes.
        value->setMinimumWidth(150);
        grid->addWidget(value, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    return frame;
}

} // namespace

QFrame *current(const LabelBoard &board, QWidget *parent)
{
    return panel(QStringLiteral("fraCurrent"),
                 {
                     {"lblBytesPerSecondDesc", "Data Rate", lblBytesPerSecond, ""},
                     {"lblDataBlocksDesc", "Serving", lblDataBlock, "Data block being sent."},
                     {"lblPendingDesc", "Pending Data", lblPending, "Number of outstanding packets to send."},
                     {"lblClientsConnectedDesc", "Clients", lblClientsConnected,
                      "Number of clients currently connected."},
                     {"lblPercentageDesc", "Data Quality", lblPercentage,
                      "Percentage of packets that are received good."},
                     {"lblStatusDesc", "Status", lblStatus, "Server status."},
                 },
                 board, parent);
}

QFrame *operation(const LabelBoard &board, QWidget *parent)
{
    // Starts hidden and in bold red; it becomes the panel's heading above the rows.
    QLabel *hostMaster = namedLabel(lblHostMasterStatus, board.text(lblHostMasterStatus), nullptr);
    hostMaster->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    hostMaster->hide();
    return panel(QStringLiteral("fraOperation"),
                 {
                     {"lblServerTypeDesc", "Server Type", lblServerType, "Server Type."},
                     {"lblMaxClientsDesc", "Allowed Clients", lblMaxClients, "Maximum number of clients allowed."},
                     {"lblServerPortDesc", "Port", lblServerPort, "Server TCP Port."},
                     {"lblServerAddressDesc", "Server Address", lblServerAddress, "Server IP Address"},
                 },
                 board, parent, hostMaster);
}

} // namespace StatusPanels

} // namespace quellmark::pellador
