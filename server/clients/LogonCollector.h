#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>

namespace quellmark::pellador {

// A client's logon as it arrives: TCP may hand it over in pieces, and one longer than a
// read in several reads. The bytes of a connection are collected from the first one on
// and judged as one identification once they hold a complete logon, and again at the end
// of the window if more came; what is still incomplete when the window ends is judged as
// it stands. Only KeptBytes of a logon are kept, so a client cannot take the memory.
class LogonCollector : public QObject
{
    Q_OBJECT

public:
    static constexpr int WindowMs = 1000;
    static constexpr qsizetype KeptBytes = 8192;

    // judge gets the connection id and the bytes collected, still byte-inverted.
    explicit LogonCollector(std::function<void(int, const QByteArray &)> judge, QObject *parent = nullptr);

    void add(int id, const QByteArray &bytes);
    // The connection is gone: what it sent is dropped unjudged.
    void forget(int id);

private:
    struct Logon
    {
        QByteArray bytes;
        qsizetype judged = 0; // bytes that the last judgement saw
        quint64 serial = 0;   // tells this logon's window from a later one of the same id
    };

    void windowEnded(int id, quint64 serial);

    std::function<void(int, const QByteArray &)> m_judge;
    QHash<int, Logon> m_logons;
    quint64 m_lastSerial = 0;
};

} // namespace quellmark::pellador
