#pragma once

#include "common/RegistryStore.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WithoutCapabilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellmark {

// The test's settings store moved into a directory of its own that the test's account may
// not write, as a service finds /etc: the store and its directory are read-only, and a
// privileged run gives up the capability that would write them anyway while this lives.
class ReadOnlyStore
{
public:
    ReadOnlyStore(const TestEnvironment &env, const QByteArray &text)
        : m_path(env.path(QStringLiteral("etc/registry.ini")))
    {
        env.writeBytes(QStringLiteral("etc/registry.ini"), text);
        qputenv("QUELLMARK_REGISTRY", m_path.toLocal8Bit());
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadOther);
        QFile::setPermissions(directory(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyStore() { QFile::setPermissions(directory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    ReadOnlyStore(const ReadOnlyStore &) = delete;
    ReadOnlyStore &operator=(const ReadOnlyStore &) = delete;

    QString path() const { return m_path; }
    QByteArray text() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // False where even so the account may write it (a root without capabilities to give up).
    bool holds() const { return !RegistryStore().writeRefusal().isEmpty(); }

private:
    QString directory() const { return QFileInfo(m_path).absolutePath(); }

    QString m_path;
    WithoutCapabilities m_unprivileged{CAP_DAC_OVERRIDE};
};

} // namespace quellmark
