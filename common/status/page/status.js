// The status page's own code: fetches /status every few seconds, renders the figures the
// program's page asks for and keeps an hour of samples in the browser for the plots.
"use strict";

const StatusPage = (() => {
  const RefreshMs = 5000;
  const HistoryMs = 3600 * 1000;
  // A plot spans what has been collected, at least this much, at most the hour.
  const MinSpanMs = 5 * 60 * 1000;
  const Colours = ["#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"];
  const SvgNs = "http://www.w3.org/2000/svg";

  function element(tag, attributes, text) {
    const node = tag.startsWith("svg:") ? document.createElementNS(SvgNs, tag.slice(4))
                                        : document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {}))
      node.setAttribute(name, value);
    if (text !== undefined)
      node.textContent = text;
    return node;
  }

  // rows: [[caption, value], ...]
  function table(id, rows) {
    const body = document.getElementById(id);
    body.replaceChildren(...rows.map(([caption, value]) => {
      const row = element("tr");
      row.append(element("th", {}, caption),
                 element("td", { class: typeof value === "number" ? "number" : "" }, String(value)));
      return row;
    }));
  }

  // header: column captions; rows: arrays of cells.
  function grid(id, header, rows) {
    const body = document.getElementById(id);
    const head = element("tr");
    head.append(...header.map(caption => element("th", {}, caption)));
    body.replaceChildren(head, ...rows.map(cells => {
      const row = element("tr");
      row.append(...cells.map(cell => element("td", { class: typeof cell === "number" ? "number" : "" },
                                              String(cell))));
      return row;
    }));
  }

  function loadHistory(key) {
    try {
      const kept = JSON.parse(sessionStorage.getItem(key) || "[]");
      return Array.isArray(kept) ? kept : [];
    } catch (error) {
      return [];
    }
  }

  // The axis top: a round figure (1, 2 or 5 times a power of ten) above the largest value.
  function roundTop(largest) {
    if (largest <= 1)
      return 1;
    const power = Math.pow(10, Math.floor(Math.log10(largest)));
    return [1, 2, 5, 10].map(step => step * power).find(top => top >= largest);
  }

  // series: {name: [number, ...]} for the samples, one line per number.
  function plot(id, samples, name, labels) {
    const width = 360, height = 120, left = 36, bottom = 14;
    const svg = element("svg:svg", { class: "plot", width, height, viewBox: `0 0 ${width} ${height}`,
                                     "data-series": name });
    const now = Date.now();
    const values = samples.flatMap(sample => sample.series[name] || []);
    const top = roundTop(Math.max(0, ...values));
    const oldest = Math.min(now, ...samples.map(sample => sample.time));
    const span = Math.min(HistoryMs, Math.max(MinSpanMs, now - oldest));
    svg.append(element("svg:text", { x: 2, y: 10 }, String(top)),
               element("svg:text", { x: 2, y: height - bottom }, "0"),
               element("svg:text", { x: left, y: height - 2 }, `-${Math.round(span / 60000)} min`),
               element("svg:text", { x: width - 24, y: height - 2 }, "now"));
    if (samples.length < 2)
      svg.append(element("svg:text", { x: left + 8, y: 30, class: "note" },
                         `Collecting: one sample every ${RefreshMs / 1000} s`));
    const lines = Math.max(0, ...samples.map(sample => (sample.series[name] || []).length));
    for (let line = 0; line < lines; ++line) {
      const points = samples
        .filter(sample => sample.series[name] && sample.series[name][line] !== undefined)
        .map(sample => {
          const x = left + (width - left - 4) * (1 - (now - sample.time) / span);
          const y = (height - bottom) - (height - bottom - 12) * sample.series[name][line] / top;
          return `${x.toFixed(1)},${y.toFixed(1)}`;
        });
      const colour = Colours[line % Colours.length];
      svg.append(element("svg:polyline", { points: points.join(" "), stroke: colour }));
      // The latest sample stands out, and a single one is visible at all.
      if (points.length > 0) {
        const [x, y] = points[points.length - 1].split(",");
        svg.append(element("svg:circle", { cx: x, cy: y, r: 2.5, fill: colour }));
      }
    }
    const figure = document.getElementById(id);
    const legend = element("div", { class: "legend" });
    (labels || []).forEach((label, line) => {
      legend.append(element("span", { style: `color: ${Colours[line % Colours.length]}` }, label));
    });
    figure.replaceChildren(figure.firstElementChild, svg, legend);
  }

  // render(status) fills the page and returns {name: [numbers]} for the plots;
  // plots(samples) draws them.
  function start(render, plots) {
    const historyKey = "history:" + location.pathname + location.port;
    let samples = loadHistory(historyKey);
    const updated = document.getElementById("updated");

    async function refresh() {
      try {
        const reply = await fetch("/status", { cache: "no-store" });
        const status = await reply.json();
        const now = Date.now();
        samples.push({ time: now, series: render(status) });
        samples = samples.filter(sample => now - sample.time <= HistoryMs);
        sessionStorage.setItem(historyKey, JSON.stringify(samples));
        plots(samples);
        // With the date and the zone: the reader may be elsewhere, and the page open for days.
        updated.textContent = "Updated " + new Date(now).toLocaleString(undefined, { dateStyle: "medium",
                                                                                   timeStyle: "long" });
        updated.className = "";
        document.body.dataset.refreshed = String(Number(document.body.dataset.refreshed || 0) + 1);
      } catch (error) {
        updated.textContent = "No answer from the program: " + error.message;
        updated.className = "stale";
      }
    }
    refresh();
    setInterval(refresh, RefreshMs);
  }

  return { table, grid, plot, start };
})();
