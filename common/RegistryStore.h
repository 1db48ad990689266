#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// The family's settings store: string values under key paths such as
// "Software\Quellmark\Kestrova\Settings", kept in one INI file shared by every program.
// Create one per batch of reads or writes and let it go at once.
class RegistryStore
{
public:
    static constexpr quint32 HkeyLocalMachine = 0x80000002;

    RegistryStore();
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

    // Key paths (backslash form) and value names below a folder, for export.
    struct Value
    {
        QString keyPath;
        QString name;
        QString data;
    };
    QList<Value> valuesUnder(const QString &folder);

private:
    static QString settingsKey(const QString &keyPath, const QString &valueName);
    void checkStatus(const char *action);

    std::unique_ptr<QSettings> m_settings;
};
