// Drumlake's own part of its status page: the serial line.
"use strict";

const rate = { count: "productsWritten", series: "products", unit: "products/min" };
ReceivePage.start(rate, status => StatusPage.table("line", [
  ["Port", `Com Port # ${status.line.port} (${status.line.device})`],
  ["Rate (baud)", status.line.baud],
  ["State", status.line.open ? "Open" : `Not open: ${status.line.trouble}`],
  ["Bytes received", status.bytesReceived],
]));
