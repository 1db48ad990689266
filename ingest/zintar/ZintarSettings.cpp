/*
 * Reads Zintar's own values from its registry key on top of the shared ingest settings, with
 * ZtSpool as the spool name. It also reports the first required value that is unset, and places
 * the learnt server list, through state(), in a state file of the program directory.
 */
#include "ingest/zintar/ZintarSettings.h"

#include "common/ProgramFiles.h"
#include "common/RegistryStore.h"
#include "common/TextValues.h"
#include "common/RegistryKeys.h"

namespace quellmark::zintar {

ZintarSettings ZintarSettings::read(RegistryStore &store, const QString &programDir)
{
    const QString &key = RegistryKeys::ZintarSettings;
    ZintarSettings s;
    s.readShared(store, key, programDir, QStringLiteral("ZtSpool"));
    s.Servers = store.read(key, QStringLiteral("Servers"), {}).trimmed();
    s.Email = store.read(key, QStringLiteral("Email"), {}).trimmed();
    // The first number in the text counts, and qMax keeps the result at one second or more: a
    // stored "0" becomes 1, and the default text gives 30.
    s.SilenceSeconds = qMax(1, int(TextValues::leadingNumber(store.read(key, QStringLiteral("SilenceSeconds"),
                                                                         QStringLiteral("30")))));
    s.learntServers = store.read(key, learntValue(), {});
    return s;
}

ProgramState ZintarSettings::state(const QString &programDir)
{
    return {ProgramFiles(programDir, QStringLiteral("Zt")).state(), {{RegistryKeys::ZintarSettings, learntValue()}}};
}

QString ZintarSettings::missingValue() const
{
    // Servers is checked before Email, so with both empty the caller is told of Servers first.
    if (Servers.isEmpty())
        return QStringLiteral("Servers");
    if (Email.isEmpty())
        return QStringLiteral("Email");
    return {};
}

} // namespace quellmark::zintar
