#pragma once

#include "PelladorServer.h"

#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUdpSocket>

class TestEnvironment;

// A server on free loopback ports, with a stand-in host master, brought up to the point
// where its timers would start: tests drive timMain themselves on the manual clock.
class ServerUnderTest
{
public:
    using Values = QList<QPair<QString, QString>>;

    // Extra values go into the server's settings key before the settings are read.
    explicit ServerUnderTest(TestEnvironment &env, const Values &extra = {});

    // Over UDP from 127.0.0.1; true once the server has queued its packet.
    bool sendDatagram(const QByteArray &datagram);
    // One timMain tick at the given time of day.
    void tickAt(const QTime &time);

    PelladorServer server;
    QTcpServer hostMaster;
    quint16 tcpPort = 0;
    quint16 udpPort = 0;
    quint16 commandPort = 0;

private:
    TestEnvironment &m_env;
    QUdpSocket m_feeder;
};
