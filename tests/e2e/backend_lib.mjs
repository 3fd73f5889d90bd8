// The local backend for page tests: a tivra-backend process on a free loopback port with a fresh
// database, and the assembled page served with the backend settings written into it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { WEB } from './lib.mjs';

const BUILD = process.env.TIVRA_BUILD || path.resolve(WEB, '..');
export const BACKEND_BIN = path.join(BUILD, 'tivra-backend');

// Starts a backend (extra flags appended); answers {url, key, log(), stop()}.
export async function startBackend(extra = []) {
  const dir = await mkdtemp(path.join(tmpdir(), 'tivra-backend-e2e-'));
  const db = path.join(dir, 'backend.sqlite');
  const child = spawn(BACKEND_BIN, ['--port', '0', '--db', db, ...extra], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  const url = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (l) => resolve(l.slice(l.indexOf('http://'))));
    child.once('exit', (code) => reject(new Error(`tivra-backend ended (${code}): ${log}`)));
  });
  const key = execFileSync(BACKEND_BIN, ['--db', db, '--print-anon-key']).toString().trim();
  return {
    url,
    key,
    log: () => log,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
      await rm(dir, { recursive: true, force: true });
    },
  };
}

// The page shell with the backend settings the build would write (see scripts/assemble-web).
export async function pageFor(backend) {
  const html = await readFile(path.join(WEB, 'index.html'), 'utf8');
  return html.replace('</head>', `<meta name="tivra-server" content="${backend.url}" data-key="${backend.key}">\n</head>`);
}
