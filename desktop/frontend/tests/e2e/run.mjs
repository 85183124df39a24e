// End-to-end test of the front end in Debian's Chromium, driven by playwright-core, against the
// test harness's HTTP mode (the real start-up and dispatcher on a fresh data folder).
//
//   node tests/e2e/run.mjs --harness build/bin/korvanta-harness
//   node tests/e2e/run.mjs --url http://127.0.0.1:PORT/?token=TOKEN   (a server already running)
//   ... --record-look   writes tests/e2e/look.json from this run instead of comparing with it
//
// Ends with the line "N passed, N failed" and exits non-zero when a check failed.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import { caseDocumentFlow } from './flows/case_documents.mjs';
import { caseViewFlow } from './flows/caseview.mjs';
import { customerFlow } from './flows/customers.mjs';
import { dashboardFlow, startPageFlow } from './flows/dashboard.mjs';
import { emailFlow } from './flows/email.mjs';
import { exportFlow } from './flows/exports.mjs';
import { invoiceFlow } from './flows/invoices.mjs';
import { keyboardFlow } from './flows/keyboard.mjs';
import { jobFlow } from './flows/jobs.mjs';
import { languageFlow } from './flows/language.mjs';
import { listFlow } from './flows/lists.mjs';
import { lookFlow } from './flows/look.mjs';
import { photoFlow } from './flows/photos.mjs';
import { reminderFlow } from './flows/reminders.mjs';
import { screenFlow, vehicleBarFlow } from './flows/screen.mjs';
import { settingsFlow } from './flows/settings.mjs';
import { settingsDataFlow } from './flows/settings_data.mjs';
import { smallWindowFlow } from './flows/small_window.mjs';
import { shellFlow } from './flows/shell.mjs';
import { vehicleFlow } from './flows/vehicles.mjs';
import { startSmtpPeer } from './smtp_peer.mjs';
import { WORKSPACE_NOW, copyWorkspace, workspaceFixture } from '../../../../bench/workspace/generate.mjs';

const CHROMIUM = process.env.KORVANTA_CHROMIUM ?? '/usr/bin/chromium';
// The rows of each list of the generated workspace the list flow reads.
const LIST_ROWS = 300;
const START_TIMEOUT_MS = 30_000;
// A quiet browser: nothing of its own goes to the network, and every run starts from a fresh profile.
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function option(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : undefined;
}

// What the harness reports on its standard error (the dialogs it answers, the events to the page,
// the files it would open): passed on as it comes, and kept, so that a flow waits for the report
// itself rather than for a while.
function keepReports(stream) {
  const lines = [];
  const waiting = new Set();
  createInterface({ input: stream }).on('line', (line) => {
    process.stderr.write(`${line}\n`);
    lines.push(line);
    for (const waiter of waiting) waiter();
  });
  return {
    // A mark to wait from: only lines reported after it count.
    mark: () => lines.length,
    // The match of the first line after the mark that matches, e.g. /^korvanta-harness: open (.*)$/.
    next(pattern, mark, timeoutMs = 30_000) {
      return new Promise((resolve, reject) => {
        const look = () => {
          for (let index = mark; index < lines.length; index += 1) {
            const match = pattern.exec(lines[index]);
            if (!match) continue;
            clearTimeout(timer);
            waiting.delete(look);
            resolve(match);
            return;
          }
        };
        const timer = setTimeout(() => {
          waiting.delete(look);
          reject(new Error(`the harness reported no line like ${pattern}`));
        }, timeoutMs);
        waiting.add(look);
        look();
      });
    },
  };
}

// Starts the harness on a fresh data folder, or on a copy of `workspace` (with its clock at `now`),
// and answers the address it prints first.
async function startHarness(binary, smtpCaFile, { workspace = null, now = null } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'korvanta-e2e-'));
  if (workspace) copyWorkspace(workspace, join(dataDir, 'data'));
  // Files it opens go to a cache folder of the run's own, never the user's.
  const env = { ...process.env, XDG_CACHE_HOME: join(dataDir, 'cache') };
  const clock = now ? ['--now', now] : [];
  const child = spawn(binary, ['--data-dir', join(dataDir, 'data'), '--http', '0', '--smtp-ca-file', smtpCaFile, ...clock], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env,
  });
  const reports = keepReports(child.stderr);
  const firstLine = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the harness printed no address')), START_TIMEOUT_MS);
    createInterface({ input: child.stdout }).once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`the harness ended early (${code})`)));
  });
  const stop = () => {
    child.kill('SIGTERM');
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    return { url: await firstLine, reports, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

const results = [];

async function check(name, body) {
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name}`);
  } catch (error) {
    const reason = String(error?.message ?? error).split('\n')[0];
    results.push({ name, ok: false, reason });
    console.log(`FAIL ${name}\n     ${reason}`);
  }
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

async function main() {
  const given = option('--url');
  const smtp = await startSmtpPeer();
  const profile = mkdtempSync(join(tmpdir(), 'korvanta-e2e-profile-'));
  let harness = null;
  let context;
  // A harness or browser that does not start leaves no mail server or folder behind.
  try {
    harness = given ? null : await startHarness(option('--harness') ?? 'build/bin/korvanta-harness', smtp.caFile);
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_ARGS,
      locale: 'de-DE',
      // The smallest screen the views are made for: nothing may clip or open out of sight here.
      viewport: { width: 1366, height: 768 },
    });
  } catch (error) {
    harness?.stop();
    smtp.stop();
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const url = given ?? harness.url;
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.goto(url);
    const origin = new URL(url).origin;

    await check('a fresh workspace opens on the setup form', async () => {
      await page.getByRole('heading', { name: 'Willkommen bei Korvanta' }).waitFor();
      expectEqual(await page.inputValue('input[name=device_name]'), 'Werkstatt-PC', 'default device name');
      expectEqual(await page.getByRole('main').count(), 1, 'the form in a main region');
    });

    // The list follows the back end, which checks the business, the computer and then the owner.
    await check('three empty fields are each marked required and listed in order', async () => {
      await page.fill('input[name=device_name]', '');
      await page.getByRole('button', { name: 'Arbeitsbereich anlegen' }).click();
      await page.getByText('Bitte die markierten Felder prüfen.').waitFor();
      const lines = await page.locator('[role=alert] li').allInnerTexts();
      expectEqual(
        lines,
        ['Name des Betriebs: Pflichtfeld', 'Name dieses Computers: Pflichtfeld', 'Ihr Name: Pflichtfeld'],
        'listed field errors',
      );
    });

    await check('typing into a marked field removes only its mark', async () => {
      await page.fill('input[name=organization_name]', 'Muster Dellentechnik');
      const lines = await page.locator('[role=alert] li').allInnerTexts();
      expectEqual(lines, ['Name dieses Computers: Pflichtfeld', 'Ihr Name: Pflichtfeld'], 'remaining field errors');
      await page.getByText('Bitte die markierten Felder prüfen.').waitFor();
    });

    await check('creating the workspace opens the main layout', async () => {
      await page.fill('input[name=owner_display_name]', 'Anna Muster');
      await page.fill('input[name=device_name]', 'Werkstatt-PC');
      await page.getByRole('button', { name: 'Arbeitsbereich anlegen' }).click();
      await page.getByRole('navigation', { name: 'Hauptnavigation' }).waitFor();
      await page.getByText('Muster Dellentechnik', { exact: true }).waitFor();
    });

    await check('a path that no route names shows the start page', async () => {
      await page.goto(`${origin}/#/nirgends`);
      await page.waitForURL(/#\/$/);
    });

    // The view families, in order: each builds on the records the one before created.
    // Without a harness of its own the run sees no reports: the flows that wait for one fail.
    const reports = harness?.reports ?? { mark: () => 0, next: async (pattern) => { throw new Error(`no harness reports to find ${pattern} in`); } };
    const flow = { page, origin, check, expectEqual, smtp, reports, state: {}, record: process.argv.includes('--record-look') };
    await startPageFlow(flow);
    await customerFlow(flow);
    await vehicleFlow(flow);
    await jobFlow(flow);
    await lookFlow(flow);
    await shellFlow(flow);
    await caseViewFlow(flow);
    await photoFlow(flow);
    await settingsFlow(flow);
    await invoiceFlow(flow);
    await screenFlow(flow);
    await caseDocumentFlow(flow);
    await settingsDataFlow(flow);
    // After the restore, which would take back what it sent.
    await emailFlow(flow);
    await exportFlow(flow);
    await smallWindowFlow(flow);
    await dashboardFlow(flow);
    await languageFlow(flow);
    await keyboardFlow(flow);
    // Sets the browser's clock a day on for good: it comes after every flow that reads today.
    await reminderFlow(flow);
    await vehicleBarFlow(flow);

    await check('the chosen language is kept across a reload', async () => {
      await page.evaluate(() => localStorage.setItem('korvanta.locale', 'hr'));
      await page.reload();
      await page.getByRole('link', { name: 'Kupci' }).waitFor();
      expectEqual(await page.evaluate(() => document.documentElement.lang), 'hr', 'page language');
    });

    // The lists at a workshop's scale: a generated workspace of a few hundred rows of real length,
    // kept beside the build (made on the first run) and read from a copy, on a page of its own
    // whose clock stands at the workspace's day.
    if (harness) {
      const binary = resolve(option('--harness') ?? 'build/bin/korvanta-harness');
      const { dataDir } = await workspaceFixture({ harness: binary, scale: LIST_ROWS, root: join(dirname(dirname(binary)), 'bench-fixtures') });
      const generated = await startHarness(binary, smtp.caFile, { workspace: dataDir, now: WORKSPACE_NOW });
      const listPage = await context.newPage();
      try {
        listPage.on('pageerror', (error) => pageErrors.push(error.message));
        // In front, so that its frames run as the user's page's do.
        await listPage.bringToFront();
        await listPage.clock.setFixedTime(new Date(WORKSPACE_NOW));
        await listPage.goto(generated.url);
        await listPage.getByRole('navigation', { name: 'Hauptnavigation' }).waitFor();
        await listFlow({ ...flow, page: listPage, origin: new URL(generated.url).origin, reports: generated.reports });
      } finally {
        await listPage.close();
        generated.stop();
      }
    }

    await check('the page ran without uncaught errors', async () => {
      expectEqual(pageErrors, [], 'page errors');
    });
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
    harness?.stop();
    smtp.stop();
  }
  const failed = results.filter((result) => !result.ok);
  // Repeated last, so that the end of a long log, which is what a CI report keeps, names them.
  for (const { name, reason } of failed) console.log(`failed: ${name}\n        ${reason}`);
  console.log(`${results.length - failed.length} passed, ${failed.length} failed`);
  process.exitCode = failed.length ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  console.log(`${results.filter((r) => r.ok).length} passed, ${results.filter((r) => !r.ok).length + 1} failed`);
  process.exitCode = 1;
});
