// A headless Chromium driven over its DevTools pipe for the page benchmark, with no DevTools domain
// enabled that a real page does not pay for: Playwright enables the Network domain on every page,
// and with it the browser keeps and decodes every response body as text on the page's thread
// (50–350 ms of the page's start-up at full scale). Only Page (the probe script), Runtime (its
// results and the page's uncaught errors), Input, Emulation (the window size) and, when asked,
// Tracing are used. Switches as Playwright launches Chromium, so the figures stay comparable.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

const DISABLED = ['AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable', 'LensOverlay', 'MediaRouter', 'PaintHolding', 'ThirdPartyStoragePartitioning',
  'OptimizationHints', 'NetworkTimeServiceQuerying', 'AimEnabled', 'PreconnectToSearch'];
const SWITCHES = ['--disable-field-trial-config', '--disable-background-networking', '--disable-background-timer-throttling',
  '--disable-backgrounding-occluded-windows', '--disable-back-forward-cache', '--disable-breakpad',
  '--disable-component-extensions-with-background-pages', '--disable-component-update', '--no-default-browser-check',
  '--disable-default-apps', '--disable-dev-shm-usage', '--disable-extensions', `--disable-features=${DISABLED.join(',')}`,
  '--allow-pre-commit-input', '--disable-hang-monitor', '--disable-ipc-flooding-protection', '--disable-popup-blocking',
  '--disable-prompt-on-repost', '--disable-renderer-backgrounding', '--force-color-profile=srgb', '--metrics-recording-only',
  '--no-first-run', '--password-store=basic', '--use-mock-keychain', '--no-service-autorun',
  '--disable-search-engine-choice-screen', '--disable-sync', '--headless', '--hide-scrollbars', '--mute-audio',
  '--blink-settings=primaryHoverType=2,availableHoverTypes=2,primaryPointerType=4,availablePointerTypes=4',
  '--no-sandbox', '--disable-gpu', '--disable-quic'];
const VIEWPORT = { width: 1280, height: 720 };

// The browser's pipe: JSON messages ended by a NUL byte; answers by id, events to listeners.
function connect(proc) {
  const out = proc.stdio[3];
  let next = 0;
  let buffered = '';
  const waiting = new Map();
  const listeners = new Set();
  proc.stdio[4].on('data', (d) => {
    buffered += d.toString('utf8');
    for (let i = buffered.indexOf('\0'); i >= 0; i = buffered.indexOf('\0')) {
      const msg = JSON.parse(buffered.slice(0, i));
      buffered = buffered.slice(i + 1);
      const w = msg.id !== undefined && waiting.get(msg.id);
      if (w) {
        waiting.delete(msg.id);
        if (msg.error) w.reject(new Error(`${w.method}: ${msg.error.message}`));
        else w.resolve(msg.result);
      } else for (const l of listeners) l(msg);
    }
  });
  return {
    send(method, params = {}, sessionId = undefined) {
      return new Promise((resolve, reject) => {
        const id = ++next;
        waiting.set(id, { resolve, reject, method });
        out.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
      });
    },
    listen: (fn) => (listeners.add(fn), () => listeners.delete(fn)),
  };
}

// A page of the browser: the calls of a Playwright page that the benchmark makes.
async function openPage(conn) {
  const { targetId } = await conn.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await conn.send('Target.attachToTarget', { targetId, flatten: true });
  const send = (method, params) => conn.send(method, params, sessionId);
  const errors = [];
  const once = new Map();
  const stop = conn.listen((msg) => {
    if (msg.sessionId !== sessionId) return;
    if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      errors.push(d.exception?.description ?? d.text);
    }
    const fn = once.get(msg.method);
    if (fn) {
      once.delete(msg.method);
      fn(msg.params);
    }
  });
  await Promise.all([send('Page.enable'), send('Runtime.enable'),
    send('Emulation.setDeviceMetricsOverride', { ...VIEWPORT, deviceScaleFactor: 1, mobile: false }),
    send('Emulation.setFocusEmulationEnabled', { enabled: true })]);
  const evaluate = async (fn, arg) => {
    const expression = `(${fn})(${arg === undefined ? '' : JSON.stringify(arg)})`;
    const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text);
    return r.result.value;
  };
  return {
    errors,
    cdp: { send, once: (event, fn) => once.set(event, fn) },
    addInitScript: (source) => send('Page.addScriptToEvaluateOnNewDocument', { source }),
    goto: (url) => send('Page.navigate', { url }),
    evaluate,
    async waitForFunction(fn, arg, { timeout = 30000, polling = 5 } = {}) {
      const until = Date.now() + timeout;
      // a navigation under way answers an error: asked again
      while (!(await evaluate(fn, arg).catch(() => false))) {
        if (Date.now() > until) throw new Error(`waitForFunction: ${timeout} ms passed`);
        await new Promise((r) => setTimeout(r, polling));
      }
    },
    // a mouse click at the middle of the element, as a person's
    async click(selector) {
      const at = await evaluate((sel) => {
        const el = document.querySelector(sel);
        el.scrollIntoView({ block: 'nearest' });
        const r = el.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }, selector);
      for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
        await send('Input.dispatchMouseEvent', { type, ...at, button: 'left', clickCount: type === 'mouseMoved' ? 0 : 1 });
    },
    async close() {
      stop();
      await conn.send('Target.closeTarget', { targetId });
    },
  };
}

// A headless Chromium with a fresh profile; close() ends it and removes the profile.
export async function launch() {
  const profile = await mkdtemp(path.join(tmpdir(), 'tivra-chromium-'));
  const proc = spawn('/usr/bin/chromium', [...SWITCHES, '--remote-debugging-pipe', `--user-data-dir=${profile}`, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const exited = new Promise((r) => proc.once('exit', r));
  const conn = connect(proc);
  await conn.send('Browser.getVersion');
  return {
    page: () => openPage(conn),
    async close() {
      conn.send('Browser.close').catch(() => {});
      const late = setTimeout(() => proc.kill(), 10000);
      await exited;
      clearTimeout(late);
      await rm(profile, { recursive: true, force: true, maxRetries: 5 });
    },
  };
}
