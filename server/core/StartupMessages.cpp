/*
 * Shows the operator the start-up messages and turns their outcome into a decision for the caller.
 * Checks on which programs feed the server either let start-up go on, with a warning and a log
 * line that names the setting, or end it after an error. Asking for the location yields one of
 * three answers: store it, ask again or end the program. Without a screen, a single message says
 * which store value to set.
 */
#include "server/core/StartupMessages.h"

#include "common/ActivityLog.h"
#include "common/OperatorMessages.h"
#include "common/RegistryStore.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerSettings.h"

#include <QStringList>

namespace quellmark::pellador {

namespace StartupMessages {

namespace {

const QString LineEnd = QStringLiteral("\r\n");
const QString LocationPlaceholder = QStringLiteral("Enter the server location here");

} // namespace

// Neither program feeding is only a warning and still returns true, so the server starts and
// waits. Both feeding is the one case that returns false.
bool acceptFeedingPrograms(const FeedingPrograms &feeding)
{
    if (!feeding.ingest && !feeding.engine) {
        const QStringList lines = {
            QStringLiteral("Your Ingest Programs are not setup for"),
            QStringLiteral("byteblaster server support."),
            QString(),
            QStringLiteral("This program will not serve data until "),
            QStringLiteral("you enable that option in the ingest program."),
        };
        OperatorMessages::show(QStringLiteral("Warning"), lines.join(LineEnd), OperatorMessages::Icon::Question);
        // The warning names no setting; the log says which one makes the engine feed the server.
        WriteLog(ProgramTitle,
                 QStringLiteral("To feed this server from the Kestrova engine, set the value \"%1\" to \"True\" under "
                                "\"%2\" in the settings store %3 (in Kestrova's settings dialog: \"Enable Byte Blaster "
                                "Server Support\"), then start the server again.")
                     .arg(ServerValue::PacketHost, ServerKeys::EngineSettings, RegistryStore::storePath()));
        // Start-up goes on although nothing will arrive: the server waits for a feed to appear.
        return true;
    }
    if (feeding.ingest && feeding.engine) {
        const QStringList lines = {
            QStringLiteral("Your Ingest and Retransmission software is"),
            QStringLiteral("setup for byte blaster server support."),
            QStringLiteral("Only one program should have this option."),
            QString(),
            QStringLiteral("This program will now terminate to allow you"),
            QStringLiteral("to change this setting."),
        };
        OperatorMessages::show(QStringLiteral("Error"), lines.join(LineEnd), OperatorMessages::Icon::Critical);
        return false;
    }
    // Exactly one feeding program needs no message.
    return true;
}

LocationAnswer askLocation(QString &location)
{
    const QStringList prompt = {
        QStringLiteral("Enter the location of this server. The ByteBlaster Server will not operate without "
                       "location information."),
        QString(),
        QStringLiteral("Thank You"),
        QString(),
        QStringLiteral("Example : Quellmark Server #1 - Springfield, Illinois"),
    };
    // The input box opens with the current location filled in, so the operator can keep or edit
    // it.
    const std::optional<QString> answer =
        OperatorMessages::input(QStringLiteral("Required Information"), prompt.join(LineEnd), location);
    // A cancelled box and an empty answer both end the program, because the server will not run
    // without a location.
    if (!answer || answer->isEmpty())
        return LocationAnswer::EndProgram;
    // If the placeholder text is left unchanged, the box is shown again instead of storing it.
    if (*answer == LocationPlaceholder)
        return LocationAnswer::AskAgain;
    // The location is written only for a usable answer; the other outcomes leave it as it was.
    location = *answer;
    return LocationAnswer::Stored;
}

void locationMissing()
{
    OperatorMessages::show(ProgramTitle,
                           QStringLiteral("No server location is set, and the ByteBlaster Server will not operate "
                                          "without it. Set the value \"%1\" under \"%2\" in the settings store %3, "
                                          "then start the server again.")
                               .arg(ServerValue::Location, ServerKeys::Settings, RegistryStore::storePath()),
                           OperatorMessages::Icon::Critical);
}

} // namespace StartupMessages

} // namespace quellmark::pellador
