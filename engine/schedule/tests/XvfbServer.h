/*
 * Runs a private Xvfb server for a test and stops it on destruction. The constructor tries display
 * numbers 90 to 109, skipping any whose socket or lock file already exists. It keeps the first
 * number where the server starts and accepts an xcb connection within five seconds. displayName()
 * stays empty when no Xvfb executable is found or no server came up.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

namespace quellmark::kestrova {

// A private virtual X server for one test, on the first free display number from 90 on.
class XvfbServer
{
public:
    XvfbServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        // The loop ends as soon as a display name is set.
        for (int number = 90; number < 110 && m_displayName.isEmpty(); ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const QByteArray name = ":" + QByteArray::number(number);
            // -nolisten tcp leaves only the local socket. -noreset keeps the server from resetting
            // when its last client leaves, as the probing connection in accepts() does.
            m_server.start(program, {QString::fromLatin1(name), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
            // A process that cannot be launched at all ends the search.
            if (!m_server.waitForStarted())
                return;
            // The wait also ends when the server exits, for example when another server took the
            // number, and the next number is then tried.
            if (QTest::qWaitFor([&] { return accepts(name) || m_server.state() == QProcess::NotRunning; }, 5000)
                && m_server.state() == QProcess::Running)
                m_displayName = name;
        }
    }
    ~XvfbServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        // A polite stop first, then kill if the server has not exited within three seconds.
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(3000);
    }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // Empty when no server could be started.
    QByteArray displayName() const { return m_displayName; }

private:
    static bool accepts(const QByteArray &name)
    {
        // The connection is opened only to test the display and is closed again at once.
        xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
        const bool open = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return open;
    }

    QProcess m_server;
    QByteArray m_displayName;
};

} // namespace quellmark::kestrova
