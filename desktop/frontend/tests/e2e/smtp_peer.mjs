// The mail server the e-mail flows send to: the mail tests' scripted aiosmtpd peer over STARTTLS,
// with a throw-away CA made for the run, which the harness trusts through --smtp-ca-file.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const SCRIPTS = resolve(import.meta.dirname, '../../../mail/tests');
const START_TIMEOUT_MS = 30_000;

// The password the peer accepts from every user.
export const PEER_PASSWORD = 'geheim ✓ 1';

function unusedPort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const listening = (port) =>
  new Promise((done) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => socket.end(() => done(true)));
    socket.once('error', () => done(false));
  });

export async function startSmtpPeer() {
  const folder = mkdtempSync(join(tmpdir(), 'korvanta-e2e-smtp-'));
  const records = join(folder, 'records');
  mkdirSync(records);
  execFileSync('bash', [join(SCRIPTS, 'make_test_ca.sh'), folder]);
  const port = await unusedPort();
  const child = spawn(
    '/usr/bin/python3',
    ['-m', 'aiosmtpd', '-n', '-l', `127.0.0.1:${port}`, '--tlscert', join(folder, 'server.pem'), '--tlskey',
      join(folder, 'server.key'), '-c', 'smtp_peer.Peer', 'PLAIN LOGIN', records],
    { stdio: 'ignore', env: { ...process.env, PYTHONPATH: SCRIPTS } },
  );
  const stop = () => {
    child.kill('SIGINT');
    rmSync(folder, { recursive: true, force: true });
  };
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (!(await listening(port))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      stop();
      throw new Error('the SMTP peer did not start listening');
    }
    await new Promise((done) => setTimeout(done, 50));
  }
  return {
    port,
    caFile: join(folder, 'ca.pem'),
    // Every accepted message in order: its envelope and login, and the message as received.
    accepted: () =>
      readdirSync(records)
        .filter((name) => name.endsWith('.json'))
        .sort()
        .map((name) => ({
          envelope: JSON.parse(readFileSync(join(records, name), 'utf8')),
          message: readFileSync(join(records, name.replace(/\.json$/, '.eml')), 'utf8'),
        })),
    stop,
  };
}
