// The front end in Debian's Chromium at 1366 x 768, driven by playwright-core as the browser flows
// drive it, against the harness's HTTP mode on a copy of a generated workspace: the workshop's
// 10,000 jobs and the same generator's 50-row workspace, each figure beside its floor, fastest of
// three. Run by hand:
//
//   node bench/browser/browser_bench.mjs [--harness build/bin/korvanta-harness] [--repeat 3]
//        [--scales full,small] [--json FILE] [--fixture-root build/bench-fixtures]
//
// The workspaces are the kept fixtures of bench/workspace/generate.mjs (built on the first run,
// several minutes for the full one). What is timed, from the moment of the click or the change:
// until the page has answered every command it sent, stopped changing its document and painted a
// frame after that. The floors: the 50-row workspace for the first screens, filters and dialogs;
// 400 rows as the most any list may put into the page; a plain <table> of the same 10,000 jobs in
// the same browser for scrolling; the round trip of app_status for the commands.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { WORKSPACE_NOW, copyWorkspace, workspaceFixture } from '../workspace/generate.mjs';
import { instrument } from './page_probe.mjs';

const REPOSITORY = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The front end's own copy of playwright-core.
const { chromium } = createRequire(join(REPOSITORY, 'desktop', 'frontend', 'package.json'))('playwright-core');

const CHROMIUM = process.env.KORVANTA_CHROMIUM ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
const VIEWPORT = { width: 1366, height: 768 };
const ROW_LIMIT = 400;

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : fallback;
}

// ---- The harness in HTTP mode on a copy of the workspace

async function startHarness(binary, dataDir, scratch) {
  const child = spawn(binary, ['--data-dir', dataDir, '--http', '0', '--now', WORKSPACE_NOW], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, XDG_CACHE_HOME: join(scratch, 'cache') },
  });
  const errors = [];
  createInterface({ input: child.stderr }).on('line', (line) => errors.push(line));
  const url = await new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error('the harness printed no address within a minute')), 60_000);
    createInterface({ input: child.stdout }).once('line', (line) => {
      clearTimeout(timer);
      resolveUrl(line.trim());
    });
    child.once('exit', (code) => reject(new Error(`the harness ended early (${code}): ${errors.join(' | ')}`)));
  });
  return { url, stop: () => child.kill('SIGTERM') };
}

// ---- One workspace in one browser

async function measureWorkspace(page, repeat, log) {
  const results = {};
  const keep = (name, value) => {
    results[name] = results[name] === undefined ? value : Math.min(results[name], value);
  };
  // A settled step keeps both its times, a command its one.
  const best = (name, value) => {
    if (typeof value === 'number') {
      log(`  ${name} ${Math.round(value)} ms`);
      keep(name, value);
      return;
    }
    log(`  ${name} painted ${Math.round(value.painted)} ms, settled ${Math.round(value.settled)} ms`);
    keep(name, value.painted);
    keep(`${name}Settled`, value.settled);
  };
  const home = async () => {
    await page.goto(`${new URL(page.url()).origin}/#/`);
    await page.getByRole('navigation', { name: 'Hauptnavigation' }).waitFor();
    await page.evaluate(() => window.__bench.idle());
  };
  const inPage = (body, arg) => page.evaluate(body, arg);
  const closeDialog = async () => {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('dialog[open]'));
  };
  const counts = {};

  for (let round = 0; round < repeat; round += 1) {
    log(`round ${round + 1} of ${repeat}`);
    for (const [name, label] of [['openJobs', 'Aufträge'], ['vehicles', 'Fahrzeuge'], ['invoices', 'Rechnungen'], ['customers', 'Kunden']]) {
      await home();
      best(name, await inPage((text) => window.__bench.navigate(text), label));
      counts[name] = await inPage(() => window.__bench.counts());
    }
    await home();
    best('allJobsFromNavigation', await inPage(() => window.__bench.navigate('Aufträge', 'alle')));

    await home();
    await inPage(() => window.__bench.navigate('Aufträge'));
    best('allJobsAfterFilter', await inPage(() => window.__bench.change('alle')));
    counts.allJobs = await inPage(() => window.__bench.counts());
    best('statusBackToOpen', await inPage(() => window.__bench.change('offen', 'alle')));
    await inPage(() => window.__bench.change('alle'));
    const technician = await inPage(() => window.__bench.technician());
    best('technicianNarrow', await inPage((id) => window.__bench.change(id, 'none'), technician));
    best('technicianBackToAll', await inPage(() => window.__bench.change('', 'none')));

    const scroll = await inPage(() => window.__bench.scrollFrames(120, 90));
    if (!results.scroll || scroll.mean < results.scroll.mean) results.scroll = scroll;

    best('newJobDialog', await inPage(() => window.__bench.open('Auftrag')));
    await closeDialog();
    await home();
    await inPage(() => window.__bench.navigate('Rechnungen'));
    best('newInvoiceDialog', await inPage(() => window.__bench.open('Neue Rechnung')));
    await closeDialog();
    await home();
    await page.goto(`${new URL(page.url()).origin}/#/kalender`);
    await page.getByRole('button', { name: 'Termin planen' }).first().waitFor();
    await inPage(() => window.__bench.idle());
    best('planDialog', await inPage(() => window.__bench.open('Termin planen')));
    await closeDialog();

    for (const [name, command, args] of [
      ['appStatus', 'app_status', {}],
      ['listJobs', 'list_jobs', { status: null }],
      ['listDocuments', 'list_documents', { from: `${WORKSPACE_NOW.slice(0, 4)}-01-01`, to: `${WORKSPACE_NOW.slice(0, 4)}-12-31` }],
    ]) {
      const figures = await inPage(([c, a]) => window.__bench.command(c, a), [command, args]);
      best(`${name}Answer`, figures.answer);
      best(`${name}Parse`, figures.parse);
      counts[name] = { bytes: figures.bytes, rows: figures.rows };
    }
  }
  return { ...results, counts };
}

// The floor for scrolling: the same jobs as a plain table, in a page of its own in the same browser.
async function plainTable(context, page, repeat) {
  const jobs = await page.evaluate(async () => {
    const response = await fetch('/ipc/list_jobs', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"status":null}' });
    return (await response.json()).map((j) => [j.job_number, j.status, j.customer_name, j.vehicle_label ?? '', j.damage_description ?? '', j.employee_name ?? '', j.created_at]);
  });
  const escape = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;');
  const rows = jobs.map((cells) => `<tr>${cells.map((c) => `<td>${escape(c)}</td>`).join('')}</tr>`).join('');
  const plain = await context.newPage();
  await plain.setContent(`<!doctype html><style>body{font:14px sans-serif;margin:0}td{padding:8px 12px;border-bottom:1px solid #ddd;white-space:nowrap}</style><table>${rows}</table>`);
  await plain.evaluate(instrument, { shift: 0 });
  let bestScroll = null;
  for (let round = 0; round < repeat; round += 1) {
    const scroll = await plain.evaluate(() => window.__bench.scrollFrames(120, 90));
    if (!bestScroll || scroll.mean < bestScroll.mean) bestScroll = scroll;
  }
  await plain.close();
  return { ...bestScroll, rows: jobs.length };
}

async function runScale({ harness, scale, repeat, root, log }) {
  const { dataDir, summary } = await workspaceFixture({ harness, scale, root, log });
  const scratch = mkdtempSync(join(tmpdir(), 'korvanta-browser-bench-'));
  const profile = join(scratch, 'profile');
  let server = null;
  let context = null;
  try {
    copyWorkspace(dataDir, join(scratch, 'data'));
    server = await startHarness(harness, join(scratch, 'data'), scratch);
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, locale: 'de-DE', viewport: VIEWPORT,
    });
    await context.addInitScript(instrument, { shift: Date.parse(WORKSPACE_NOW) - Date.now() });
    const page = context.pages()[0] ?? (await context.newPage());
    // A page that draws thousands of rows may be busy for a long while before it answers.
    page.setDefaultTimeout(300_000);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(server.url);
    await page.getByRole('navigation', { name: 'Hauptnavigation' }).waitFor();
    // Past the first look for updates, which would otherwise fall into a measurement.
    await page.waitForTimeout(6000);
    log(`${scale}: measuring (${summary.jobs} jobs)`);
    const figures = await measureWorkspace(page, repeat, log);
    if (scale !== 'small') figures.plainTable = await plainTable(context, page, repeat);
    if (errors.length) throw new Error(`the page reported errors: ${errors.join(' | ')}`);
    return { summary, figures };
  } finally {
    await context?.close();
    server?.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
}

// ---- Report

const ms = (value) => (value === undefined ? '–' : `${value < 100 ? value.toFixed(1) : Math.round(value)} ms`);

function report(big, small) {
  const lines = [];
  const verdicts = [];
  const b = big.figures;
  const s = small.figures;
  const few = `${small.summary.jobs} rows`;
  const row = (what, value, floor, floorName, limit, after = '') => {
    const ratio = value / floor;
    const held = ratio <= limit;
    verdicts.push(held);
    lines.push(`${what.padEnd(36)} ${ms(value).padStart(10)}   ${floorName} ${ms(floor).padStart(9)}   ${ratio.toFixed(2).padStart(6)}x  target <= ${limit}x  ${(held ? 'held' : 'MISSED').padEnd(6)}${after}`);
  };
  // Judged on the first paint; the time until every answer is in and drawn beside it.
  const painted = (key, what) =>
    row(what, b[key], s[key], few, 2, `   settled ${ms(b[`${key}Settled`])} (${few} ${ms(s[`${key}Settled`])})`);
  lines.push(`Workspaces: ${big.summary.jobs} jobs (${big.summary.openJobs} open), ${big.summary.vehicles} vehicles, ${big.summary.customers} customers, ${big.summary.invoices} invoices; beside ${small.summary.jobs} jobs.`);
  lines.push('', 'First screen, from the sidebar click until the rows are painted (fastest of the runs):');
  for (const [key, what] of [
    ['openJobs', 'open jobs'], ['allJobsAfterFilter', 'all jobs after the filter change'], ['allJobsFromNavigation', 'all jobs from navigation'],
    ['vehicles', 'vehicles'], ['invoices', 'invoices of the year'], ['customers', 'customers'],
  ]) painted(key, what);
  lines.push('', `Rows and nodes in the page (limit ${ROW_LIMIT} rows):`);
  for (const key of ['openJobs', 'allJobs', 'vehicles', 'invoices', 'customers']) {
    const c = b.counts[key];
    const held = c.rows <= ROW_LIMIT;
    verdicts.push(held);
    lines.push(`${key.padEnd(20)} ${String(c.rows).padStart(6)} rows ${String(c.nodes).padStart(8)} nodes   ${few}: ${String(s.counts[key].rows).padStart(4)} rows ${String(s.counts[key].nodes).padStart(6)} nodes  ${held ? 'held' : 'MISSED'}`);
  }
  lines.push('', `Scrolling the ${big.summary.jobs} jobs, frame times (mean; median and 95th percentile beside):`);
  row('jobs list, mean frame', b.scroll.mean, b.plainTable.mean, 'plain table', 1.5);
  lines.push(`   median ${ms(b.scroll.median)}, p95 ${ms(b.scroll.p95)}, ${b.scroll.scrolled} px scrolled; plain table median ${ms(b.plainTable.median)}, p95 ${ms(b.plainTable.p95)}, ${b.plainTable.scrolled} px (${b.plainTable.rows} rows)`);
  lines.push('', 'Filters until painted; dialogs until every picker offers its rows (the head of a long list) and painted:');
  for (const [key, what] of [
    ['statusBackToOpen', 'status filter "Alle" -> "Offene"'], ['technicianNarrow', 'technician filter, one technician'],
    ['technicianBackToAll', 'technician filter, back to all'],
  ]) painted(key, what);
  for (const [key, what] of [['newJobDialog', 'new-job dialog'], ['newInvoiceDialog', 'new-invoice dialog'], ['planDialog', 'plan dialog']]) {
    painted(key, what);
  }
  lines.push('', 'Commands as the page sees them (answer over HTTP, then JSON.parse):');
  for (const name of ['listJobs', 'listDocuments']) {
    lines.push(`${name.padEnd(16)} ${ms(b[`${name}Answer`]).padStart(10)} + parse ${ms(b[`${name}Parse`]).padStart(9)}  ${(b.counts[name].bytes / 1e6).toFixed(1)} MB, ${b.counts[name].rows} rows   ${few} ${ms(s[`${name}Answer`])} + ${ms(s[`${name}Parse`])}   app_status round trip ${ms(b.appStatusAnswer)}`);
  }
  lines.push('', `${verdicts.filter(Boolean).length} of ${verdicts.length} targets held.`);
  return lines.join('\n');
}

async function main() {
  const harness = resolve(option('--harness', join(REPOSITORY, 'build', 'bin', 'korvanta-harness')));
  const repeat = Number(option('--repeat', '3'));
  const [bigScale, smallScale] = option('--scales', 'full,small').split(',');
  const root = option('--fixture-root');
  const log = (line) => console.error(line);
  const big = await runScale({ harness, scale: bigScale, repeat, root: root && resolve(root), log });
  // The same scale twice (a smoke run) is measured once.
  const small = smallScale === bigScale ? big : await runScale({ harness, scale: smallScale, repeat, root: root && resolve(root), log });
  console.log(report(big, small));
  const json = option('--json');
  if (json) writeFileSync(json, `${JSON.stringify({ big, small }, null, 2)}\n`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
