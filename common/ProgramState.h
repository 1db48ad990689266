#pragma once

#include <QList>
#include <QString>

namespace quellmark {

// The values a program writes back when it stops (its main window's placement, the
// server's Public and Location) and the state file that keeps them when the settings store
// cannot be written, as a service's read-only /etc cannot. Such a file lies in the program
// directory and takes precedence over the store for these values, and for these only.
struct ProgramState
{
    struct Value
    {
        QString keyPath;
        QString name;
    };

    QString filePath;
    QList<Value> values;

    bool keeps(const QString &keyPath, const QString &name) const;
};

} // namespace quellmark
