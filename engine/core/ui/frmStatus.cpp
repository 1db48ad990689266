/*
 * Builds the status dialog as a grid with a header row and one row per priority. It then fills the
 * pending and maximum-waiting labels and refreshes them through a repeating Clock callback. Queues
 * are shown numbered from 1, so priority i sits on grid row i + 1 with caption i + 1.
 */
#include "engine/core/ui/frmStatus.h"

#include "common/Clock.h"
#include "engine/queues/QueueState.h"
#include "engine/queues/QueueStatus.h"
#include "engine/queues/TransmitStatistics.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellmark::kestrova {

frmStatus::frmStatus(const QueueState &queues, const TransmitStatistics &statistics, QWidget *owner)
    : QDialog(owner)
    , m_queues(queues)
    , m_statistics(statistics)
{
    setObjectName(QStringLiteral("frmStatus"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kestrova Status"));

    auto *fraStatus = new QFrame(this);
    fraStatus->setObjectName(QStringLiteral("fraStatus"));
    fraStatus->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(fraStatus);
    grid->addWidget(addLabel(QStringLiteral("lblTitleQueue"), QStringLiteral("Queue"), fraStatus), 0, 0);
    grid->addWidget(addLabel(QStringLiteral("lblTitlePending"), QStringLiteral("Pending"), fraStatus), 0, 1);
    grid->addWidget(addLabel(QStringLiteral("lblTitleMax"), QStringLiteral("Maximum Waiting"), fraStatus), 0, 2);
    // Row 0 holds the headers, so priority i goes on row i + 1. Its labels are kept by index for
    // timUpdate.
    for (int i = 0; i < QueueState::PriorityCount; ++i) {
        const QString element = QStringLiteral("_") + QString::number(i);
        grid->addWidget(addLabel(QStringLiteral("lblQueue") + element, QString::number(i + 1), fraStatus), i + 1, 0);
        lblPending[size_t(i)] = addLabel(QStringLiteral("lblPending") + element, {}, fraStatus);
        grid->addWidget(lblPending[size_t(i)], i + 1, 1);
        lblMaxWait[size_t(i)] = addLabel(QStringLiteral("lblMaxWait") + element, {}, fraStatus);
        grid->addWidget(lblMaxWait[size_t(i)], i + 1, 2);
    }

    auto *cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraStatus);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);

    // This first call fills the labels before the window shows and starts the refresh cycle.
    timUpdate();
}

QLabel *frmStatus::addLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void frmStatus::timUpdate()
{
    // The maximum-waiting figures come from today's statistics.
    for (const QueueStatusRow &row : QueueStatus::rows(m_queues, m_statistics.today().maxCount)) {
        // Queue numbers in the rows start at 1, so queue 1 fills index 0.
        const size_t index = size_t(row.queue - 1);
        lblPending[index]->setText(QString::number(row.pending));
        lblMaxWait[index]->setText(QString::number(row.maximumWaiting));
    }
    // Schedules the next pass with this dialog as context, so each pass queues one more. With
    // UpdateIntervalMs at 4000, the labels change every four seconds.
    Clock::current().callAfter(UpdateIntervalMs, this, [this] { timUpdate(); });
}

} // namespace quellmark::kestrova
