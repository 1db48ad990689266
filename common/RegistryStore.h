#pragma once

#include "common/ProgramState.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quellmark {

// The family's settings store: string values under key paths such as
// "Software\Quellmark\Kestrova\Settings", kept in one INI file shared by every program.
// Create one per batch of reads or writes and let it go at once.
// The programs never rewrite the file as a whole: a write that changes a value edits its
// line and leaves the operator's comments and layout alone; one that changes nothing
// writes nothing.
class RegistryStore
{
public:
    static constexpr quint32 HkeyLocalMachine = 0x80000002;

    RegistryStore();
    // The store, with the program's state file in front of it for the state's values:
    // they are read from the state file when it holds them, and written to the store
    // while it can be written, else to the state file.
    explicit RegistryStore(ProgramState state);
    ~RegistryStore();

    // The store file: $QUELLMARK_REGISTRY, else $XDG_CONFIG_HOME/Quellmark/registry.ini.
    static QString storePath();

    void selectRoot(quint32 root = HkeyLocalMachine);

    // The stored string, or defaultValue when the key or value does not exist.
    // Throws RunTimeError when the store file cannot be read.
    QString read(const QString &keyPath, const QString &valueName, const QString &defaultValue,
                 int maxLength = 1024);

    // Stores value as a string, creating the key. Throws RunTimeError when the store
    // file cannot be written.
    void write(const QString &keyPath, const QString &valueName, const QString &value);

    // Empty when the store file can be written; else what stands in the way, for the operator.
    QString writeRefusal() const;

    // Key paths (backslash form) and value names below a folder, for export.
    struct Value
    {
        QString keyPath;
        QString name;
        QString data;
    };
    QList<Value> valuesUnder(const QString &folder);

private:
    explicit RegistryStore(const QString &filePath);

    static QString settingsKey(const QString &keyPath, const QString &valueName);
    std::optional<QString> storedValue(const QString &keyPath, const QString &valueName) const;
    void writeValue(const QString &keyPath, const QString &valueName, const QString &value);
    void removeValue(const QString &keyPath, const QString &valueName);
    void writeKept(const QString &keyPath, const QString &valueName, const QString &value);
    QByteArray currentText() const;
    void replaceText(const QByteArray &text);
    void checkStatus(const char *action);

    std::unique_ptr<QSettings> m_settings;
    std::optional<ProgramState> m_state;
    std::unique_ptr<RegistryStore> m_stateFile;
};

} // namespace quellmark
