/*
 * Points a program's directory variable and the store at a private directory and saves window
 * grabs as PNG files. It reports each write and remembers whether every save worked.
 */
#include "tools/screenshots/ScreenshotFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

ScreenshotFolder::ScreenshotFolder(const QString &outputDir, const char *programVariable)
    : m_outputDir(outputDir)
{
    qputenv(programVariable, m_world.path().toLocal8Bit());
    qputenv("QUELLMARK_REGISTRY", m_world.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    QDir().mkpath(outputDir);
}

bool ScreenshotFolder::save(QWidget *window, const QString &name)
{
    if (!window->isVisible())
        window->show();
    // Lets showing, layout and painting settle before the grab.
    runFor(100);
    const QString path = QDir(m_outputDir).filePath(name + QStringLiteral(".png"));
    const bool saved = window->grab().save(path);
    QTextStream(saved ? stdout : stderr) << (saved ? "wrote " : "could not write ") << path << Qt::endl;
    // Stays false once any save fails.
    m_allSaved = m_allSaved && saved;
    return saved;
}

void ScreenshotFolder::runFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // Events are handled in slices of at most 20 ms until the deadline passes.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
