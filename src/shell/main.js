// The page's entry module: picks the data source, loads the reference data into the core, starts
// the application, and schedules the late files (dictionary, old brand names, label texts).
import * as bridge from './bridge.js';
import { loadCore } from './core.js';
import { createRunner, nextTask } from './runner.js';
import { listen } from './listen.js';
import { createFirstUse } from './firstuse.js';
import { inFrame, listenFrameAnswers, listenFrameHost } from './framehost.js';
import { gunzipJson, progressOf, workerFetch } from './load.js';
import { showBootError, showLoading, showProgress, splash } from './bootscreen.js';

const byId = (id) => document.getElementById(id);

// Start-up milestones on the page's performance timeline, read by the benchmarks.
const mark = (name) => performance.mark?.(name);

function metaOf(name) {
  return document.querySelector(`meta[name="${name}"]`);
}

// What the core's start-up plan is decided from.
function pageFacts() {
  const core = metaOf('tivra-core');
  return {
    protocol: location.protocol,
    inlineData: !!window.__OM_SEL_DATA__,
    inlineGz: !!window.__OM_SEL_DATA_GZ__,
    coreUrl: core ? core.getAttribute('content') : null,
    coreSize: core ? core.getAttribute('data-size') : null,
    dictMeta: metaOf('tivra-dict')?.getAttribute('content') ?? null,
    labelsMeta: metaOf('tivra-labels')?.getAttribute('content') ?? null,
    hash: location.hash,
  };
}

// The page's surroundings as the core reads them with every event.
function pageEnv() {
  return {
    desktop: bridge.isDesktopHost(),
    coarse: window.matchMedia('(pointer: coarse)').matches,
    width: window.innerWidth,
    file: location.protocol === 'file:',
    pills: metaOf('tivra-pills')?.getAttribute('content') ?? null,
    frame: inFrame(window),
    popup: popupMetrics(),
    standalone: window.matchMedia('(display-mode: standalone)').matches || navigator.standalone === true,
    manifest: !!document.querySelector('link[rel="manifest"]'),
    ios: /iPhone|iPad|iPod/.test(navigator.userAgent) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1),
    installable: !!window.__tivraInstall,
    keyboard: keyboardHeight(),
  };
}

// The height the visual viewport leaves free at the bottom of the window (the on-screen keyboard).
function keyboardHeight() {
  const v = window.visualViewport;
  return v ? Math.max(0, Math.round(window.innerHeight - v.height - v.offsetTop)) : 0;
}

// What the core reads from the address and the page at start: deep links, the build, automation.
function pageAddress() {
  return {
    hash: location.hash,
    search: location.search,
    protocol: location.protocol,
    build: metaOf('tivra-build')?.getAttribute('content') ?? '',
    webdriver: navigator.webdriver === true,
  };
}

// The small browser window that may widen (not inside the desktop host, named "tivra-mini", the top
// window, on a screen at least 1100 pixels wide): its measures for the core's resize steps.
function popupMetrics() {
  if (bridge.isDesktopHost() || window.name !== 'tivra-mini' || inFrame(window)) return null;
  const s = window.screen || {};
  if (!(s.availWidth >= 1100)) return null;
  return { inner: window.innerWidth, outer: window.outerWidth, left: window.screenX, availLeft: s.availLeft ?? 0, availWidth: s.availWidth };
}

function bootText() {
  const q = byId('boot-q');
  return q && typeof q.value === 'string' ? q.value : '';
}

// Loads the data into the core; fails with an error whose text names the cause.
async function loadData(core, plan) {
  let answer;
  if (plan.source === 'inline') {
    core.putText('bundle', JSON.stringify(window.__OM_SEL_DATA__));
    answer = core.call('load', { source: 'bundle' });
  } else if (plan.source === 'inlineGz') {
    core.put('bundle', await gunzipJson(window.__OM_SEL_DATA_GZ__));
    answer = core.call('load', { source: 'bundle' });
  } else if (plan.source === 'core') {
    showLoading();
    splash('ready');
    // straight into the core's memory; the progress against the size the build wrote (the answer's
    // own size may be that of a compressed body)
    await core.fetchFile('bundle', plan.coreUrl, null, undefined, progressOf(plan.coreSize, showProgress));
    answer = core.call('load', { source: 'bundle', labelsPartial: true });
  } else {
    for (const step of plan.steps) {
      await Promise.all(
        step.map((f) =>
          core.fetchFile(f.key, f.path).catch((e) => {
            core.drop(f.key);
            if (f.required) throw e;
          }),
        ),
      );
    }
    answer = core.call('load', { source: 'files' });
  }
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer;
}

// A late file's fetch: straight into the core's memory a slice at a time, its body read off the
// page's thread where a worker can; answers whether it came (a failed one is dropped).
function lateFetch(core) {
  const pause = () => new Promise((resolve) => nextTask(window, resolve));
  const offPage = workerFetch(window);
  return (key, url) => core.fetchFile(key, url, pause, offPage).then(() => true, () => {
    core.drop(key);
    return false;
  });
}

// The dictionary and the old brand names, at first use; every failure is silent. Answers a promise
// that settles once their fetch has ended (at once without a dictionary).
function loadDict(core, runner, plan, onFirstUse) {
  if (!plan.dictUrl) return Promise.resolve();
  return new Promise((settled) => onFirstUse(async () => {
    try {
      const got = lateFetch(core);
      const [dict] = await Promise.all([got('dict', plan.dictUrl), got('oldNames', plan.oldNamesUrl)]);
      if (!dict) {
        core.drop('oldNames');
        return;
      }
      // the core takes it in between events and redraws once it is in
      runner.apply(core.call('takeDict').frame);
    } finally {
      settled();
    }
  }));
}

// Web build: the label texts and the font, at first use; every failure is silent. The label parts
// are asked for once the dictionary's fetch has ended (`after`): the search needs the dictionary
// first, and the two downloads at once slowed the first typing.
function loadLater(core, runner, plan, onFirstUse, after) {
  if (!plan.labelUrls.length) return;
  onFirstUse(async () => {
    if (!window.matchMedia('(pointer: coarse)').matches) {
      const font = byId('font-later');
      if (font) font.media = 'all';
    }
    await after;
    // all parts or none; the core reads them between events
    const got = lateFetch(core);
    const keys = plan.labelUrls.map((_, i) => `labels.${i}`);
    const came = await Promise.all(plan.labelUrls.map((u, i) => got(keys[i], u)));
    if (came.includes(false)) {
      keys.forEach((k) => core.drop(k));
      return;
    }
    runner.apply(core.call('setLabels').frame);
  });
}

// The offline worker's address beside the page: a setting of a web build that ships one (none here).
const PWA_WORKER = null;

// The web-app install offer (kept for the add-to-home line's "추가") and the offline worker; only
// for an installable web page: not in the desktop host or the phone shell, with a manifest link and
// worker support, over https or on this machine.
function registerPwa() {
  if (bridge.isDesktopHost() || window.Capacitor?.isNativePlatform?.()) return;
  if (!document.querySelector('link[rel="manifest"]') || !('serviceWorker' in navigator)) return;
  if (location.protocol !== 'https:' && !['localhost', '127.0.0.1'].includes(location.hostname)) return;
  window.addEventListener('beforeinstallprompt', (e) => {
    e.preventDefault();
    window.__tivraInstall = e;
    window.dispatchEvent(new Event('tivra-installable'));
  });
  if (!PWA_WORKER) return;
  const register = () => navigator.serviceWorker.register(PWA_WORKER, { scope: './' }).catch(() => {});
  const whenIdle = () => (window.requestIdleCallback ? window.requestIdleCallback(register, { timeout: 3000 }) : setTimeout(register, 1000));
  if (document.readyState === 'complete') whenIdle();
  else window.addEventListener('load', whenIdle, { once: true });
}

// The backend settings the build wrote into the page (none: a preview without a backend).
function serverSettings() {
  const m = metaOf('tivra-server');
  return { url: m?.getAttribute('content') ?? '', anonKey: m?.getAttribute('data-key') ?? '' };
}

// The account door: the shared backend client by operation name (see App::accountCall); answers its state.
function accountDoor(core, runner) {
  return (op, args = {}) => {
    const got = core.call('account', { ...args, op });
    if (got.frame) runner.apply(got.frame);
    return got.answer ?? got;
  };
}

// The page's host for the usage schedule (the core decides whether the host counts).
function sendAddress(runner) {
  runner.send({ type: 'address', host: window.location.hostname });
}

async function boot() {
  registerPwa();
  if (window.__TIVRA_FRAME_HOST__) return;
  listenFrameHost();
  try {
    const core = await loadCore();
    const plan = core.call('plan', pageFacts());
    await loadData(core, plan);
    core.call('server', serverSettings());
    const typed = bootText();
    const runner = createRunner(core, document, window, { bridge, env: pageEnv });
    if ('scrollRestoration' in history) history.scrollRestoration = 'manual';
    listenFrameAnswers(window, (ev) => runner.send(ev));
    runner.send({ type: 'start', nav: history.state ?? null, page: pageAddress() });
    window.addEventListener('hashchange', () => runner.send({ type: 'hash', hash: location.hash, search: location.search }));
    window.addEventListener('tivra-installable', () => runner.send({ type: 'installable' }));
    window.tivraAccount = accountDoor(core, runner);
    listen(runner);
    sendAddress(runner);
    mark('tivra-usable');
    bridge.onShown((payload) => runner.send({ type: 'shown', hotkey: payload.hotkey === true, clip: payload.clip ?? null }));
    // The first-run health-professional confirmation mounts here once it exists.
    splash('ready');
    if (typed) {
      const q = byId('q');
      if (q) {
        q.value = typed;
        q.dispatchEvent(new Event('input', { bubbles: true }));
        q.focus();
      }
    }
    const onFirstUse = createFirstUse(window, () => plan.deepQuery || !!typed || !!bootText());
    const dictFetched = loadDict(core, runner, plan, onFirstUse);
    loadLater(core, runner, plan, onFirstUse, dictFetched);
  } catch (e) {
    showBootError(e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e));
    splash('skip');
    splash('ready');
  }
}

boot();
