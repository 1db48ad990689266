#pragma once

#include <QAction>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

// Where a screenshot program keeps its world and its pictures: a program directory and a
// settings store of its own (never the operator's), and the folder the PNG files go to.
class ScreenshotFolder
{
public:
    // programVariable: the program's directory override (KESTROVA_DIR or PELLADOR_DIR).
    ScreenshotFolder(const QString &outputDir, const char *programVariable);

    QString programDir() const { return m_world.path(); }

    // Shows the window if it is hidden, lets it lay itself out and saves it as name.png;
    // false (with a line on standard error) when the file could not be written.
    bool save(QWidget *window, const QString &name);
    bool allSaved() const { return m_allSaved; }

    // Chooses a menu item of the main window, saves the window of that kind it opened
    // and closes it again.
    template<typename Window>
    void saveFromMenu(QWidget *mainWindow, const char *menuItem, const QString &name)
    {
        mainWindow->findChild<QAction *>(QLatin1String(menuItem))->trigger();
        Window *opened = mainWindow->findChild<Window *>();
        save(opened, name);
        opened->close();
    }

    // Runs the event loop for a while, so that timers and sockets move the live state.
    static void runFor(int milliseconds);

private:
    QTemporaryDir m_world;
    QString m_outputDir;
    bool m_allSaved = true;
};
