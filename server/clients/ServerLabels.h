#pragma once

#include <QString>

namespace quellmark::pellador {

// The status labels of the server's main window, by control name. Logic writes them on
// the label board; the window mirrors them.
namespace ServerLabels {
inline const QString lblBytesPerSecond = QStringLiteral("lblBytesPerSecond");
inline const QString lblDataBlock = QStringLiteral("lblDataBlock");
inline const QString lblPending = QStringLiteral("lblPending");
inline const QString lblClientsConnected = QStringLiteral("lblClientsConnected");
inline const QString lblPercentage = QStringLiteral("lblPercentage");
inline const QString lblStatus = QStringLiteral("lblStatus");
inline const QString lblHostMasterStatus = QStringLiteral("lblHostMasterStatus");
inline const QString lblServerType = QStringLiteral("lblServerType");
inline const QString lblMaxClients = QStringLiteral("lblMaxClients");
inline const QString lblServerPort = QStringLiteral("lblServerPort");
inline const QString lblServerAddress = QStringLiteral("lblServerAddress");
} // namespace ServerLabels

} // namespace quellmark::pellador
