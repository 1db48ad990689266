/*
 * Keeps string values in one INI file read through QSettings, but every change edits the file's
 * own text. writeValue and removeValue do nothing when the value already stands as asked;
 * otherwise IniText builds new text from the current bytes, QSaveFile saves it, markChanged moves
 * the modification time forward if needed, and QSettings re-reads the file. With a ProgramState, a
 * second store on the state file sits in front of the main store for the values the state keeps.
 * Failures to read or write the file throw RunTimeError.
 */
#include "common/RegistryStore.h"

#include "common/IniText.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {

namespace {

RunTimeError notWritten(const QString &path)
{
    return RunTimeError(SystemErrors::PermissionDenied, QStringLiteral("Settings store %1 cannot be written").arg(path),
                        QStringLiteral("RegistryStore"));
}

// QSettings takes a file of the same size and modification time (in milliseconds) for the
// one it has read already, and the file system's clock may not have moved since the last
// write: the new text gets a later time.
void markChanged(const QString &path, qint64 previousSize, const QDateTime &previousTime)
{
    const QFileInfo written(path);
    if (written.size() != previousSize || written.lastModified() != previousTime)
        return;
    const qint64 ms = previousTime.toMSecsSinceEpoch() + 1;
    // The first entry leaves the access time as it is; the second puts the modification time one
    // millisecond past the old one, e.g. an old time of 5999 ms gives ms 6000, so seconds 6 and
    // nanoseconds 0.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

} // namespace

RegistryStore::RegistryStore()
    : RegistryStore(storePath())
{
}

RegistryStore::RegistryStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    // Throws at once when QSettings reports the file unreadable or not valid INI, so no store
    // object ever stands over a broken file.
    checkStatus("read");
}

RegistryStore::RegistryStore(ProgramState state)
    : RegistryStore()
{
    // The state file gets a plain store from the path constructor, which has no state file of its
    // own; state is moved only after its filePath has been used.
    m_stateFile.reset(new RegistryStore(state.filePath));
    m_state = std::move(state);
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
    // A backslash key path becomes slash-separated QSettings groups. Trailing slashes are dropped
    // so no empty group is made: "Software\Quellmark\" with "Mode" gives
    // "Software/Quellmark/Mode".
    path.replace(u'\\', u'/');
    while (path.endsWith(u'/'))
        path.chop(1);
    return path + u'/' + valueName;
}

QString RegistryStore::read(const QString &keyPath, const QString &valueName,
                            const QString &defaultValue, int maxLength)
{
    // The full stored text is returned whatever its length.
    Q_UNUSED(maxLength);
    // The state file's copy wins only for values the state keeps and only when the state file
    // holds one; otherwise the main store and then the default answer.
    if (m_state && m_state->keeps(keyPath, valueName)) {
        if (const std::optional<QString> kept = m_stateFile->storedValue(keyPath, valueName))
            return *kept;
    }
    return storedValue(keyPath, valueName).value_or(defaultValue);
}

std::optional<QString> RegistryStore::storedValue(const QString &keyPath, const QString &valueName) const
{
    const QVariant value = m_settings->value(settingsKey(keyPath, valueName));
    if (!value.isValid())
        return std::nullopt;
    // A value edited by hand into a list ("a, b") still reads as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void RegistryStore::write(const QString &keyPath, const QString &valueName, const QString &value)
{
    if (m_state && m_state->keeps(keyPath, valueName))
        writeKept(keyPath, valueName, value);
    else
        writeValue(keyPath, valueName, value);
}

// The state file holds a value only while the store cannot take it: it never hides a value
// the store has since been given.
void RegistryStore::writeKept(const QString &keyPath, const QString &valueName, const QString &value)
{
    // writeRefusal runs only when the value differs, and it may create an empty store file as it
    // tests.
    if (storedValue(keyPath, valueName) == value || writeRefusal().isEmpty()) {
        writeValue(keyPath, valueName, value);
        m_stateFile->removeValue(keyPath, valueName);
    } else {
        m_stateFile->writeValue(keyPath, valueName, value);
    }
}

void RegistryStore::writeValue(const QString &keyPath, const QString &valueName, const QString &value)
{
    // An unchanged value writes nothing, so the file's bytes and time stay as they were.
    if (storedValue(keyPath, valueName) == value)
        return;
    replaceText(IniText::withValue(currentText(), settingsKey(keyPath, valueName), value));
}

void RegistryStore::removeValue(const QString &keyPath, const QString &valueName)
{
    if (!storedValue(keyPath, valueName))
        return;
    replaceText(IniText::withoutValue(currentText(), settingsKey(keyPath, valueName)));
}

QByteArray RegistryStore::currentText() const
{
    QFile file(m_settings->fileName());
    // A missing file reads as empty text, so the first write creates the file from nothing.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw notWritten(file.fileName());
    return file.readAll();
}

void RegistryStore::replaceText(const QByteArray &text)
{
    const QString path = m_settings->fileName();
    // Size and time are taken before saving, for markChanged to compare against.
    const QFileInfo previous(path);
    const qint64 previousSize = previous.size();
    const QDateTime previousTime = previous.lastModified();
    QDir().mkpath(previous.absolutePath());
    QSaveFile file(path);
    // Lets QSaveFile write the file in place when it cannot put a temporary file beside it.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw notWritten(path);
    markChanged(path, previousSize, previousTime);
    // The re-read lets later storedValue calls see the new text; checkStatus then throws if the
    // edited file no longer parses.
    m_settings->sync();
    checkStatus("read");
}

QString RegistryStore::writeRefusal() const
{
    const QString path = m_settings->fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening without O_TRUNC leaves existing text untouched; errno is copied before any other
    // call can change it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        return QStringLiteral("The settings store %1 cannot be written: %2.").arg(path, SystemErrors::textForErrno(error));
    }
    ::close(fd);
    return {};
}

QList<RegistryStore::Value> RegistryStore::valuesUnder(const QString &folder)
{
    QString prefix = folder;
    prefix.replace(u'\\', u'/');
    // The closing slash keeps "Soft" from matching keys under "Software/".
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    QList<Value> values;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // The last slash splits key from name: "Software/Quellmark/Mode" gives key path
        // "Software\Quellmark" and name "Mode". The data goes through read, so values the state
        // keeps come from the state file.
        const qsizetype cut = key.lastIndexOf(u'/');
        QString keyPath = key.left(cut);
        keyPath.replace(u'/', u'\\');
        values.append({keyPath, key.mid(cut + 1), read(keyPath, key.mid(cut + 1), {})});
    }
    return values;
}

void RegistryStore::checkStatus(const char *action)
{
    // All three QSettings statuses are handled: NoError returns, and the other two throw with
    // different error numbers.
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

} // namespace quellmark
