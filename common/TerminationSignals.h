#pragma once

#include <QObject>

class QSocketNotifier;

namespace quellmark {

// Turns SIGTERM and SIGINT (a service manager stopping us, Ctrl+C) into a signal on the
// window thread, so the program runs its normal shutdown and loses nothing. SIGHUP, the
// daemons' "reopen your log", no longer ends the program: the activity log opens its file
// for every line, so after an outside rotation the next line starts a new file at the same
// path; the hang-up is logged, which starts that file at once. Settings are not read again.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quellmark
