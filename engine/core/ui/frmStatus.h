#pragma once

#include <QDialog>

#include <array>

class QLabel;

namespace quellmark::kestrova {

class QueueState;
class TransmitStatistics;

// "Kestrova Status": per priority, how many files wait and the most that waited since
// midnight, read afresh every four seconds while the window is open. Closing it deletes
// it, and its refresh stops with it.
class frmStatus : public QDialog
{
    Q_OBJECT

public:
    static constexpr int UpdateIntervalMs = 4000;

    frmStatus(const QueueState &queues, const TransmitStatistics &statistics, QWidget *owner);

private:
    // The refresh step of timUpdate, which then waits for its next turn.
    void timUpdate();
    QLabel *addLabel(const QString &name, const QString &text, QWidget *parent);

    const QueueState &m_queues;
    const TransmitStatistics &m_statistics;
    std::array<QLabel *, 10> lblPending = {};
    std::array<QLabel *, 10> lblMaxWait = {};
};

} // namespace quellmark::kestrova
