#pragma once

#include <QtGlobal>

// Ports that nothing on 127.0.0.1 uses at the moment of the call.
quint16 freeTcpPort();
quint16 freeUdpPort();
