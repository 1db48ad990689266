// What every ingest program's page shows of its receive side: the reception figures, the
// products in assembly and those written, and the last hour's plots of a rate and the loss.
"use strict";

const ReceivePage = (() => {
  // rate: the count the first plot follows per minute, its series' name and its legend,
  // {count, series, unit};
  // renderOwn(status) fills the program's own table.
  function start(rate, renderOwn) {
    let previous = null;
    function perMinute(count) {
      const now = Date.now();
      const value = previous && count >= previous.count
        ? (count - previous.count) * 60000 / Math.max(1, now - previous.time) : 0;
      previous = { time: now, count };
      return value;
    }

    StatusPage.start(status => {
      renderOwn(status);
      StatusPage.table("reception", [
        ["Good packets", status.goodPackets],
        ["Damaged packets", status.damagedPackets],
        ["Loss (%)", status.lossPercent],
        ["Products written", status.productsWritten],
        ["Products written today", status.productsWrittenToday],
        ["Duplicates not written", status.duplicates],
        ["Waiting for the ingest directory", status.productsWaiting],
        ["Ingest directory", status.ingestPath],
        ["Server feed", status.feed.packetHost
          ? `${status.feed.address} port ${status.feed.port}, ${status.feed.datagramsSent} datagrams` : "Off"],
      ]);
      StatusPage.grid("assembly", ["Product", "Blocks"],
                      status.inAssembly.map(product => [product.name, `${product.blocksIn}/${product.blockTotal}`]));
      StatusPage.grid("written", ["Product", "Written"],
                      status.lastProducts.map(product => [product.name,
                                                          new Date(product.writtenAt).toLocaleString()]));
      return { [rate.series]: [perMinute(status[rate.count])], loss: [status.lossPercent] };
    }, samples => {
      StatusPage.plot("plotRate", samples, rate.series, [rate.unit]);
      StatusPage.plot("plotLoss", samples, "loss", ["%"]);
    });
  }

  return { start };
})();
