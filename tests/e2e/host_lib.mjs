// Runs the real desktop host under Xvfb for end-to-end tests and benchmarks: a private virtual
// display, a private home and runtime folder, scripts run in the page through the host's test
// hook, and the X tools (xdotool, xwininfo, xprop, import) to look at and drive the window.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, renameSync, chmodSync, symlinkSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
export const ROOT = path.resolve(here, '../..');
export const BUILD = process.env.TIVRA_BUILD || path.join(ROOT, 'build');
export const HOST = path.join(BUILD, 'tivra-host');
export const WEB = process.env.TIVRA_WEB || path.join(BUILD, 'web');
export const ARTIFACTS = path.join(BUILD, 'test-artifacts');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, fn, timeoutMs = 60000, stepMs = 25) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

// A virtual display; Xvfb picks a free number itself and tells it on a pipe.
export async function startDisplay() {
  const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let text = '';
  proc.stdio[3].on('data', (d) => { text += d; });
  const n = await waitFor('Xvfb to choose a display', () => (/\d+\n/.test(text) ? text.trim() : null), 10000);
  return { display: `:${n}`, stop: () => proc.kill() };
}

// A host session: its own home, configuration and runtime folders on the given display.
export function session(display) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'tivra-host-'));
  const run = path.join(dir, 'run');
  const evalDir = path.join(dir, 'eval');
  mkdirSync(run);
  chmodSync(run, 0o700);
  mkdirSync(evalDir);
  // the private data folder keeps the system's MIME database (GTK needs it to read the tray's
  // picture and aborts when it cannot read even its own fallback image) and GSettings schemas
  // (WebKit's network process aborts on a fetch when the proxy settings' schema is missing)
  mkdirSync(path.join(dir, 'share'));
  for (const sub of ['mime', 'glib-2.0']) {
    if (existsSync(`/usr/share/${sub}`)) symlinkSync(`/usr/share/${sub}`, path.join(dir, 'share', sub));
  }
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: dir,
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_DATA_HOME: path.join(dir, 'data'),
    XDG_RUNTIME_DIR: run,
    TIVRA_HOST_EVAL_DIR: evalDir,
    NO_AT_BRIDGE: '1',
    // web addresses that the page opens go to no real browser during tests
    XDG_DATA_DIRS: path.join(dir, 'share'),
    BROWSER: 'true',
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const procs = [];
  let seq = 0;
  const x = (tool, args) => execFileSync(tool, args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const s = {
    dir, env,
    // Starts the host; resolves to the child process (its output gathered in .log).
    start(args = []) {
      const p = spawn(HOST, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
      p.log = '';
      p.stdout.on('data', (d) => { p.log += d; });
      p.stderr.on('data', (d) => { p.log += d; });
      p.exited = new Promise((r) => p.on('exit', (code) => r(code)));
      procs.push(p);
      return p;
    },
    // Runs an async function body in window "main"'s page; answers its result.
    async evaluate(body, timeoutMs = 60000) {
      const name = `q${++seq}`;
      const tmp = path.join(evalDir, `${name}.tmp`);
      writeFileSync(tmp, body);
      renameSync(tmp, path.join(evalDir, `${name}.js`));
      const out = path.join(evalDir, `${name}.out`);
      await waitFor(`the page's answer to ${name}`, () => existsSync(out), timeoutMs, 5);
      const v = JSON.parse(readFileSync(out, 'utf8'));
      if (v && typeof v === 'object' && 'error' in v && Object.keys(v).length === 1) throw new Error(v.error);
      return v;
    },
    // Waits until the page has loaded with the injected bridge object.
    pageReady: () => waitFor('the page', async () => {
      try {
        return await s.evaluate("return document.readyState === 'complete' && typeof window.__TIVRA_HOST__ === 'object';", 2000);
      } catch { return false; }
    }),
    x,
    window: () => waitFor('the window "티브라"', () => {
      try { return x('xdotool', ['search', '--name', '^티브라$']).trim().split('\n')[0]; } catch { return null; }
    }),
    mapState: (id) => /Map State: (\w+)/.exec(x('xwininfo', ['-id', id]))[1],
    geometry: (id) => {
      const info = x('xwininfo', ['-id', id]);
      const num = (k) => Number(new RegExp(`${k}:\\s+(-?\\d+)`).exec(info)[1]);
      return { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'), width: num('Width'), height: num('Height') };
    },
    prop: (id, name) => x('xprop', ['-id', id, name]),
    key: (combo) => x('xdotool', ['key', combo]),
    screenshot(file) {
      mkdirSync(ARTIFACTS, { recursive: true });
      const target = path.join(ARTIFACTS, file);
      x('import', ['-window', 'root', target]);
      return target;
    },
    async stop() {
      for (const p of procs) if (p.exitCode === null) p.kill();
      await Promise.all(procs.map((p) => p.exited));
      // the web view's helper processes may still be writing their caches as they end
      try {
        rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (e) {
        console.error(`left ${dir}: ${e.message}`);
      }
    },
  };
  return s;
}

// Whether the assembled web files hold the page's own start-up module.
export const pageShellPresent = () => existsSync(path.join(WEB, 'js', 'main.js'));
