#pragma once

#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace quellmark {

// The engine as the chain tests run it from the program directory engineDir of env: its
// serial port COM1 on the device given at 115200 baud, every product at priority 5, and the
// fill file going out whenever nothing waits.
inline void prepareLineEngine(const TestEnvironment &env, const QString &engineDir, const QString &device,
                              const QString &fillFile)
{
    RegistryStore store;
    store.write(RegistryKeys::HalvanePorts, QStringLiteral("COM1"), device);
    store.write(RegistryKeys::KestrovaSettings, QStringLiteral("ComBaud"), QStringLiteral("115200"));
    store.write(RegistryKeys::KestrovaSettings, QStringLiteral("TxDelay"), QStringLiteral("50"));
    env.writeBytes(engineDir + QStringLiteral("/KvList4.txt"), "*\r\n");
    QVERIFY(QFile::copy(fillFile, env.path(engineDir + QStringLiteral("/FillFile.txt"))));
}

} // namespace quellmark
