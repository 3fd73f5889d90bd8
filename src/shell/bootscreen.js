// What the page shows while it starts: the loading line and bar of the web shell, and the boot error.

export const BOOT_ERROR = '데이터를 불러오지 못했습니다.';

export function progressText(fraction) {
  return `자료 불러오는 중 · ${Math.round(fraction * 100)}%`;
}

// Unhides the web shell's loading state (the desktop page has none of these elements).
export function showLoading(doc = document) {
  const msg = doc.getElementById('boot-msg');
  if (msg && !/\d%/.test(msg.textContent)) msg.textContent = progressText(0);
  const q = doc.getElementById('boot-q');
  if (q) q.hidden = false;
  const track = doc.querySelector('.boot-track');
  if (track) track.hidden = false;
}

export function showProgress(fraction, doc = document) {
  const msg = doc.getElementById('boot-msg');
  if (msg) msg.textContent = progressText(fraction);
  const bar = doc.getElementById('boot-bar');
  if (bar) bar.style.width = `${Math.round(fraction * 100)}%`;
}

// Replaces the application root's content with the boot error and its cause, as plain text.
export function showBootError(cause, doc = document) {
  const root = doc.getElementById('app') || doc.body;
  const box = doc.createElement('div');
  box.className = 'empty';
  const detail = doc.createElement('small');
  detail.textContent = cause;
  box.append(BOOT_ERROR, doc.createElement('br'), detail);
  root.replaceChildren(box);
}

// Calls an operation of the splash object, tolerating its absence and its failures.
export function splash(op, win = window) {
  try {
    const s = win.tivraSplash;
    if (s && typeof s[op] === 'function') s[op]();
  } catch {
    // the splash leaves by itself
  }
}
