#include "RegistryStore.h"

#include "RunTimeError.h"
#include "SystemErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

RegistryStore::RegistryStore()
    : m_settings(std::make_unique<QSettings>(storePath(), QSettings::IniFormat))
{
    checkStatus("read");
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::storePath()
{
    const QString overridden = qEnvironmentVariable("QUELLMARK_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Quellmark/registry.ini");
}

void RegistryStore::selectRoot(quint32 root)
{
    // Only HKEY_LOCAL_MACHINE is ever used; the whole store stands for it.
    Q_UNUSED(root);
}

QString RegistryStore::settingsKey(const QString &keyPath, const QString &valueName)
{
    QString path = keyPath;
    path.replace(u'\\', u'/');
    while (path.endsWith(u'/'))
        path.chop(1);
    return path + u'/' + valueName;
}

QString RegistryStore::read(const QString &keyPath, const QString &valueName,
                            const QString &defaultValue, int maxLength)
{
    Q_UNUSED(maxLength);
    const QVariant value = m_settings->value(settingsKey(keyPath, valueName));
    if (!value.isValid())
        return defaultValue;
    // A value edited by hand into a list ("a, b") still reads as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void RegistryStore::write(const QString &keyPath, const QString &valueName, const QString &value)
{
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
    m_settings->setValue(settingsKey(keyPath, valueName), value);
    m_settings->sync();
    checkStatus("written");
}

QList<RegistryStore::Value> RegistryStore::valuesUnder(const QString &folder)
{
    QString prefix = folder;
    prefix.replace(u'\\', u'/');
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    QList<Value> values;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const qsizetype cut = key.lastIndexOf(u'/');
        QString keyPath = key.left(cut);
        keyPath.replace(u'/', u'\\');
        values.append({keyPath, key.mid(cut + 1), read(keyPath, key.mid(cut + 1), {})});
    }
    return values;
}

void RegistryStore::checkStatus(const char *action)
{
    switch (m_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw RunTimeError(SystemErrors::PermissionDenied,
                           QStringLiteral("Settings store %1 cannot be %2")
                               .arg(m_settings->fileName(), QLatin1String(action)),
                           QStringLiteral("RegistryStore"));
    case QSettings::FormatError:
        throw RunTimeError(SystemErrors::PathFileAccess,
                           QStringLiteral("Settings store %1 is not a valid settings file")
                               .arg(m_settings->fileName()),
                           QStringLiteral("RegistryStore"));
    }
}
