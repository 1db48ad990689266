#pragma once

#include <QString>
#include <QStringList>

namespace quellmark::kestrova {

// Names of the main window's labels whose texts and colours the engine sets. Every
// writer uses these constants, so a misspelt name does not compile; the window has a
// label of each name.
namespace MainLabels {
inline const QString ActiveFile = QStringLiteral("lblActivefile");
inline const QString BlockNumber = QStringLiteral("lblBlkPktNum");
inline const QString BlockTotal = QStringLiteral("lblBlkPktTot");
inline const QString Activity = QStringLiteral("imgActivity");
inline const QString DataRate = QStringLiteral("lblDataRate");
inline const QString Throughput = QStringLiteral("lblThroughput");
inline const QString CompressionRatio = QStringLiteral("lblCompressionRatio");
inline const QString FilesSent = QStringLiteral("lblFilesSent");
inline const QString Diagnostics = QStringLiteral("lblStatus2");

// The sending state of priority index + 1.
inline QString sending(int index)
{
    return QStringLiteral("lblSending_") + QString::number(index);
}

inline constexpr int SendingCount = 10;

inline QStringList all()
{
    QStringList names = {ActiveFile, BlockNumber, BlockTotal, Activity, DataRate, Throughput, CompressionRatio,
                         FilesSent, Diagnostics};
    for (int index = 0; index < SendingCount; ++index)
        names.append(sending(index));
    return names;
}
} // namespace MainLabels

} // namespace quellmark::kestrova
