// What the benchmarks run inside the page, in Chromium (browser_bench.mjs) and in the real window
// (window_bench.mjs, as a user script): the workspace's date, commands in flight, changes to the
// document and frames, and the steps the benchmarks take (a sidebar click, a filter, a button).
// The function is sent to the page as its source text, so it refers to nothing outside itself.

// Installed before the page's own scripts. The page's date is the workspace's "today", shifted by
// a constant so that the clock still runs. Commands count as in flight until their body is read.
export function instrument({ shift }) {
  const RealDate = Date;
  class WorkspaceDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(RealDate.now() + shift);
      else super(...args);
    }
    static now() {
      return RealDate.now() + shift;
    }
  }
  window.Date = WorkspaceDate;

  const bench = { pending: 0, mutations: 0, lastMutation: 0 };
  window.__bench = bench;
  // A command is in flight from its fetch until its body is read, and so is every body read from
  // a response or through a reader of its own (the page's transport reads a packed or pieced
  // answer piece by piece), until the reader is done, let go or cancelled.
  const realFetch = window.fetch.bind(window);
  const inFlight = (promise) => {
    bench.pending += 1;
    return promise.finally(() => {
      bench.pending -= 1;
    });
  };
  window.fetch = (...args) => inFlight(realFetch(...args));
  for (const reader of ['text', 'json', 'arrayBuffer', 'blob']) {
    const read = Response.prototype[reader];
    Response.prototype[reader] = function (...args) {
      return inFlight(read.apply(this, args));
    };
  }
  const getReader = ReadableStream.prototype.getReader;
  ReadableStream.prototype.getReader = function (...args) {
    const reader = getReader.apply(this, args);
    let reading = true;
    bench.pending += 1;
    const finish = () => {
      if (!reading) return;
      reading = false;
      bench.pending -= 1;
    };
    const { read, releaseLock, cancel } = reader;
    reader.read = () => read.call(reader).then((chunk) => {
      if (chunk.done) finish();
      return chunk;
    }, (error) => {
      finish();
      throw error;
    });
    reader.releaseLock = () => {
      finish();
      releaseLock.call(reader);
    };
    reader.cancel = (reason) => {
      finish();
      return cancel.call(reader, reason);
    };
    return reader;
  };
  new MutationObserver((records) => {
    bench.mutations += records.length;
    bench.lastMutation = performance.now();
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });

  const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
  // Drawn rows only: a windowed list stands for the others with blank rows (data-gap).
  const rowsOf = (root) => root.querySelectorAll('tbody tr:not([data-gap]), [role=rowgroup] [role=row]');

  // Runs `act`, then waits until no command is in flight, the document changed and then stayed
  // unchanged through a frame, and `ready()` holds (checked for two more frames, so a pause
  // between two steps of the page is not taken for its end). Answers the milliseconds from the act
  // to the frame that painted the first change after which `ready()` held (`painted`: what the
  // user first sees, such as a list drawn from an answer the page kept), and to the frame that
  // painted the last change (`settled`: every answer in and drawn).
  bench.settle = async (act, ready) => {
    const since = bench.mutations;
    await frame();
    const start = performance.now();
    act();
    let previous = start;
    let shown = null;
    let painted = null;
    let settled = null;
    let quiet = 0;
    for (;;) {
      const now = await frame();
      if (now - start > 600_000) throw new Error(`not settled after ${Math.round(now - start)} ms`);
      if (shown !== null && painted === null) painted = now;
      if (shown === null && bench.mutations > since && ready()) shown = now;
      const still = bench.pending === 0 && bench.mutations > since && bench.lastMutation < previous && ready();
      if (still) {
        if (quiet === 0) settled = now;
        quiet += 1;
        if (quiet === 3) return { painted: (painted ?? settled) - start, settled: settled - start };
      } else {
        quiet = 0;
      }
      previous = now;
    }
  };

  // Until nothing is in flight and the document has not changed for three frames.
  bench.idle = async () => {
    let quiet = 0;
    let previous = await frame();
    while (quiet < 3) {
      const now = await frame();
      quiet = bench.pending === 0 && bench.lastMutation < previous ? quiet + 1 : 0;
      previous = now;
    }
  };

  const byText = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim() === text);
  // The page's select that offers `optionValue` (the status filter offers "alle", the technician
  // filter "none").
  const selectWith = (optionValue) =>
    [...document.querySelectorAll('main select')].find((s) => [...s.options].some((o) => o.value === optionValue));
  const choose = (value, optionValue) => {
    const select = selectWith(optionValue);
    if (!select) return false;
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
  };
  const hasRows = () => rowsOf(document.querySelector('main') ?? document).length > 0;
  // An open dialog whose every enabled picker offers something beyond its first option (the
  // "please choose" or "none"): the dialog can be filled in.
  const dialogReady = () => {
    const dialog = document.querySelector('dialog[open]');
    return dialog !== null && [...dialog.querySelectorAll('select')].every((select) => select.disabled || select.options.length > 1);
  };

  // A sidebar click until the list's rows are painted; with `value`, the status filter is set to
  // it as soon as the page shows the filter.
  bench.navigate = (label, value) => bench.settle(() => {
    byText('nav a', label).click();
    if (value === undefined) return;
    const wait = () => (choose(value, 'alle') ? undefined : requestAnimationFrame(wait));
    wait();
  }, hasRows);
  // A filter's change until the list is painted again.
  bench.change = (value, optionValue = value) => bench.settle(() => choose(value, optionValue), hasRows);
  // A button of the page until its dialog can be filled in, and until every answer is in.
  bench.open = (label) => bench.settle(() => byText('main button', label).click(), dialogReady);
  // The first employee the technician filter offers.
  bench.technician = () => [...selectWith('none').options].find((o) => o.value && o.value !== 'none').value;
  bench.counts = () => {
    const main = document.querySelector('main');
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
    let nodes = 0;
    while (walker.nextNode()) nodes += 1;
    return { rows: rowsOf(main).length, nodes };
  };
  // The element that scrolls the list: its nearest scrolling ancestor, or the page.
  bench.scroller = () => {
    let element = (document.querySelector('main table') ?? document.querySelector('table'))?.parentElement ?? null;
    while (element) {
      const style = getComputedStyle(element);
      if (/(auto|scroll)/.test(style.overflowY) && element.scrollHeight > element.clientHeight + 1) return element;
      element = element.parentElement;
    }
    return document.scrollingElement;
  };
  bench.scrollFrames = async (frames, step) => {
    const scroller = bench.scroller();
    scroller.scrollTop = 0;
    await frame();
    await frame();
    const times = [];
    for (let n = 0; n <= frames; n += 1) {
      times.push(await frame());
      scroller.scrollTop += step;
    }
    const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
    const mean = gaps.reduce((s, g) => s + g, 0) / gaps.length;
    return { mean, median: gaps[Math.floor(gaps.length / 2)], p95: gaps[Math.floor(gaps.length * 0.95)], scrolled: scroller.scrollTop };
  };
  // A command as the page's transport sends it, its answer unpacked where it came packed.
  bench.command = async (name, args) => {
    const started = performance.now();
    const response = await realFetch(`/ipc/${name}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Korvanta-Accept-Encoding': 'gzip' },
      body: JSON.stringify(args),
    });
    const packed = response.headers.get('X-Korvanta-Content-Encoding') === 'gzip';
    const text = packed
      ? await new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).text()
      : await response.text();
    const answered = performance.now();
    const value = JSON.parse(text);
    return { answer: answered - started, parse: performance.now() - answered, bytes: text.length, packed, rows: Array.isArray(value) ? value.length : null };
  };
}
