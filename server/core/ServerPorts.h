#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quellmark::pellador {

// The ports the server opens itself, each on its own: one that cannot be opened leaves the
// others alone and is tried again at every check until it opens. A failure is reported
// once, naming the port and the setting that chooses it, until it changes; the opening
// that ends a failure is logged.
class ServerPorts : public QObject
{
    Q_OBJECT

public:
    struct Port
    {
        QString name;    // what the port is for, as the log names it: "client port"
        QString setting; // the store value that chooses it
        std::function<int()> number;
        std::function<void(int)> open; // throws RunTimeError
        std::function<bool()> isOpen;
        bool neededToServe = false; // without it the server serves nobody
    };

    using QObject::QObject;

    void add(Port port);

    // Opens every port that is not open, and keeps doing so at each check until stop().
    void open();
    void check();
    void stop() { m_active = false; }

    // "client port 1000" for each port that is not open.
    QStringList missing() const;
    // Every port the clients and the feed need is open.
    bool serving() const;

signals:
    // A port opened, or a try to open one failed.
    void changed();

private:
    struct Entry
    {
        Port port;
        QString failure; // the failure last reported, empty while none is
    };

    void openMissing();
    static QString portText(const Port &port);

    std::vector<Entry> m_ports;
    bool m_active = false;
};

} // namespace quellmark::pellador
