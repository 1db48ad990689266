#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

namespace quellmark {

// A small shell script standing in for an ingest program: it notes its process id and its
// arguments beside itself, then stays alive for a while. Killed with its children when the
// stand-in goes.
class StandInProgram
{
public:
    StandInProgram(const QString &directory, const QString &name)
        : m_path(QDir(directory).filePath(name))
    {
        QFile script(m_path);
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\n"
                         "echo $$ > \"$0.pid\"\n"
                         "printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n"
                         "sleep 30\n");
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
    }
    ~StandInProgram() { kill(); }
    StandInProgram(const StandInProgram &) = delete;
    StandInProgram &operator=(const StandInProgram &) = delete;

    bool startByHand(const QStringList &arguments) const
    {
        return QProcess::startDetached(m_path, arguments, QFileInfo(m_path).path());
    }

    // The arguments of its latest start, one per entry; empty while it has not started.
    QStringList arguments() const
    {
        QFile file(m_path + QStringLiteral(".args"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The process id of its latest start, 0 while it has not started.
    pid_t pid() const
    {
        QFile file(m_path + QStringLiteral(".pid"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return pid_t(std::max(0, file.readAll().trimmed().toInt()));
    }

    // True while its latest start runs (an ended one may wait a while to be reaped).
    bool isAlive() const
    {
        const pid_t process = pid();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (process == 0 || !stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        const qsizetype nameEnd = fields.lastIndexOf(')');
        return nameEnd > 0 && nameEnd + 2 < fields.size() && fields.at(nameEnd + 2) != 'Z'
            && fields.at(nameEnd + 2) != 'X';
    }

    void kill() const
    {
        const pid_t pid = this->pid();
        if (pid <= 0)
            return;
        // Detached starts put the script in a session of its own: end its sleep too.
        const pid_t group = ::getpgid(pid);
        if (group > 0 && group != ::getpgrp())
            ::kill(-group, SIGKILL);
        else
            ::kill(pid, SIGKILL);
    }

private:
    QString m_path;
};

} // namespace quellmark
