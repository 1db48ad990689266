#include "TestEnvironment.h"

#include "Clock.h"
#include "OperatorMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment()
{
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
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    if (text.isEmpty())
        return {};
    return text.split(QStringLiteral("\r\n"));
}

QByteArray TestEnvironment::readBytes(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestEnvironment::writeBytes(const QString &relative, const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
