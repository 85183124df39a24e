// The writes of a workshop's day on the generated workspace beside the same on the small one
// (build/bin/write_bench): create_job, change_job_status, issue_invoice of a finished job and
// record_payment, each the fastest of N rounds; target: within 1.5 times. Run by hand:
//
//   node bench/write/write_bench.mjs [--harness build/bin/korvanta-harness] [--bin build/bin/write_bench]
//        [--scales full,small] [--repeat 15] [--trace] [--fixture-root build/bench-fixtures]
//
// The two workspaces are the kept fixtures of bench/workspace/generate.mjs; write_bench copies them.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WORKSPACE_NOW, workspaceFixture } from '../workspace/generate.mjs';

const REPOSITORY = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : fallback;
}

async function main() {
  const harness = resolve(option('--harness', join(REPOSITORY, 'build', 'bin', 'korvanta-harness')));
  const binary = resolve(option('--bin', join(REPOSITORY, 'build', 'bin', 'write_bench')));
  const [bigScale, smallScale] = option('--scales', 'full,small').split(',');
  const root = option('--fixture-root');
  const log = (line) => console.error(line);
  const big = await workspaceFixture({ harness, scale: bigScale, root: root && resolve(root), log });
  const small = await workspaceFixture({ harness, scale: smallScale, root: root && resolve(root), log });
  if (!existsSync(binary)) throw new Error(`${binary} is not built (cmake --build build --target write_bench)`);
  log(`${bigScale}: ${big.summary.jobs} jobs, ${small.summary.jobs} beside it`);
  const args = ['--big', big.dataDir, '--small', small.dataDir, '--now', WORKSPACE_NOW, '--repeat', option('--repeat', '15')];
  if (process.argv.includes('--trace')) args.push('--trace');
  const run = spawnSync(binary, args, { stdio: 'inherit' });
  if (run.status !== 0) throw new Error(`write_bench ended with ${run.status ?? run.signal}`);
}

main().catch((error) => {
  console.error(error.message ?? error);
  process.exitCode = 1;
});
