// Keys typed into a frame page that hosts the application: appended to the search box.

const NOT_TEXT = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

// True when the page runs inside a frame; a failure to tell counts as inside.
export function inFrame(win) {
  try {
    return win.top !== win.self;
  } catch {
    return true;
  }
}

function isTextField(el) {
  if (!el) return false;
  if (el.isContentEditable) return true;
  const tag = (el.tagName || '').toUpperCase();
  if (tag === 'TEXTAREA') return true;
  return tag === 'INPUT' && !NOT_TEXT.has(String(el.type || 'text').toLowerCase());
}

// Handles one window message; answers whether it typed a key.
export function takeFrameKey(e, win, doc) {
  if (e.source !== win.parent) return false;
  const d = e.data;
  if (d === null || typeof d !== 'object' || d.tv !== 'key') return false;
  // Only a parent page of our own origin may type into the search box.
  if (e.origin !== win.location.origin) return false;
  const key = String(d.key);
  if (key.length !== 1) return false;
  const q = doc.getElementById('q');
  if (!q || q.disabled) return false;
  const active = doc.activeElement;
  if (active && active !== q && isTextField(active)) return false;
  q.focus();
  q.value += key;
  q.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
}

// The parent page's answer to the column announcement: {tv: "colsok", ok}; answers the event for the
// core, or null for any other message.
export function frameEvent(e, win) {
  if (e.source !== win.parent) return null;
  const d = e.data;
  if (d === null || typeof d !== 'object' || d.tv !== 'colsok') return null;
  return { type: 'frame', tv: 'colsok', ok: d.ok === true };
}

export function listenFrameHost(win = window, doc = document) {
  if (!inFrame(win)) return;
  win.addEventListener('message', (e) => takeFrameKey(e, win, doc));
}

// The parent page's answers, once the core runs.
export function listenFrameAnswers(win, send) {
  if (!inFrame(win)) return;
  win.addEventListener('message', (e) => {
    const ev = frameEvent(e, win);
    if (ev) send(ev);
  });
}
