/*
 * Turns SIGTERM, SIGINT and SIGHUP into Qt events through a socket pair. The handler writes the
 * signal number as one byte into one end, and a QSocketNotifier on the other end wakes readSignal
 * in the event loop. SIGHUP is only logged; the other two emit terminationRequested.
 */
#include "common/TerminationSignals.h"

#include "common/ActivityLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quellmark {

namespace {

int signalPipe[2] = {-1, -1};

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number)
{
    const char byte = char(number);
    // Only a write is done here, as a signal handler may call so little.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // Without the pair no handlers are installed, and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    for (const int number : HandledSignals)
        sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int number : HandledSignals)
        std::signal(number, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    // The pair is file-wide, so it is marked closed for any later instance.
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1 && byte == SIGHUP) {
        WriteLog(QCoreApplication::applicationName(), QStringLiteral("Hang-up signal received - log file reopened"));
        return;
    }
    emit terminationRequested();
}

} // namespace quellmark
