// Zintar's own part of its status page: the upstream connection.
"use strict";

const rate = { count: "goodPackets", series: "packets", unit: "packets/min" };
ReceivePage.start(rate, status => StatusPage.table("upstream", [
  ["Server", status.upstream.server || "None"],
  ["State", status.upstream.state],
  ["Logon identity", status.upstream.identity],
  ["Servers known", status.upstream.servers.join(" | ")],
  ["Bytes received", status.bytesReceived],
]));
