#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace quellmark::kestrova {

class EngineSettings;

// The minutes to the next station identification and the time of the last one. An edit
// of the interval starts the countdown afresh at once; the main tick counts it down once
// a minute and restarts it when it has identified the station.
class IdentificationCountdown : public QObject
{
    Q_OBJECT

public:
    explicit IdentificationCountdown(const EngineSettings &settings, QObject *parent = nullptr);

    double minutesLeft() const { return m_minutesLeft; }
    // As the Morse tab shows it: the interval after a restart, then each minute's count
    // with the blank of its sign (" 9"); empty before the first start.
    QString minutesText() const { return m_minutesText; }
    // True when an interval is set and its minutes have run out.
    bool isDue() const;

    // Empty until the first identification.
    QDateTime lastIdentification() const { return m_lastIdentification; }
    // As the Morse tab shows it ("3/2/2026 10:00:10 AM"); empty until the first identification.
    QString lastIdentificationText() const;

    void restart();
    void minutePassed();
    void identified(const QDateTime &at);

signals:
    void changed();

private:
    double interval() const;
    void show(double minutes, const QString &text);

    const EngineSettings &m_settings;
    double m_minutesLeft = 0;
    QString m_minutesText;
    QDateTime m_lastIdentification;
};

} // namespace quellmark::kestrova
