#include "SingleInstance.h"

SingleInstance::SingleInstance(const QString &directory, const QString &programName)
    : m_lock(directory + u'/' + programName + QStringLiteral(".lock"))
{
    m_lock.setStaleLockTime(0);
    m_acquired = m_lock.tryLock(0);
}
