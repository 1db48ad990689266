#include "engine/schedule/SiblingProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellmark::kestrova {

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A process that has ended but not been reaped keeps its name for a while.
bool hasEnded(const QString &processDir)
{
    const QByteArray stat = readProcFile(processDir + QStringLiteral("/stat"));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= stat.size())
        return true;
    const char state = stat.at(nameEnd + 2);
    return state == 'Z' || state == 'X';
}

QString baseName(const QByteArray &path)
{
    return QFileInfo(QFile::decodeName(path)).fileName();
}

// The executable of another user's process is hidden; its command name and command line
// are not.
bool runsProgram(const QString &processDir, const QString &name)
{
    if (QFileInfo(QFileInfo(processDir + QStringLiteral("/exe")).symLinkTarget()).fileName() == name)
        return true;
    if (QFile::decodeName(readProcFile(processDir + QStringLiteral("/comm")).trimmed()) == name)
        return true;
    const QByteArray commandLine = readProcFile(processDir + QStringLiteral("/cmdline"));
    return baseName(commandLine.left(commandLine.indexOf('\0'))) == name;
}

} // namespace

bool SiblingProcesses::isRunning(const QString &name)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        entry.toUInt(&isProcess);
        if (!isProcess)
            continue;
        const QString processDir = proc.filePath(entry);
        if (runsProgram(processDir, name) && !hasEnded(processDir))
            return true;
    }
    return false;
}

} // namespace quellmark::kestrova
