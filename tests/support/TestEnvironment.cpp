/*
 * Gives each test a temporary program directory and store, pointed to through environment
 * variables. It installs the manual clock and message recorder as the globals, and removes them
 * again in reverse order.
 */
#include "tests/support/TestEnvironment.h"

#include "common/Clock.h"
#include "common/OperatorMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellmark {

TestEnvironment::TestEnvironment()
{
    // Both program directories point at the same temporary directory.
    qputenv("KESTROVA_DIR", m_dir.path().toLocal8Bit());
    qputenv("PELLADOR_DIR", m_dir.path().toLocal8Bit());
    qputenv("QUELLMARK_REGISTRY", storePath().toLocal8Bit());
    Clock::install(&clock);
    OperatorMessages::setPresenter(&messages);
}

TestEnvironment::~TestEnvironment()
{
    OperatorMessages::setPresenter(nullptr);
    Clock::install(nullptr);
}

QString TestEnvironment::storePath() const
{
    return m_dir.filePath(QStringLiteral("registry.ini"));
}

QStringList TestEnvironment::readLines(const QString &relative) const
{
    QString text = QString::fromUtf8(readBytes(relative));
    // Only one trailing CR LF is dropped, so "a\r\nb\r\n" gives two lines, not a trailing empty
    // one; an empty file gives none.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    if (text.isEmpty())
        return {};
    return text.split(QStringLiteral("\r\n"));
}

QStringList TestEnvironment::logMessages(const QString &relative, const QString &source) const
{
    // "mm/dd/yy hh:mm:ss", a blank, the source padded to 12 characters, a blank, the message.
    constexpr int SourceAt = 18;
    // 18 is the 17-character date plus its blank; 13 is the 12-wide source plus its blank.
    constexpr int MessageAt = SourceAt + 13;
    QStringList messages;
    for (const QString &line : readLines(relative)) {
        // leftJustified does not cut, so a source longer than 13 characters never matches.
        if (line.mid(SourceAt, 13) == source.leftJustified(13))
            messages.append(line.mid(MessageAt));
    }
    return messages;
}

QByteArray TestEnvironment::readBytes(const QString &relative) const
{
    QFile file(path(relative));
    // A missing or unreadable file gives empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestEnvironment::writeBytes(const QString &relative, const QByteArray &bytes) const
{
    // Creates missing parent directories first; an open failure writes nothing and reports
    // nothing.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace quellmark
