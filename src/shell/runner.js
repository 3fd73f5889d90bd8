// Carries out the core's frames: region contents, classes and attributes, then effects (shapes in
// src/app/protocol.h). No decisions are made here; everything comes from the frame.
import { runChatEffect } from './aichat.js';
import { runDocumentEffect } from './document.js';
import { createLayers } from './layers.js';
import { nodeOf } from './listen.js';
import { inFrame } from './framehost.js';

const byId = (doc, id) => (id === ':root' ? doc.documentElement : doc.getElementById(id));

// Puts html into el, keeping the focused element inside it (its text, caret and composition):
// the new content's element with the same id, else the same tag and data attributes, stands for the
// live one. The live element and its ancestors never leave the page (moving them would end a
// composition); everything around them is replaced, level by level.
export function patchRegion(doc, el, html) {
  const active = doc.activeElement;
  if (!active || active === doc.body || !el.contains(active) || active === el) {
    el.innerHTML = html;
    return;
  }
  const tpl = doc.createElement('template');
  tpl.innerHTML = html;
  let twin = active.id ? tpl.content.getElementById(active.id) : null;
  if (!twin) {
    const attrs = [...active.attributes].filter((a) => a.name.startsWith('data-'));
    const sel = active.tagName.toLowerCase() + attrs.map((a) => `[${a.name}="${CSS.escape(a.value)}"]`).join('');
    twin = tpl.content.querySelector(sel);
  }
  // The twin must sit at the same depth below the region as the live element.
  let depthLive = 0;
  for (let n = active; n !== el; n = n.parentNode) depthLive++;
  let depthTwin = 0;
  for (let n = twin; n && n !== tpl.content; n = n.parentNode) depthTwin++;
  if (!twin || depthTwin !== depthLive) {
    el.innerHTML = html;
    return;
  }
  let live = active;
  let model = twin;
  while (live !== el) {
    const parent = live.parentNode;
    const modelParent = model.parentNode;
    for (const n of [...parent.childNodes]) if (n !== live) n.remove();
    for (let n = model.previousSibling; n; n = model.previousSibling) parent.insertBefore(n, live);
    let at = live;
    for (let n = model.nextSibling; n; n = model.nextSibling) {
      at.after(n);
      at = n;
    }
    if (parent !== el && modelParent.nodeType === 1) {
      for (const a of [...parent.attributes]) if (!modelParent.hasAttribute(a.name)) parent.removeAttribute(a.name);
      for (const a of [...modelParent.attributes]) parent.setAttribute(a.name, a.value);
    }
    live = parent;
    model = modelParent;
  }
}

// A region's content kept on the page, hidden but laid out, while other content is shown before
// it ("keep"), and shown again instead of drawn anew ("unkeep"). The kept content sits in one
// wrapper, made the first time (its rows lose the selection mark while hidden).
export function keepRegion(doc, el, r) {
  let kept = [...el.children].find((n) => n.classList.contains('kept-box'));
  if (r.mode === 'unkeep') {
    for (const n of [...el.childNodes]) if (n !== kept) n.remove();
    kept?.classList.remove('kept');
    return;
  }
  if (!kept) {
    kept = doc.createElement('div');
    kept.className = 'kept-box';
    kept.append(...el.childNodes);
    el.append(kept);
  }
  if (!kept.classList.contains('kept')) {
    kept.classList.add('kept');
    for (const n of kept.querySelectorAll('.sel')) n.classList.remove('sel');
  }
  for (const n of [...el.childNodes]) if (n !== kept) n.remove();
  kept.insertAdjacentHTML('beforebegin', r.html);
}

// Writes text to the clipboard: the system writer, else the copy command on a hidden text area.
// Starts synchronously (inside the user gesture); answers a promise of success.
export function writeClipboard(text, doc, win) {
  const viaCommand = () => {
    const prev = doc.activeElement;
    const ta = doc.createElement('textarea');
    ta.value = text;
    ta.setAttribute('readonly', '');
    ta.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;opacity:0;';
    doc.body.appendChild(ta);
    ta.select();
    let ok = false;
    try {
      ok = doc.execCommand('copy');
    } catch {
      ok = false;
    }
    ta.remove();
    if (prev && typeof prev.focus === 'function') prev.focus();
    return ok;
  };
  const clip = win.navigator && win.navigator.clipboard;
  if (clip && typeof clip.writeText === 'function') {
    try {
      return clip.writeText(text).then(() => true, () => viaCommand());
    } catch {
      return Promise.resolve(viaCommand());
    }
  }
  return Promise.resolve(viaCommand());
}

// Runs fn as a task of its own once the page has nothing more pressing to do (input and drawing
// go first where the platform can say so).
export function nextTask(win, fn) {
  if (win.scheduler && typeof win.scheduler.postTask === 'function') win.scheduler.postTask(fn, { priority: 'background' });
  else win.setTimeout(fn, 0);
}

// A queue run once at the next animation frame: push(item, key) adds the item, or replaces the item
// queued under the same key in its place; without a key every item is kept, in order.
function frameQueue(win, runOne) {
  let due = new Map();
  let next = 0;
  return (item, key = next++) => {
    if (!due.size) {
      win.requestAnimationFrame(() => {
        const now = [...due.values()];
        due = new Map();
        for (const x of now) runOne(x);
      });
    }
    due.set(key, item);
  };
}

// Effects that keep their place behind a late effect of the same frame.
const AFTER_LATE = new Set(['focus', 'blur', 'scroll', 'scrollTo', 'reveal', 'gotoSection', 'measure', 'restartClass']);

// The core's work between events runs in slices of this many milliseconds.
export const WORK_SLICE_MS = 5;

export function createRunner(core, doc = document, win = window, { bridge = {}, env = () => undefined } = {}) {
  const timers = new Map();
  let workQueued = false;
  let clipboardText = null; // set by a "clipboardData" effect while a copy event is handled
  let pageTitle = null; // the page's own title while the core has set another
  let wakeLock = null;
  let tracking = false; // the core follows a press on the brand
  const layers = createLayers(doc, (event) => send(event));
  const canWait = typeof win.requestAnimationFrame === 'function';
  // selections to follow into view at the next animation frame, the last one for each selector
  const follow = frameQueue(win, (e) => scrollNow(e));
  // late effects for the next animation frame, in order
  const later = frameQueue(win, (e) => (e.kind === 'scroll' ? scrollNow(e) : run(e)));

  function apply(frame) {
    if (!frame || typeof frame !== 'object') return frame;
    for (const r of frame.regions || []) {
      const el = byId(doc, r.id);
      if (!el) continue;
      // A parked region keeps its content hidden (laid out, not shown) until it is shown again or replaced.
      if (r.mode === 'park' || r.mode === 'unpark') {
        el.classList.toggle('parked', r.mode === 'park');
        continue;
      }
      if (r.mode === 'keep' || r.mode === 'unkeep') {
        keepRegion(doc, el, r);
        continue;
      }
      if (el.classList?.contains('parked')) el.classList.remove('parked');
      if (r.mode === 'patch') patchRegion(doc, el, r.html);
      else el.innerHTML = r.html;
    }
    for (const c of frame.classes || []) byId(doc, c.id)?.classList.toggle(c.name, !!c.on);
    for (const a of frame.attrs || []) {
      const el = byId(doc, a.id);
      if (!el) continue;
      if (a.value === null || a.value === undefined) el.removeAttribute(a.name);
      else el.setAttribute(a.name, a.value);
    }
    // Effects marked late wait for the next animation frame (they read the layout: done there, the
    // layout is made once for the frame instead of inside the event); a focus or scroll after one
    // of them follows it there, so their order stays.
    let deferred = false;
    for (const e of frame.effects || []) {
      if (canWait && (e.late || (deferred && AFTER_LATE.has(e.kind)))) {
        deferred = true;
        later(e);
      } else run(e);
    }
    if (frame.work && !workQueued) {
      workQueued = true;
      nextTask(win, () => {
        workQueued = false;
        send({ type: 'work', ms: WORK_SLICE_MS });
      });
    }
    return frame;
  }

  // The focused element and the ids of its ancestors up to the application root.
  function focusOf() {
    const a = doc.activeElement;
    if (!a || a === doc.body || a === doc.documentElement || a.nodeType !== 1) return { focus: null, focusIn: [] };
    const focusIn = [];
    for (let el = a.parentElement; el; el = el.parentElement) {
      if (el.id) focusIn.push(el.id);
      if (el.id === 'app') break;
    }
    const focus = nodeOf(a);
    if ((a.tagName === 'INPUT' || a.tagName === 'TEXTAREA') && typeof a.value === 'string') focus.value = a.value;
    return { focus, focusIn };
  }

  // Sends one event with the page's surroundings, the focus and the search box's text; answers the frame.
  function send(event) {
    const q = doc.getElementById('q');
    const full = { ...event, env: env(), ...focusOf(), scrollY: Math.max(0, Number(win.scrollY) || 0) };
    if (q && typeof q.value === 'string') full.box = q.value;
    return apply(core.dispatch(full));
  }

  function flash(sel, html, ms) {
    const el = sel && doc.querySelector(sel);
    if (!el || el.classList.contains('copied')) return;
    const before = el.innerHTML;
    el.classList.add('copied');
    el.innerHTML = html;
    win.setTimeout(() => {
      if (!el.isConnected) return;
      el.classList.remove('copied');
      el.innerHTML = before;
    }, ms);
  }

  function scrollNow(e) {
    const el = Number.isInteger(e.nth) ? doc.querySelectorAll(e.sel)[e.nth] : doc.querySelector(e.sel);
    if (!el) return;
    if (e.block === 'top') el.scrollTop = 0;
    else el.scrollIntoView({ block: e.block, behavior: e.smooth ? 'smooth' : 'auto' });
  }

  function run(e) {
    switch (e.kind) {
      case 'setTimer': {
        win.clearTimeout(timers.get(e.name));
        timers.set(e.name, win.setTimeout(() => {
          timers.delete(e.name);
          send({ type: 'timer', name: e.name });
        }, e.ms));
        break;
      }
      case 'clearTimer':
        win.clearTimeout(timers.get(e.name));
        timers.delete(e.name);
        break;
      case 'focus': {
        const el = doc.querySelector(e.sel);
        if (!el) break;
        el.focus();
        if (e.select && typeof el.select === 'function') el.select();
        else if (e.end && typeof el.setSelectionRange === 'function') el.setSelectionRange(el.value.length, el.value.length);
        break;
      }
      case 'blur':
        if (doc.activeElement && doc.activeElement !== doc.body) doc.activeElement.blur();
        break;
      case 'setValue': {
        const el = doc.querySelector(e.sel);
        if (el) el.value = e.value;
        break;
      }
      case 'copy':
        writeClipboard(e.text, doc, win).then((ok) => {
          if (ok) flash(e.flash, e.flashHtml, e.ms);
          send({ type: 'copied', req: e.req, ok });
        });
        break;
      case 'clipboardData':
        clipboardText = e.text;
        break;
      case 'restartClass':
        for (const el of doc.querySelectorAll(e.sel)) {
          el.classList.remove(e.name);
          void el.offsetWidth; // a layout between removing and adding restarts the animation
          el.classList.add(e.name);
        }
        break;
      case 'scroll':
        // The selection followed into view ("nearest") waits for the next animation frame, once a
        // frame: scrolling inside the event would force the style and layout of the list just
        // drawn, again for every event of the frame.
        if (e.block === 'nearest' && canWait) follow(e, e.sel);
        else scrollNow(e);
        break;
      case 'install': {
        // The browser's saved install offer can be shown once.
        const offer = win.__tivraInstall;
        win.__tivraInstall = null;
        if (offer && typeof offer.prompt === 'function') Promise.resolve().then(() => offer.prompt()).catch(() => {});
        break;
      }
      case 'scrollTo':
        win.scrollTo(0, e.y);
        break;
      case 'history':
        try {
          if (e.op === 'push') win.history.pushState(e.state, '');
          else if (e.op === 'replace') win.history.replaceState(e.state, '');
          else if (e.op === 'back') win.history.back();
        } catch {
          // a refused history call only loses the back step
        }
        break;
      case 'open':
        win.open(e.url, '_blank', 'noopener');
        break;
      case 'print': {
        const w = win.open('', '_blank');
        const answer = (ok) => e.req !== null && e.req !== undefined && send({ type: 'printed', req: e.req, ok });
        if (!w) {
          answer(false);
          break;
        }
        w.document.write(e.html);
        w.document.close();
        w.print();
        answer(true);
        break;
      }
      case 'printPage': {
        // The page prints itself; the class the core put on the root decides what shows.
        let ok = true;
        try {
          win.print();
        } catch {
          ok = false;
        }
        send({ type: 'printed', req: e.req, ok });
        break;
      }
      case 'title':
        if (typeof e.text === 'string') {
          if (pageTitle === null) pageTitle = doc.title;
          doc.title = e.text;
        } else if (pageTitle !== null) {
          doc.title = pageTitle;
          pageTitle = null;
        }
        break;
      case 'wakeLock': {
        const wl = win.navigator && win.navigator.wakeLock;
        if (!e.on) {
          const held = wakeLock;
          wakeLock = null;
          if (held) Promise.resolve().then(() => held.release()).catch(() => {});
          break;
        }
        if (!wl || typeof wl.request !== 'function') break;
        Promise.resolve()
          .then(() => wl.request('screen'))
          .then((lock) => { wakeLock = lock; }, () => {});
        break;
      }
      case 'layer':
        layers.put(e.id, e.html);
        break;
      case 'measure': {
        const el = doc.querySelector(e.sel);
        send({ type: 'measured', what: e.what, overflow: !!el && el.scrollWidth > el.clientWidth + 1 });
        break;
      }
      case 'global':
        win[e.name] = e.value;
        break;
      case 'fetch': {
        // An HTTP request of the backend client; its reply (or failure) comes back as event "fetched".
        const answer = (ok, status, body) => send({ type: 'fetched', req: e.req, ok, status, body });
        const init = { method: e.method, headers: e.headers || {}, body: e.body ?? undefined };
        // a request that asks for no cache (a file checked for a new build) skips the browser's too
        if (e.headers?.['cache-control'] === 'no-cache') init.cache = 'no-store';
        Promise.resolve()
          .then(() => win.fetch(e.url, init))
          .then(
            (res) => res.text().then((t) => answer(true, res.status, t), () => answer(true, res.status, null)),
            () => answer(false, 0, null),
          );
        break;
      }
      case 'log':
        if (win.console) win.console.warn(e.text);
        break;
      case 'milestone':
        win.performance?.mark?.(e.name);
        break;
      case 'host': {
        const fn = bridge[e.op];
        const answer = (ok, value) => e.req !== null && e.req !== undefined && send({ type: 'host', req: e.req, ok, value });
        if (typeof fn !== 'function') {
          answer(false, null);
          break;
        }
        Promise.resolve()
          .then(() => fn(...(e.args || [])))
          .then((v) => answer(true, v ?? null), () => answer(false, null));
        break;
      }
      case 'cols':
        win.tivraCols = e.cols;
        win.dispatchEvent(new win.CustomEvent('tivra:layout', { detail: { cols: e.cols } }));
        if (inFrame(win)) win.parent.postMessage({ tv: 'cols', cols: e.cols }, '*');
        break;
      case 'post':
        if (inFrame(win)) win.parent.postMessage(e.msg, '*');
        break;
      case 'popup':
        for (const s of e.steps || []) {
          try {
            if (s.what === 'move') win.moveTo(s.value, win.screenY);
            else win.resizeTo(s.value, win.outerHeight);
          } catch {
            // a refused move or resize: the layout follows the real width
          }
        }
        break;
      case 'style': {
        const el = byId(doc, e.sel) || doc.querySelector(e.sel);
        if (el) el.style.setProperty(e.prop, e.value);
        break;
      }
      case 'reload':
        win.location.reload();
        break;
      case 'track':
        tracking = !!e.on;
        break;
      case 'address':
        try {
          win.history.replaceState(win.history.state, '', win.location.pathname + e.search + e.hash);
        } catch {
          // the address keeps what it had
        }
        break;
      case 'press':
        doc.querySelector(e.sel)?.click();
        break;
      case 'openMini': {
        let w = null;
        try {
          w = win.open(win.location.href, 'tivra-mini', 'popup,width=420,height=720');
          if (w) w.focus();
        } catch {
          w = null;
        }
        send({ type: 'opened', ok: !!w });
        break;
      }
      default:
        if (!runDocumentEffect(e, doc, win, send)) runChatEffect(e, doc, win);
        break;
    }
  }

  // The plain text a "copy" event's frame asked for (once), or null.
  function takeClipboardText() {
    const t = clipboardText;
    clipboardText = null;
    return t;
  }

  return { apply, send, takeClipboardText, tracking: () => tracking };
}
