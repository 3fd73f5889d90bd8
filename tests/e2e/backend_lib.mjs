// The local backend for page tests: a tivra-backend process on a free loopback port with a fresh
// database, and the assembled page served with the backend settings written into it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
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
    db,
    log: () => log,
    // The code (and link) of the last mail of a kind ("signup", "recovery") to an address.
    async mail(kind, email) {
      const box = `${db}.mail`;
      let last = null;
      for (const name of (await readdir(box).catch(() => [])).sort()) {
        const text = await readFile(path.join(box, name), 'utf8');
        if (text.includes(`To: ${email}\nKind: ${kind}\n`)) last = text;
      }
      if (!last) return null;
      return { code: /Code: (\d{6})/.exec(last)[1], link: /Link: (\S+)/.exec(last)?.[1] ?? null };
    },
    // Runs SQL on the backend's database (test fixtures only).
    sql(statement) {
      return execFileSync('sqlite3', [db, statement]).toString();
    },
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

// Accounts of each status, made through the auth interface and the database, never by the program:
// confirmed, unconfirmed, banned and operator (the backend must run with --admin for the operator's
// address). Answers {email: password} by status.
export async function seedAccounts(backend, password = 'seeded pass 1') {
  const call = (p, body) => fetch(`${backend.url}${p}`, {
    method: 'POST',
    headers: { apikey: backend.key, Authorization: `Bearer ${backend.key}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  const accounts = { confirmed: 'confirmed@er.kr', unconfirmed: 'unconfirmed@er.kr', banned: 'banned@er.kr', operator: 'op@er.kr' };
  for (const [status, email] of Object.entries(accounts)) {
    const r = await call('/auth/v1/signup', { email, password });
    if (r.status !== 200) throw new Error(`seeding ${email}: ${r.status}`);
    if (status === 'unconfirmed') continue;
    const mail = await backend.mail('signup', email);
    if (mail) {
      const v = await call('/auth/v1/verify', { type: 'signup', email, token: mail.code });
      if (v.status !== 200) throw new Error(`confirming ${email}: ${v.status}`);
    }
  }
  backend.sql(`UPDATE users SET status = 'banned' WHERE email = '${accounts.banned}'`);
  return { ...accounts, password };
}
