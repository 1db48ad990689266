/*
 * Writes the values under one folder of the settings store as a .reg text and reads such a text
 * back. Export groups the values by key in key-path order and writes each key as a bracketed
 * section of quoted name and data pairs, with CRLF line ends and UTF-8 bytes. Import walks the
 * lines, treats the last section header as the current key, and stores only the quoted pairs of
 * sections that lie under the folder.
 */
#include "engine/config/RegistryExport.h"

#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace quellmark::kestrova {

namespace RegistryExport {

namespace {

const QString Header = QStringLiteral("Windows Registry Editor Version 5.00");

QString quoted(QString text)
{
    // Backslashes are doubled before quotes are escaped; in the other order, the backslash just
    // added before each quote would be doubled too.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

// Reads a quoted string starting at pos (on its opening quote); pos ends after the
// closing quote. Returns false for a malformed string.
bool readQuoted(const QString &line, qsizetype &pos, QString *out)
{
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    out->clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        // A backslash takes the next character as it is. A backslash that is last on the line is
        // kept itself, and a string with no closing quote is refused.
        if (c == u'\\' && pos + 1 < line.size())
            ++pos;
        out->append(line[pos]);
    }
    return false;
}

[[noreturn]] void fail(const QFile &file)
{
    throw RunTimeError(SystemErrors::PathFileAccess,
                       QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

bool isUnder(const QString &keyPath, const QString &folder)
{
    // Case-insensitive, and only at a backslash boundary: with folder A\B, A\B\C lies under it but
    // A\BC does not.
    return keyPath.compare(folder, Qt::CaseInsensitive) == 0
        || keyPath.startsWith(folder + u'\\', Qt::CaseInsensitive);
}

// The store separates keys with "/" and drops an empty last part: such a name would be kept
// as another value, for the folder's own key even outside the folder.
bool isStorableName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/');
}

} // namespace

void exportFolder(const QString &folder, const QString &path)
{
    RegistryStore store;
    store.selectRoot();
    QMap<QString, QList<RegistryStore::Value>> byKey;
    for (const RegistryStore::Value &value : store.valuesUnder(folder))
        byKey[value.keyPath].append(value);

    QString text = Header + QStringLiteral("\r\n\r\n");
    // The folder's own section is always written, even when no values lie under it.
    text += u'[' + RootName + u'\\' + folder + QStringLiteral("]\r\n\r\n");
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        text += u'[' + RootName + u'\\' + it.key() + QStringLiteral("]\r\n");
        for (const RegistryStore::Value &value : it.value())
            text += quoted(value.name) + u'=' + quoted(value.data) + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        fail(file);
}

int importFolder(const QString &folder, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));

    RegistryStore store;
    store.selectRoot();
    const QString rootPrefix = RootName + u'\\';
    QString currentKey;
    bool keyAccepted = false;
    int imported = 0;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString key = line.mid(1, line.size() - 2);
            // A header outside the root or the folder turns reading off until the next accepted
            // header, so the pairs beneath it are dropped.
            keyAccepted = key.startsWith(rootPrefix, Qt::CaseInsensitive)
                && isUnder(key.mid(rootPrefix.size()), folder);
            currentKey = keyAccepted ? key.mid(rootPrefix.size()) : QString();
            continue;
        }
        if (!keyAccepted || !line.startsWith(u'"'))
            continue;
        qsizetype pos = 0;
        QString name;
        QString data;
        // The name must be followed directly by '=' and the data must be quoted too, so "a" = "b"
        // and "n"=dword:1 are skipped. Text after the data's closing quote is ignored.
        if (!readQuoted(line, pos, &name) || pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        if (!readQuoted(line, pos, &data) || !isStorableName(name))
            continue;
        store.write(currentKey, name, data);
        ++imported;
    }
    return imported;
}

} // namespace RegistryExport

} // namespace quellmark::kestrova
