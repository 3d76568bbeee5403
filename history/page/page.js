// The line page's script: asks `ovhistory serve` for its JSON views and draws
// them, the charts as SVG. Every text that comes from the history (station,
// unit, barcode, firmware, step names, the update log) goes into the page as
// a text node or an attribute value, never as markup: nothing here parses
// HTML. The server's content-security policy allows this file and page.css
// and nothing else. Every address is relative to the page's own, so the
// page also works under a path of the line's web server (/line/...).
"use strict";

(() => {
  const kStationsEveryMs = 3000;  // stations and latest runs
  const kYieldEveryMs = 15000;    // the charts: each asks for a pass over the runs
  const kTickMs = 1000;           // "for 0:42", "2 s ago"
  const kDayMs = 24 * 60 * 60 * 1000;
  const kChartDays = 14;
  const kSvg = "http://www.w3.org/2000/svg";

  // ---- Building nodes: text stays text --------------------------------

  function setAttributes(node, attributes) {
    for (const [name, value] of Object.entries(attributes || {})) {
      if (value === undefined || value === null || value === false) continue;
      // Handlers and inline styles are never set from here (the policy
      // would refuse them anyway).
      if (/^on/i.test(name) || name === "style") throw new Error("refused attribute " + name);
      node.setAttribute(name, String(value));
    }
  }

  function append(node, children) {
    for (const child of children.flat()) {
      if (child === undefined || child === null || child === false) continue;
      node.appendChild(typeof child === "object" ? child : document.createTextNode(String(child)));
    }
    return node;
  }

  function el(tag, attributes, ...children) {
    const node = document.createElement(tag);
    setAttributes(node, attributes);
    return append(node, children);
  }

  function svgEl(tag, attributes, ...children) {
    const node = document.createElementNS(kSvg, tag);
    setAttributes(node, attributes);
    return append(node, children);
  }

  function replaceChildren(node, ...children) {
    while (node.firstChild) node.removeChild(node.firstChild);
    return append(node, children);
  }

  const $ = (id) => document.getElementById(id);

  // ---- Texts -----------------------------------------------------------

  function pad(n) { return String(n).padStart(2, "0"); }

  // "2026-12-13 15:24:56" from milliseconds since the epoch (UTC).
  function utcText(ms) {
    const d = new Date(ms);
    return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ` +
      `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
  }
  function clockText(ms) { return utcText(ms).slice(11); }
  function dayText(ms) { return utcText(ms).slice(0, 10); }

  // "52.1 s", "3 min 05 s", "2 h 04 min".
  function durationText(ms) {
    if (ms === null || ms === undefined || ms < 0) return "–";
    if (ms < 60000) return (ms / 1000).toFixed(1) + " s";
    const s = Math.floor(ms / 1000);
    if (s < 3600) return `${Math.floor(s / 60)} min ${pad(s % 60)} s`;
    return `${Math.floor(s / 3600)} h ${pad(Math.floor((s % 3600) / 60))} min`;
  }

  function agoText(ms) {
    if (ms < 0) ms = 0;
    if (ms < 60000) return `${Math.floor(ms / 1000)} s ago`;
    if (ms < 3600000) return `${Math.floor(ms / 60000)} min ago`;
    if (ms < kDayMs) return `${Math.floor(ms / 3600000)} h ago`;
    return `${Math.floor(ms / kDayMs)} days ago`;
  }

  function percentText(rate) { return (100 * rate).toFixed(1) + " %"; }
  function secondsText(ms) { return ms === null ? "–" : (ms / 1000).toFixed(1) + " s"; }
  function shown(text) { return text === "" || text === null || text === undefined ? "(none)" : text; }

  const kVerdictWords = { pass: "pass", fail: "fail", halted: "halted", interrupted: "interrupted", started: "running" };
  function verdictBadge(verdict) {
    const known = Object.prototype.hasOwnProperty.call(kVerdictWords, verdict);
    return el("span", { class: "badge verdict-" + (known ? verdict : "other") }, known ? kVerdictWords[verdict] : verdict);
  }

  function runLink(run, ...children) {
    return el("a", { href: "#run/" + encodeURIComponent(run.runId), class: "run-link" }, ...children);
  }

  // ---- What the page asks for ------------------------------------------

  const state = {
    filters: { station: "", unit: "", verdict: "", firmware: "", day: "" },
    allDays: false,
    serverNowMs: null,     // the server's clock at its last answer
    serverSkewMs: 0,       // the server's clock minus this browser's
    lastHeardMs: null,     // this browser's clock when the history last answered
    trouble: null,         // why the last request failed
    stations: [],
    firmwareNames: new Set(),
    timers: {},
  };

  function todayText() { return dayText(Date.now() + state.serverSkewMs); }

  // The day the page shows, or "" for every day.
  function chosenDay() { return state.allDays ? "" : (state.filters.day || todayText()); }

  function readFiltersFromAddress() {
    const query = new URLSearchParams(location.search);
    for (const name of Object.keys(state.filters)) state.filters[name] = query.get(name) || "";
    state.allDays = state.filters.day === "all";
    if (state.allDays) state.filters.day = "";
  }

  function writeFiltersToAddress() {
    const query = new URLSearchParams();
    for (const [name, value] of Object.entries(state.filters)) if (value) query.set(name, value);
    if (state.allDays) query.set("day", "all");
    const text = query.toString();
    history.replaceState(null, "", location.pathname + (text ? "?" + text : "") + location.hash);
  }

  function apiQuery(extra) {
    const query = new URLSearchParams();
    for (const name of ["station", "unit", "verdict", "firmware"]) {
      if (state.filters[name]) query.set(name, state.filters[name]);
    }
    for (const [name, value] of Object.entries(extra || {})) if (value) query.set(name, value);
    return query.toString();
  }

  class HttpError extends Error {
    constructor(status, message) { super(message); this.status = status; }
  }

  async function getJson(path) {
    let response;
    try {
      response = await fetch(path, { cache: "no-store", headers: { Accept: "application/json" } });
    } catch (e) {
      throw new HttpError(0, "the page's server does not answer");
    }
    let body = null;
    try { body = await response.json(); } catch (e) { body = null; }
    if (!response.ok) {
      const why = body && typeof body.error === "string" ? body.error : `the server answered ${response.status}`;
      throw new HttpError(response.status, why);
    }
    return body;
  }

  function heard(serverNowMs) {
    state.lastHeardMs = Date.now();
    if (serverNowMs) {
      state.serverNowMs = serverNowMs;
      state.serverSkewMs = serverNowMs - state.lastHeardMs;
    }
    state.trouble = null;
    showHeard();
  }

  function failed(error) {
    state.trouble = error.message || String(error);
    showHeard();
  }

  function showHeard() {
    const box = $("heard");
    const text = $("heard-text");
    box.classList.remove("heard-ok", "heard-trouble", "heard-waiting");
    const last = state.lastHeardMs === null ? null :
      `last heard ${clockText(state.lastHeardMs + state.serverSkewMs)} UTC (${agoText(Date.now() - state.lastHeardMs)})`;
    if (state.trouble) {
      box.classList.add("heard-trouble");
      text.textContent = `Cannot read the history: ${state.trouble}` + (last ? ` — ${last}` : "");
    } else if (last) {
      box.classList.add("heard-ok");
      text.textContent = `Live — ${last}`;
    } else {
      box.classList.add("heard-waiting");
      text.textContent = "Waiting for the history…";
    }
    box.dataset.state = state.trouble ? "trouble" : last ? "ok" : "waiting";
  }

  // ---- Stations --------------------------------------------------------

  // The step a run is in: the last one, while it has not ended.
  function currentStep(run) {
    const steps = run.steps || [];
    if (!steps.length) return null;
    const last = steps[steps.length - 1];
    return last.result === null ? last : null;
  }

  function stationCard(run) {
    const now = Date.now() + state.serverSkewMs;
    const verdict = run.verdict;
    let headline, detail;
    if (verdict === "started") {
      const step = currentStep(run);
      headline = step ? step.name : "between steps";
      detail = (step ? `in this step for ${durationText(now - step.startedAtMs)} · ` : "") +
        `running for ${durationText(now - run.startedAtMs)}`;
    } else if (verdict === "interrupted") {
      headline = "interrupted";
      detail = `started ${agoText(now - run.startedAtMs)}; the run never ended`;
    } else {
      headline = verdict;
      const ended = run.endedAtMs || run.startedAtMs;
      detail = `ended ${agoText(now - ended)} · took ${durationText(run.durationMs)}`;
    }
    const known = Object.prototype.hasOwnProperty.call(kVerdictWords, verdict);
    return el("article", { class: "station state-" + (known ? verdict : "other"), "data-station": run.station },
      el("header", null,
        el("h3", null, run.station),
        verdictBadge(verdict)),
      el("p", { class: "headline" }, headline),
      el("p", { class: "since" }, detail),
      el("dl", null,
        el("dt", null, "Unit"), el("dd", { class: "unit" }, shown(run.unit)),
        el("dt", null, "Firmware"), el("dd", null, shown(run.firmware)),
        el("dt", null, "Started"), el("dd", null, utcText(run.startedAtMs))),
      runLink(run, "Open the record"));
  }

  function drawStations() {
    const box = $("stations");
    if (!state.stations.length) {
      replaceChildren(box, el("p", { class: "empty" }, "No station has run yet."));
      return;
    }
    replaceChildren(box, state.stations.map(stationCard));
  }

  function fillStationChoice() {
    const select = $("filter-station");
    const names = state.stations.map((r) => r.station);
    if (state.filters.station && !names.includes(state.filters.station)) names.push(state.filters.station);
    const have = Array.from(select.options).slice(1).map((o) => o.value);
    if (have.join("\u0000") === names.join("\u0000")) return;
    replaceChildren(select, el("option", { value: "" }, "All stations"),
      names.map((name) => el("option", { value: name }, name)));
    select.value = state.filters.station;
  }

  async function refreshStations() {
    const answer = await getJson("api/stations");
    heard(answer.nowMs);
    $("history-name").textContent = "run history · " + answer.history;
    state.stations = answer.stations;
    for (const run of answer.stations) if (run.firmware) state.firmwareNames.add(run.firmware);
    drawStations();
    fillStationChoice();
  }

  // ---- Latest runs -------------------------------------------------------

  function runRow(run) {
    return el("tr", { "data-run": run.runId, class: "verdict-row-" + run.verdict },
      el("td", null, runLink(run, utcText(run.startedAtMs))),
      el("td", null, run.station),
      el("td", { class: "unit" }, run.unit),
      el("td", { class: "barcode" }, run.barcode),
      el("td", null, run.firmware),
      el("td", null, verdictBadge(run.verdict)),
      el("td", { class: "num" }, durationText(run.durationMs)),
      el("td", { class: "num" }, String(run.retries)));
  }

  async function refreshRuns() {
    const day = chosenDay();
    const runs = await getJson("api/runs?" + apiQuery({ day, limit: 50 }));
    heard(null);
    for (const run of runs) if (run.firmware) state.firmwareNames.add(run.firmware);
    const body = $("runs").tBodies[0];
    if (!runs.length) {
      replaceChildren(body, el("tr", { class: "empty-row" }, el("td", { colspan: 8 }, "No run matches.")));
    } else {
      replaceChildren(body, runs.map(runRow));
    }
    $("runs-scope").textContent = (day ? `on ${day}` : "on every day") + ` · ${runs.length} shown`;
    fillFirmwareNames();
  }

  function fillFirmwareNames() {
    const list = $("firmware-names");
    const names = Array.from(state.firmwareNames).sort();
    if (list.options.length === names.length) return;
    replaceChildren(list, names.map((name) => el("option", { value: name })));
  }

  // ---- Charts ------------------------------------------------------------

  // In the SVG's own units: about one to one with a chart's width on a
  // desktop screen, so its texts read at the page's size.
  const kBarHeight = 24, kBarGap = 12, kLabelWidth = 140, kChartWidth = 660, kValueWidth = 170;

  function emptyPlot(plot, text) {
    replaceChildren(plot, el("p", { class: "empty" }, text));
  }

  // One horizontal bar per row: a label, a track, what fills it, a text.
  function barChart(plot, rows, draw) {
    const height = rows.length * (kBarHeight + kBarGap) + kBarGap;
    const track = kChartWidth - kLabelWidth - kValueWidth;
    const svg = svgEl("svg", { viewBox: `0 0 ${kChartWidth} ${height}`, width: "100%", role: "img", class: "bars" });
    rows.forEach((row, i) => {
      const y = kBarGap + i * (kBarHeight + kBarGap);
      const g = svgEl("g", { transform: `translate(0 ${y})` });
      g.appendChild(svgEl("text", { x: kLabelWidth - 10, y: kBarHeight / 2, class: "label", "text-anchor": "end",
        "dominant-baseline": "central" }, row.label));
      g.appendChild(svgEl("rect", { x: kLabelWidth, y: 0, width: track, height: kBarHeight, rx: 4, class: "track" }));
      draw(g, row, kLabelWidth, track);
      g.appendChild(svgEl("text", { x: kLabelWidth + track + 10, y: kBarHeight / 2, class: "value",
        "dominant-baseline": "central" }, row.value));
      svg.appendChild(g);
    });
    replaceChildren(plot, svg);
  }

  function drawPassRates(rows) {
    const plot = $("chart-pass").querySelector(".plot");
    if (!rows.length) return emptyPlot(plot, "No run in this scope.");
    barChart(plot, rows.map((r) => ({ label: shown(r.firmware), rate: r.passRate,
      value: `${percentText(r.passRate)} of ${r.runs}`, title: `${r.passed} of ${r.runs} passed` })),
    (g, row, x, width) => {
      g.appendChild(svgEl("rect", { x, y: 0, width: Math.max(0, width * row.rate), height: kBarHeight, rx: 4,
        class: row.rate >= 0.95 ? "fill-pass" : row.rate >= 0.8 ? "fill-warn" : "fill-fail" },
      svgEl("title", null, row.title)));
    });
  }

  function drawDurations(rows) {
    const plot = $("chart-duration").querySelector(".plot");
    const timed = rows.filter((r) => r.p95Ms !== null);
    if (!timed.length) return emptyPlot(plot, "No run in this scope has ended.");
    const most = Math.max(...timed.map((r) => r.p95Ms));
    barChart(plot, timed.map((r) => ({ label: shown(r.firmware), median: r.medianMs, p95: r.p95Ms,
      value: `${secondsText(r.medianMs)} · ${secondsText(r.p95Ms)}` })),
    (g, row, x, width) => {
      const scale = (ms) => (most > 0 ? (width * ms) / most : 0);
      g.appendChild(svgEl("rect", { x, y: 4, width: scale(row.p95), height: kBarHeight - 8, rx: 3, class: "fill-p95" },
        svgEl("title", null, `95th percentile ${secondsText(row.p95)}`)));
      g.appendChild(svgEl("rect", { x, y: 0, width: scale(row.median), height: kBarHeight, rx: 4, class: "fill-median" },
        svgEl("title", null, `median ${secondsText(row.median)}`)));
    });
  }

  function drawSteps(steps) {
    const plot = $("chart-steps").querySelector(".plot");
    if (!steps.length) return emptyPlot(plot, "No failed run in this scope.");
    const most = Math.max(...steps.map((s) => s.runs));
    barChart(plot, steps.map((s) => ({ label: shown(s.step), runs: s.runs, value: `${s.runs} run${s.runs === 1 ? "" : "s"}` })),
      (g, row, x, width) => {
        g.appendChild(svgEl("rect", { x, y: 0, width: (width * row.runs) / most, height: kBarHeight, rx: 4, class: "fill-fail" }));
      });
  }

  // The smallest even count of 1, 2, 4, 5, 6 or 8 times a power of ten at or
  // above `n`: an axis of runs that ends there has whole round numbers at
  // its half and its end.
  function niceCeiling(n) {
    const power = Math.pow(10, Math.floor(Math.log10(n)));
    for (const m of [1, 2, 4, 5, 6, 8]) if (m * power >= n && (m * power) % 2 === 0) return m * power;
    return 10 * power;
  }

  // Stacked columns per day: passed below, the rest above, the pass rate on top.
  function drawDays(rows, lastDay) {
    const plot = $("chart-days").querySelector(".plot");
    const end = Date.parse(lastDay + "T00:00:00Z");
    const days = [];
    for (let i = kChartDays - 1; i >= 0; --i) days.push(dayText(end - i * kDayMs));
    const byDay = new Map(rows.map((r) => [r.day, r]));
    if (!rows.length) return emptyPlot(plot, "No run in these 14 days.");
    const width = 660, height = 250, left = 44, bottom = 28, top = 24;
    const most = niceCeiling(Math.max(1, ...rows.map((r) => r.runs)));
    const step = (width - left) / days.length;
    const scale = (n) => ((height - bottom - top) * n) / most;
    const svg = svgEl("svg", { viewBox: `0 0 ${width} ${height}`, width: "100%", role: "img", class: "columns" });
    for (const fraction of [0, 0.5, 1]) {
      const y = height - bottom - scale(most * fraction);
      svg.appendChild(svgEl("line", { x1: left, x2: width, y1: y, y2: y, class: "grid" }));
      svg.appendChild(svgEl("text", { x: left - 6, y, class: "axis", "text-anchor": "end", "dominant-baseline": "central" },
        String(most * fraction)));
    }
    days.forEach((day, i) => {
      const x = left + i * step + step * 0.15;
      const w = step * 0.7;
      const row = byDay.get(day);
      const g = svgEl("g", { "data-day": day });
      if (row) {
        const passed = scale(row.passed), other = scale(row.runs - row.passed);
        const base = height - bottom;
        g.appendChild(svgEl("rect", { x, y: base - passed, width: w, height: passed, class: "fill-pass" },
          svgEl("title", null, `${day}: ${row.passed} passed`)));
        g.appendChild(svgEl("rect", { x, y: base - passed - other, width: w, height: other, class: "fill-fail" },
          svgEl("title", null, `${day}: ${row.runs - row.passed} not passed`)));
        g.appendChild(svgEl("text", { x: x + w / 2, y: base - passed - other - 6, class: "value", "text-anchor": "middle" },
          Math.round(100 * row.passRate) + "%"));
      }
      g.appendChild(svgEl("text", { x: x + w / 2, y: height - bottom + 16, class: "axis", "text-anchor": "middle" },
        day.slice(5)));
      svg.appendChild(g);
    });
    replaceChildren(plot, svg);
  }

  async function refreshYield() {
    const day = chosenDay();
    const lastDay = day || todayText();
    const to = dayText(Date.parse(lastDay + "T00:00:00Z") + kDayMs);
    const from = dayText(Date.parse(lastDay + "T00:00:00Z") - (kChartDays - 1) * kDayMs);
    const [firmware, days, steps] = await Promise.all([
      getJson("api/stats?" + apiQuery({ day, by: "firmware" })),
      getJson("api/stats?" + apiQuery({ from, to, by: "day" })),
      getJson("api/failing-steps?" + apiQuery({ day })),
    ]);
    heard(null);
    for (const row of firmware) if (row.firmware) state.firmwareNames.add(row.firmware);
    $("yield-scope").textContent = day ? `on ${day}` : "on every day";
    drawPassRates(firmware);
    drawDurations(firmware);
    drawDays(days, lastDay);
    drawSteps(steps);
  }

  // ---- One run's record ----------------------------------------------------

  function field(name, value) { return [el("dt", null, name), el("dd", null, value)]; }

  function controllerText(c) {
    return c && c.version ? `${shown(c.model)} ${c.version} (CRC ${shown(c.crc)})` : "–";
  }

  function drawRecord(run) {
    $("detail-title").textContent = "Run " + run.runId;
    $("detail-json").setAttribute("href", "api/runs/" + encodeURIComponent(run.runId));
    const steps = el("table", { class: "steps" },
      el("thead", null, el("tr", null, el("th", null, "Step"), el("th", null, "Started (UTC)"),
        el("th", { class: "num" }, "Duration"), el("th", null, "Result"))),
      el("tbody", null, (run.steps || []).map((s) => el("tr", { class: "step-" + (s.result || "open") },
        el("td", null, s.name),
        el("td", null, utcText(s.startedAtMs)),
        el("td", { class: "num" }, durationText(s.durationMs)),
        el("td", null, s.result === null ? "did not end" : s.result)))));
    replaceChildren($("detail-body"),
      el("dl", { class: "fields" },
        field("Station", run.station),
        field("Unit", shown(run.unit)),
        field("Barcode", shown(run.barcode)),
        field("Firmware", shown(run.firmware)),
        field("Verdict", verdictBadge(run.verdict)),
        field("Started", utcText(run.startedAtMs)),
        field("Ended", run.endedAtMs ? utcText(run.endedAtMs) : "–"),
        field("Duration", durationText(run.durationMs)),
        field("Retries", String(run.retries)),
        field("Exit code", run.exitCode === null ? "–" : String(run.exitCode)),
        field("Image", run.image && run.image.fileName ? run.image.fileName : "–"),
        field("Controller before", controllerText(run.controllerBefore)),
        field("Controller after", controllerText(run.controllerAfter)),
        field("Tool version", shown(run.programVersion))),
      el("h3", null, "Steps"),
      (run.steps || []).length ? steps : el("p", { class: "empty" }, "No step was recorded."),
      el("h3", null, "Update log"),
      el("pre", { class: "log" }, run.updateLog || "(empty)"));
  }

  async function showRecordFromAddress() {
    const match = /^#run\/(.+)$/.exec(location.hash);
    const shade = $("run-detail");
    if (!match) {
      shade.hidden = true;
      return;
    }
    let id;
    try { id = decodeURIComponent(match[1]); } catch (e) { id = ""; }
    shade.hidden = false;
    replaceChildren($("detail-body"), el("p", { class: "empty" }, "Reading the record…"));
    try {
      drawRecord(await getJson("api/runs/" + encodeURIComponent(id)));
    } catch (error) {
      $("detail-title").textContent = "Run " + id;
      replaceChildren($("detail-body"), el("p", { class: "empty" }, error.message));
    }
  }

  // ---- Filters -------------------------------------------------------------

  function showFilters() {
    const form = $("filters");
    for (const name of ["unit", "verdict", "firmware"]) form.elements[name].value = state.filters[name];
    $("filter-station").value = state.filters.station;
    form.elements.day.value = state.allDays ? "" : chosenDay();
    $("all-days").classList.toggle("active", state.allDays);
  }

  function filtersChanged() {
    const form = $("filters");
    for (const name of ["station", "unit", "verdict", "firmware"]) state.filters[name] = form.elements[name].value.trim();
    const day = form.elements.day.value;
    state.filters.day = day === todayText() ? "" : day;
    if (day) state.allDays = false;
    writeFiltersToAddress();
    showFilters();
    restart();
  }

  function wireFilters() {
    const form = $("filters");
    let typing = null;
    form.addEventListener("submit", (e) => { e.preventDefault(); filtersChanged(); });
    form.addEventListener("change", filtersChanged);
    form.addEventListener("input", (e) => {
      if (e.target.type !== "search") return;
      clearTimeout(typing);
      typing = setTimeout(filtersChanged, 400);
    });
    $("today").addEventListener("click", () => {
      state.allDays = false;
      form.elements.day.value = todayText();
      filtersChanged();
    });
    $("all-days").addEventListener("click", () => {
      state.allDays = true;
      state.filters.day = "";
      form.elements.day.value = "";
      writeFiltersToAddress();
      showFilters();
      restart();
    });
    $("clear").addEventListener("click", () => {
      for (const name of Object.keys(state.filters)) state.filters[name] = "";
      state.allDays = false;
      writeFiltersToAddress();
      showFilters();
      restart();
    });
  }

  // ---- The loops -------------------------------------------------------------

  // Runs `work` now and then every `everyMs` after it ended, so a slow
  // answer never has a second request piled on it.
  function every(name, everyMs, work) {
    clearTimeout(state.timers[name]);
    const round = async () => {
      const token = (state.timers[name + "#"] = (state.timers[name + "#"] || 0) + 1);
      try {
        await work();
      } catch (error) {
        failed(error);
        if (error.status === 400) showFilterError(error.message);
      }
      if (state.timers[name + "#"] === token) state.timers[name] = setTimeout(round, everyMs);
    };
    round();
  }

  function showFilterError(text) {
    const box = $("filter-error");
    box.hidden = !text;
    box.textContent = text || "";
  }

  function restart() {
    showFilterError("");
    every("stations", kStationsEveryMs, async () => { await refreshStations(); await refreshRuns(); });
    every("yield", kYieldEveryMs, refreshYield);
  }

  function start() {
    readFiltersFromAddress();
    showFilters();
    wireFilters();
    window.addEventListener("hashchange", showRecordFromAddress);
    document.addEventListener("keydown", (e) => { if (e.key === "Escape" && location.hash) location.hash = ""; });
    $("run-detail").addEventListener("click", (e) => { if (e.target === $("run-detail")) location.hash = ""; });
    showRecordFromAddress();
    restart();
    setInterval(() => { showHeard(); drawStations(); }, kTickMs);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
