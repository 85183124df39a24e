// The program itself on the workshop's generated workspace: how long a start waits until app_status
// answers, beside SQLite's own quick_check of the same file, and the real window under Xvfb
// (build/bin/window_bench): the web process's CPU time for each switch of the jobs list and on to
// the invoices (target: under one second each), and its memory with all jobs shown beside its
// memory on the dashboard (target: within 1.5 times). Fastest of three. Run by hand:
//
//   node bench/window/window_bench.mjs [--harness build/bin/korvanta-harness] [--scale full] [--repeat 3]
//        [--bin build/bin/window_bench] [--fixture-root build/bench-fixtures]
//
// The workspace is the kept fixture of bench/workspace/generate.mjs, copied for the run.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { instrument } from '../browser/page_probe.mjs';
import { WORKSPACE_NOW, copyWorkspace, workspaceFixture } from '../workspace/generate.mjs';

const REPOSITORY = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const WITH_DISPLAY = join(REPOSITORY, 'desktop', 'shell', 'tests', 'with_display.sh');

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : fallback;
}

// Runs a program to its end; answers its standard output, its exit code and how long it took.
// With `passErrors`, what it writes on standard error is passed on as it comes.
function run(binary, args, { env = process.env, input = null, untilLine = false, passErrors = false } = {}) {
  return new Promise((resolveRun, reject) => {
    const started = performance.now();
    const child = spawn(binary, args, { stdio: ['pipe', 'pipe', 'pipe'], env });
    let out = '';
    let err = '';
    let answered = null;
    child.stderr.on('data', (d) => {
      err += d;
      if (passErrors) process.stderr.write(d);
    });
    if (untilLine) {
      // The time until the first answer line, not until the program has ended.
      createInterface({ input: child.stdout }).once('line', (line) => {
        answered = performance.now() - started;
        out = line;
        child.stdin.end();
      });
    } else {
      child.stdout.on('data', (d) => (out += d));
    }
    if (input !== null) child.stdin.write(input);
    if (!untilLine) child.stdin.end();
    child.once('error', reject);
    child.once('exit', (code) => resolveRun({ out, err, code, ms: answered ?? performance.now() - started }));
  });
}

async function startFigures(harness, dataDir, repeat) {
  const start = async () => {
    const result = await run(harness, ['--data-dir', dataDir, '--now', WORKSPACE_NOW], {
      input: '{"command":"app_status","args":{}}\n',
      untilLine: true,
    });
    const answer = JSON.parse(result.out);
    if (answer.ok?.state !== 'ready') throw new Error(`app_status answered ${result.out.slice(0, 300)}`);
    return result.ms;
  };
  const quickCheck = async () => {
    // Opened for writing, as the program opens it: on such a connection the check also evaluates
    // every row's CHECK constraints again (json_valid over each stored event among them), which a
    // read-only check passes over, so the read-only figure would be a floor for a lesser check.
    const result = await run('sqlite3', [join(dataDir, 'korvanta.db'), 'PRAGMA quick_check;']);
    if (result.out.trim() !== 'ok') throw new Error(`quick_check answered ${result.out.slice(0, 300)} ${result.err}`);
    return result.ms;
  };
  // Taken in turns, so that both meet the disk alike: the copy just made is still being written
  // back for a while, and whichever ran first would pay for it.
  const best = { start: Infinity, quickCheck: Infinity };
  for (let i = 0; i < repeat; i += 1) {
    best.start = Math.min(best.start, await start());
    best.quickCheck = Math.min(best.quickCheck, await quickCheck());
  }
  return best;
}

async function main() {
  const harness = resolve(option('--harness', join(REPOSITORY, 'build', 'bin', 'korvanta-harness')));
  const binary = resolve(option('--bin', join(REPOSITORY, 'build', 'bin', 'window_bench')));
  const scale = option('--scale', 'full');
  const repeat = Number(option('--repeat', '3'));
  const root = option('--fixture-root');
  const log = (line) => console.error(line);
  const { dataDir, summary } = await workspaceFixture({ harness, scale, root: root && resolve(root), log });
  const scratch = mkdtempSync(join(tmpdir(), 'korvanta-window-bench-'));
  try {
    const copy = copyWorkspace(dataDir, join(scratch, 'data'));
    const started = await startFigures(harness, copy, repeat);
    const probe = join(scratch, 'probe.js');
    writeFileSync(probe, `(${instrument.toString()})(${JSON.stringify({ shift: Date.parse(WORKSPACE_NOW) - Date.now() })});\n`);
    if (!existsSync(binary)) throw new Error(`${binary} is not built (cmake --build build --target window_bench)`);
    log(`${scale}: the window on ${summary.jobs} jobs`);
    const window = await run(WITH_DISPLAY, [binary, '--data-dir', copy, '--now', WORKSPACE_NOW, '--probe', probe, '--repeat', String(repeat)], { passErrors: true });
    if (window.code === 77) {
      console.log('skipped: the window needs xvfb-run');
      process.exitCode = 77;
      return;
    }
    if (window.code !== 0) throw new Error(`window_bench ended with ${window.code}: ${window.err}`);
    const figures = JSON.parse(window.out.trim().split('\n').at(-1));

    const lines = [];
    const s = (value) => `${value.toFixed(2)} s`;
    lines.push(`Workspace: ${summary.jobs} jobs (${summary.openJobs} open), ${summary.invoices} invoices, database ${(summary.databaseBytes / 1e6).toFixed(0)} MB; window ${figures.window}.`);
    lines.push('', `Start until app_status answers ${Math.round(started.start)} ms   SQLite's quick_check of the file ${Math.round(started.quickCheck)} ms   ${(started.start / started.quickCheck).toFixed(2)}x (both with their process start, fastest of ${repeat})`);
    lines.push('', `Busy web process per step (CPU time, fastest of ${repeat}; the page's own time until painted beside it; target under 1 s):`);
    for (const [key, what] of [
      ['jobs_open_from_dashboard', 'dashboard -> jobs ("Offene")'],
      ['jobs_open_to_all', '"Offene" -> "Alle"'],
      ['jobs_all_to_open', '"Alle" -> "Offene"'],
      ['jobs_all_to_invoices', 'all jobs -> invoices'],
    ]) {
      const step = figures.steps[key];
      const held = key === 'jobs_open_from_dashboard' ? '' : step.cpu_s < 1 ? '  held' : '  MISSED';
      lines.push(`${what.padEnd(32)} ${s(step.cpu_s).padStart(9)}   page ${Math.round(step.page_ms)} ms${held}`);
    }
    const jobs = figures.commands.list_jobs;
    lines.push('', `list_jobs in the page: answer ${Math.round(jobs.answer_ms)} ms + JSON.parse ${Math.round(jobs.parse_ms)} ms (${(jobs.bytes / 1e6).toFixed(1)} MB), web process ${s(jobs.cpu_s)} of CPU; app_status round trip ${figures.commands.app_status.answer_ms.toFixed(1)} ms`);
    const dash = figures.memory_dashboard;
    const all = figures.memory_all_jobs;
    const ratio = all.pss_mib / dash.pss_mib;
    lines.push('', `Web process memory: all jobs shown PSS ${all.pss_mib.toFixed(0)} MiB (RSS ${all.rss_mib.toFixed(0)}), dashboard PSS ${dash.pss_mib.toFixed(0)} MiB (RSS ${dash.rss_mib.toFixed(0)}): ${ratio.toFixed(2)}x, target <= 1.5x ${ratio <= 1.5 ? 'held' : 'MISSED'}; peak RSS ${figures.memory_end.peak_rss_mib.toFixed(0)} MiB`);
    console.log(lines.join('\n'));
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message ?? error);
  process.exitCode = 1;
});
