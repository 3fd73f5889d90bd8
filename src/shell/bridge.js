// The host bridge module: the page's only access to the desktop host's injected bridge object
// (commands, the shown event, window actions). Outside the host every call answers a neutral value.
//
// The injected object is window.__TIVRA_HOST__ with three parts:
//   command(name, args)   -> Promise of the command's JSON answer; rejects with its failure text
//   listen(name, handler) -> Promise, resolved once subscribed; handler gets {payload}
//   window                -> the page's window: {hide, minimize, setAlwaysOnTop(on), isAlwaysOnTop,
//                            startDragging}, each answering a Promise

const SHOWN = 'om-sel://shown';

export const HOTKEY_NAMES = [
  { id: 'ctrl+space', label: 'Ctrl+Space' },
  { id: 'ctrl+shift+space', label: 'Ctrl+Shift+Space' },
  { id: 'alt+space', label: 'Alt+Space' },
];

function host() {
  return typeof window === 'undefined' ? undefined : window.__TIVRA_HOST__;
}

export function isDesktopHost() {
  return typeof window !== 'undefined' && window.__TIVRA_HOST__ != null;
}

// The module's command call: fails when the bridge object or its command channel is absent.
async function command(name, args = {}) {
  const h = host();
  if (h == null || typeof h.command !== 'function') throw new Error('no host command channel');
  return h.command(name, args);
}

// The update and channel calls go to the command channel as it is (a missing channel fails there).
function direct(name, args = {}) {
  return host().command(name, args);
}

// Runs a window action; answers `ok(result)` on success, `fallback` on any failure or outside the host.
async function onWindow(action, ok, fallback) {
  if (!isDesktopHost()) return fallback;
  try {
    const w = host().window;
    return ok(await action(w));
  } catch {
    return fallback;
  }
}

export const hideWindow = () => onWindow((w) => w.hide(), () => undefined, undefined);
export const minimizeWindow = () => onWindow((w) => w.minimize(), () => undefined, undefined);
export const startDragging = () => onWindow((w) => w.startDragging(), () => undefined, undefined);
export const setAlwaysOnTop = (on) => onWindow((w) => w.setAlwaysOnTop(on), () => true, false);
export const isAlwaysOnTop = () => onWindow((w) => w.isAlwaysOnTop(), (v) => v, null);

// Subscribes to the shown event; calls `each` with the event's payload. Failures are swallowed.
async function listen(each) {
  try {
    await host().listen(SHOWN, each);
  } catch {
    // no subscription
  }
}

export async function onShown(handler) {
  if (!isDesktopHost()) return;
  await listen((e) => {
    const p = e == null ? undefined : e.payload;
    handler(typeof p === 'object' && p !== null ? p : {});
  });
}

export async function getHotkey() {
  if (!isDesktopHost()) return null;
  try {
    const id = await command('get_hotkey');
    return HOTKEY_NAMES.some((h) => h.id === id) ? id : null;
  } catch {
    return null;
  }
}

// Answers true when the command completed, false on failure or outside the host.
async function succeeds(name, args, call = command) {
  if (!isDesktopHost()) return false;
  try {
    await call(name, args);
    return true;
  } catch {
    return false;
  }
}

export const setHotkey = (name) => succeeds('set_hotkey', { name });
export const setAutostart = (on) => succeeds('autostart_set', { on: on === true });
// Outside the host nothing is installed, so the answer is false; so is the host's answer false
// when it found nothing to install.
export async function installUpdate() {
  if (!isDesktopHost()) return false;
  try {
    return (await direct('install_update', {})) !== false;
  } catch {
    return false;
  }
}

export async function setClipboardSearch(on) {
  if (!isDesktopHost()) return;
  try {
    await command('set_clipboard_search', { on });
  } catch {
    // ignored
  }
}

export async function getAutostart() {
  if (!isDesktopHost()) return null;
  try {
    return (await command('autostart_get')) === true;
  } catch {
    return null;
  }
}

export async function checkUpdate() {
  if (!isDesktopHost()) return null;
  try {
    return (await direct('check_update')) ?? null;
  } catch {
    return null;
  }
}

function failureText(e) {
  return e != null && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);
}

export async function checkUpdateDetailed() {
  if (!isDesktopHost()) return { state: 'web' };
  try {
    const info = await direct('check_update');
    return info != null ? { state: 'update', info } : { state: 'latest' };
  } catch (e) {
    const error = failureText(e);
    return error === 'store' ? { state: 'store' } : { state: 'error', error };
  }
}

export async function appChannel() {
  if (!isDesktopHost()) return 'web';
  try {
    return (await direct('app_channel')) === 'store' ? 'store' : 'web';
  } catch {
    return 'web';
  }
}

// The column count of a "tivra:layout" detail: the number 1 or 2, else undefined.
export function parseColsDetail(detail) {
  const cols = detail != null && typeof detail === 'object' ? detail.cols : undefined;
  return cols === 1 || cols === 2 ? cols : undefined;
}

function onLayout(detail) {
  const cols = parseColsDetail(detail);
  if (cols === undefined) return;
  command('set_cols', { cols }).catch(() => {});
}

function listenShown() {
  const h = host();
  if (typeof h.listen !== 'function') return;
  listen(() => {
    try {
      if (window.tivraSplash) window.tivraSplash.play();
    } catch {
      // the splash's own failure stays with it
    }
  });
}

function installBridge() {
  if (!isDesktopHost()) return;
  if (window.tivraNative != null) return;
  window.tivraNative = { layout: true };
  window.addEventListener('tivra:layout', (e) => onLayout(e.detail));
  if (window.tivraCols === 1 || window.tivraCols === 2) onLayout({ cols: window.tivraCols });
  listenShown();
}

installBridge();
