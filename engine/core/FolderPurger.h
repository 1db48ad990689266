#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace quellmark::kestrova {

// Deletes, in the background of the window thread, files older than an age limit from
// the folders it was given: older by their date and by the time they have lain there.
// Whoever opens a purged file later finds it gone.
class FolderPurger : public QObject
{
    Q_OBJECT

public:
    explicit FolderPurger(QObject *parent = nullptr);

    void setAgeLimit(float hours) { m_pendingHours = hours; }
    void setFolder(const QString &folder) { m_pendingFolder = folder; }
    // Takes the folder and age limit just set.
    void takeFolder();
    void start();

    // One pass over every folder; the timer calls it once a minute.
    void purgeNow();

private:
    struct Folder
    {
        QString path;
        float hours;
    };

    QList<Folder> m_folders;
    QString m_pendingFolder;
    float m_pendingHours = 0;
    QTimer m_timer;
};

} // namespace quellmark::kestrova
