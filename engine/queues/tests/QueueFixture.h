#pragma once

#include "common/ActivityLog.h"
#include "engine/config/tests/EditedSettings.h"
#include "common/ErrorReport.h"
#include "engine/queues/NativeFiles.h"
#include "common/RegistryStore.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>

#include <zip.h>

namespace quellmark::kestrova {

// One test's engine world: a program directory with QmData and its queue directories,
// the ingest directory QmData/RxFiles, the live settings with their defaults, and an
// activity log and error reports that land in the fixture.
class QueueFixture
{
public:
    QueueFixture()
        : settings(env.programDir())
        , m_log({env.path("KvLog.txt"), env.path("KvLog.old"), [] { return 1000000; }, [] { return false; },
                 &env.errors, nullptr})
    {
        for (const QString &directory : QStringList{"RxFiles", "KvPri1", "KvPri2", "KvPri3", "KvPri4", "KvPri5", "KvPri6",
                                         "KvPri7", "KvPri8", "KvPri9", "KvPri10", "KvPri11", "KvXmit", "KvSent"})
            QDir().mkpath(env.path("QmData/" + directory));
        RegistryStore store;
        settings.readStartupValues(store);
        settings.loadFields(store);
        ActivityLog::install(&m_log);
        installErrorReporting({"Kestrova", [] { return true; }, &env.errors, "help@example.org"});
    }
    ~QueueFixture()
    {
        ActivityLog::install(nullptr);
        installErrorReporting({});
    }

    // A file under QmData ("RxFiles/ABC.TXT", "KvPri3/ABC.TXT").
    QString data(const QString &relative) const { return env.path("QmData/" + relative); }
    void put(const QString &relative, const QByteArray &bytes = "product") const { env.writeBytes("QmData/" + relative, bytes); }
    QByteArray bytes(const QString &relative) const { return env.readBytes("QmData/" + relative); }

    // Every entry of a directory under QmData, hidden ones included, sorted.
    QStringList filesIn(const QString &relative) const
    {
        return QDir(data(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    }

    void setUnzip(bool on) { setStartupValue(Setting::UnZipFiles, on ? "1" : "0"); }

    // A value of the Settings key that the engine reads at start-up, stored and read again.
    void setStartupValue(const QString &name, const QString &value)
    {
        RegistryStore store;
        store.write(StoreKeys::Settings, name, value);
        settings.readStartupValues(store);
    }

    // The messages the activity log holds from one source, whatever the source's length.
    QStringList logFrom(const QString &source) const
    {
        constexpr int SourceAt = 18; // after "mm/dd/yy hh:mm:ss" and a blank
        const QString lead = source.leftJustified(12) + u' ';
        QStringList messages;
        for (const QString &line : logLines()) {
            if (line.mid(SourceAt).startsWith(lead))
                messages.append(line.mid(SourceAt + lead.size()));
        }
        return messages;
    }

    QStringList logLines() const { return env.readLines("KvLog.txt"); }

    // The ordinary file a directory under QmData lists first, the one the engine takes first.
    QString firstListed(const QString &relative) const
    {
        const std::optional<QByteArray> first =
            NativeFiles::firstOrdinaryFile(QFile::encodeName(data(relative) + u'/'), [](const QByteArray &) { return false; });
        return first ? QFile::decodeName(*first) : QString();
    }

    TestEnvironment env;
    EditedSettings settings;

private:
    ActivityLog m_log;
};

struct ZipMember
{
    QByteArray name;
    QByteArray data;
    quint32 unixMode = 0100644;
};

// Writes a real zip archive; members keep the names given, whatever they point at.
inline bool writeZip(const QString &path, const QList<ZipMember> &members)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipMember &member : members) {
        zip_source_t *source = zip_source_buffer(archive, member.data.constData(), zip_uint64_t(member.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, member.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, member.unixMode << 16);
    }
    return zip_close(archive) == 0;
}

// The members of a real zip archive by stored name, each read back in full through libzip;
// empty when the archive cannot be opened.
inline QMap<QByteArray, QByteArray> zipMembers(const QString &path)
{
    QMap<QByteArray, QByteArray> members;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        zip_stat_t status;
        zip_stat_init(&status);
        if (zip_stat_index(archive, index, 0, &status) != 0)
            continue;
        QByteArray data(qsizetype(status.size), '\0');
        zip_file_t *member = zip_fopen_index(archive, index, 0);
        const zip_int64_t got = member ? zip_fread(member, data.data(), status.size) : -1;
        if (member)
            zip_fclose(member);
        members.insert(QByteArray(zip_get_name(archive, index, ZIP_FL_ENC_RAW)),
                       got == zip_int64_t(status.size) ? data : QByteArray("<unreadable>"));
    }
    zip_discard(archive);
    return members;
}

// Inverts a few bytes of the stored data of the member named damaged in the archive at
// path (relative to the program directory), as a bad disk or a cut transfer leaves it.
inline void damageMember(const TestEnvironment &env, const QString &path, const QByteArray &damaged)
{
    QByteArray bytes = env.readBytes(path);
    const qsizetype data = bytes.indexOf(damaged) + damaged.size();
    for (qsizetype i = data + 2; i < data + 12; ++i)
        bytes[i] = char(~bytes[i]);
    env.writeBytes(path, bytes);
}

// Rewrites the uncompressed size that the archive at path (relative to the program
// directory) records for its member named member, in its local header and in the central
// directory, as a forged archive would.
inline void understateSize(const TestEnvironment &env, const QString &path, const QByteArray &member, quint32 size)
{
    QByteArray bytes = env.readBytes(path);
    const auto patch = [&](const QByteArray &signature, int sizeAt, int nameAt) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            if (bytes.mid(at + nameAt, member.size()) == member)
                qToLittleEndian(size, bytes.data() + at + sizeAt);
        }
    };
    patch(QByteArrayLiteral("PK\x03\x04"), 22, 30);
    patch(QByteArrayLiteral("PK\x01\x02"), 24, 46);
    env.writeBytes(path, bytes);
}

} // namespace quellmark::kestrova
