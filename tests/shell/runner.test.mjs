// The frame runner: region contents in order, classes and attributes, then the effects (timers
// come back as events, focus, values, host calls answered as events, copies with their outcome).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { createRunner, WORK_SLICE_MS } from '../../src/shell/runner.js';

function classList() {
  const set = new Set();
  return { set, toggle: (n, on) => (on ? set.add(n) : set.delete(n)), add: (n) => set.add(n), remove: (n) => set.delete(n),
    contains: (n) => set.has(n) };
}

function page() {
  const log = [];
  const attrs = {};
  const els = {
    app: { innerHTML: '', classList: classList(), setAttribute: (n, v) => { attrs[n] = v; }, removeAttribute: (n) => { delete attrs[n]; } },
    q: { value: '', focus: () => log.push('focus q'), select: () => log.push('select q') },
    toast: { innerHTML: '', classList: classList() },
  };
  const doc = {
    getElementById: (id) => els[id] ?? null,
    querySelector: (sel) => (sel.startsWith('#') ? els[sel.slice(1)] ?? null : null),
    querySelectorAll: () => [],
    activeElement: null,
  };
  const timers = new Map();
  let next = 1;
  const win = {
    setTimeout(fn, ms) { const id = next++; timers.set(id, { fn, ms }); return id; },
    clearTimeout(id) { timers.delete(id); },
    navigator: { clipboard: { writeText: (t) => { log.push(`clip ${t}`); return Promise.resolve(); } } },
    scrollY: 120,
    scrollTo(x, y) { log.push(`scrollTo ${x},${y}`); },
  };
  return { els, doc, win, timers, log, attrs };
}

test('regions are replaced and effects run in order; timers fire back as events', () => {
  const { els, doc, win, timers, log, attrs } = page();
  const events = [];
  const core = {
    dispatch(event) {
      events.push(event);
      return event.type === 'timer' ? { regions: [{ id: 'app', html: `<p>${event.name}</p>` }], effects: [] } : {};
    },
  };
  const runner = createRunner(core, doc, win, { env: () => ({ desktop: false }) });
  runner.apply({
    regions: [{ id: 'app', html: '<b>1</b>' }, { id: 'missing', html: 'x' }],
    classes: [{ id: 'toast', name: 'show', on: true }, { id: 'app', name: 'desktop', on: false }],
    attrs: [{ id: 'app', name: 'data-screen', value: 'list' }, { id: 'missing', name: 'x', value: '1' }],
    effects: [
      { kind: 'setTimer', name: 'expiry', ms: 30000 },
      { kind: 'setTimer', name: 'toast', ms: 2600 },
      { kind: 'setTimer', name: 'toast', ms: 2600 }, // restarted: one pending timer
      { kind: 'clearTimer', name: 'expiry' },
      { kind: 'clearTimer', name: 'never-set' },
      { kind: 'focus', sel: '#q', select: true },
      { kind: 'focus', sel: '#missing', select: false },
      { kind: 'setValue', sel: '#q', value: '타이' },
      { kind: 'scrollTo', y: 300 },
      { kind: 'unknown-kind' },
    ],
  });
  assert.equal(els.app.innerHTML, '<b>1</b>');
  assert.equal(els.toast.classList.contains('show'), true);
  assert.deepEqual(attrs, { 'data-screen': 'list' });
  assert.equal(els.q.value, '타이');
  assert.deepEqual(log, ['focus q', 'select q', 'scrollTo 0,300']);
  assert.deepEqual([...timers.values()].map((t) => t.ms), [2600]);
  [...timers.values()][0].fn();
  // every event carries the window's scroll position, so history entries can remember it
  assert.deepEqual(events, [{ type: 'timer', name: 'toast', env: { desktop: false }, focus: null, focusIn: [], scrollY: 120, box: '타이' }]);
  assert.equal(els.app.innerHTML, '<p>toast</p>');
  runner.apply(null); // nothing to do
});

test('host calls and copies answer with events carrying their request id', async () => {
  const { doc, win, log } = page();
  const events = [];
  const core = { dispatch(event) { events.push(event); return {}; } };
  const bridge = { getHotkey: async () => 'alt+space', hideWindow: () => { log.push('hide'); }, broken: () => { throw new Error('x'); } };
  const runner = createRunner(core, doc, win, { bridge });
  runner.apply({
    effects: [
      { kind: 'host', op: 'getHotkey', args: [], req: 4 },
      { kind: 'host', op: 'hideWindow', args: [], req: null },
      { kind: 'host', op: 'broken', args: [], req: 5 },
      { kind: 'host', op: 'missing', args: [], req: 6 },
      { kind: 'copy', text: '아세트아미노펜 500 mg', req: 7, flash: null, flashHtml: '', ms: 1600 },
    ],
  });
  await new Promise((r) => setTimeout(r, 10));
  assert.ok(log.includes('hide'));
  assert.ok(log.includes('clip 아세트아미노펜 500 mg'));
  const answers = events.map(({ type, req, ok, value }) => ({ type, req, ok, value }));
  assert.deepEqual(answers.sort((a, b) => a.req - b.req), [
    { type: 'host', req: 4, ok: true, value: 'alt+space' },
    { type: 'host', req: 5, ok: false, value: null },
    { type: 'host', req: 6, ok: false, value: null },
    { type: 'copied', req: 7, ok: true, value: undefined },
  ]);
});

test('a measurement answers whether the element is wider than its box by more than one pixel', () => {
  const { win } = page();
  const cases = [
    { scrollWidth: 302, clientWidth: 300, overflow: true },
    { scrollWidth: 301, clientWidth: 300, overflow: false }, // one pixel of rounding is not an overflow
    { scrollWidth: 280, clientWidth: 300, overflow: false },
    { missing: true, overflow: false },
  ];
  for (const c of cases) {
    const events = [];
    const doc = {
      getElementById: () => null,
      querySelector: (sel) => (sel === '#pbar .pbar-l1' && !c.missing ? { scrollWidth: c.scrollWidth, clientWidth: c.clientWidth } : null),
    };
    const runner = createRunner({ dispatch(event) { events.push(event); return {}; } }, doc, win);
    runner.apply({ effects: [{ kind: 'measure', what: 'pbar', sel: '#pbar .pbar-l1' }] });
    assert.deepEqual(events.map(({ type, what, overflow }) => ({ type, what, overflow })), [
      { type: 'measured', what: 'pbar', overflow: c.overflow },
    ], JSON.stringify(c));
  }
});

test('every event carries the focused element and the ids around it; a global effect sets the page global', () => {
  const { doc, win } = page();
  const el = (tag, id, parent, dataset = {}) => ({ nodeType: 1, tagName: tag, id, className: '', dataset, parentElement: parent,
    isContentEditable: false });
  const app = el('DIV', 'app', el('BODY', '', null));
  const bar = el('DIV', 'pbar', app);
  doc.activeElement = el('INPUT', '', el('LABEL', '', bar), { scrInput: '' });
  const events = [];
  const runner = createRunner({ dispatch(event) { events.push(event); return { effects: [{ kind: 'global', name: '__x', value: 1.5 }] }; } },
    doc, win);
  runner.send({ type: 'timer', name: 'typing' });
  assert.deepEqual(events[0].focus, { tag: 'input', id: '', cls: '', data: { scrInput: '' }, editable: false });
  assert.deepEqual(events[0].focusIn, ['pbar', 'app']);
  assert.equal(win.__x, 1.5);
});

test('fetch effects answer as "fetched" events: the reply, an unreadable body, or no reply at all', async () => {
  const { doc, win } = page();
  const calls = [];
  const replies = [
    Promise.resolve({ status: 201, text: () => Promise.resolve('{"ok":true}') }),
    Promise.resolve({ status: 500, text: () => Promise.reject(new Error('broken stream')) }),
    Promise.reject(new TypeError('Failed to fetch')),
  ];
  win.fetch = (url, init) => {
    calls.push({ url, init });
    return replies[calls.length - 1];
  };
  const warned = [];
  win.console = { warn: (t) => warned.push(t) };
  const events = [];
  const runner = createRunner({ dispatch: (e) => { events.push(e); return {}; } }, doc, win);
  runner.apply({
    effects: [
      { kind: 'fetch', req: 1, method: 'POST', url: 'http://127.0.0.1:1/rest/v1/rpc/me', headers: { apikey: 'k' }, body: '{}' },
      { kind: 'fetch', req: 2, method: 'GET', url: 'http://127.0.0.1:1/x', headers: {}, body: null },
      { kind: 'fetch', req: 3, method: 'DELETE', url: 'http://127.0.0.1:1/y', headers: {}, body: null },
      { kind: 'log', level: 'warn', text: '[서버 설정] x' },
    ],
  });
  assert.equal(events.length, 0, 'answers never arrive inside the frame that asked');
  await new Promise((r) => setTimeout(r, 0));
  const fetched = events.filter((e) => e.type === 'fetched').sort((a, b) => a.req - b.req);
  assert.deepEqual(fetched.map(({ req, ok, status, body }) => ({ req, ok, status, body })), [
    { req: 1, ok: true, status: 201, body: '{"ok":true}' },
    { req: 2, ok: true, status: 500, body: null },
    { req: 3, ok: false, status: 0, body: null },
  ]);
  assert.deepEqual(calls[0].init, { method: 'POST', headers: { apikey: 'k' }, body: '{}' });
  assert.equal(calls[1].init.body, undefined);
  assert.deepEqual(warned, ['[서버 설정] x']);
});

test('a frame with work pending asks for a work slice once the page is idle, again while work remains; a milestone goes on the performance timeline', () => {
  const { win, doc, timers } = page();
  const marks = [];
  win.performance = { mark: (n) => marks.push(n) };
  const events = [];
  let left = 2;
  const runner = createRunner({ dispatch(event) { events.push(event); return --left > 0 ? { work: true } : { effects: [{ kind: 'milestone', name: 'tivra-dict' }] }; } },
    doc, win);
  runner.apply({ work: true });
  runner.apply({ work: true });  // already queued: one slice
  const fire = () => { const [id, t] = [...timers][0]; timers.delete(id); assert.equal(t.ms, 0); t.fn(); };
  assert.equal(timers.size, 1);
  fire();
  assert.equal(events.length, 1);
  assert.equal(events[0].type, 'work');
  assert.equal(events[0].ms, WORK_SLICE_MS);
  assert.equal(timers.size, 1);  // the answer still had work
  fire();
  assert.equal(timers.size, 0);
  assert.deepEqual(marks, ['tivra-dict']);
});

test('the selection followed into view waits for the next animation frame, once per selector; other scrolls run at once', () => {
  const { doc, win } = page();
  const log = [];
  const el = (name) => ({ scrollIntoView: (o) => log.push(`${name} ${o.block} ${o.behavior}`), set scrollTop(v) { log.push(`${name} top ${v}`); } });
  const els = { '#side .nav-item.sel': el('sel'), '#doc h2': el('h2'), '#detail': el('detail') };
  doc.querySelector = (sel) => els[sel] ?? null;
  const frames = [];
  win.requestAnimationFrame = (fn) => frames.push(fn);
  const runner = createRunner({ dispatch: () => ({}) }, doc, win);
  const follow = { kind: 'scroll', sel: '#side .nav-item.sel', block: 'nearest', smooth: false };
  runner.apply({ effects: [follow, { kind: 'scroll', sel: '#doc h2', block: 'center', smooth: true }] });
  runner.apply({ effects: [follow, { kind: 'scroll', sel: '#detail', block: 'top', smooth: false }, { kind: 'scroll', sel: '#gone', block: 'nearest' }] });
  assert.deepEqual(log, ['h2 center smooth', 'detail top 0']);
  assert.equal(frames.length, 1);
  frames.shift()();
  assert.deepEqual(log.slice(2), ['sel nearest auto']);
  runner.apply({ effects: [follow] });
  assert.equal(frames.length, 1, 'a later frame follows again');
});

test('late effects wait for the next animation frame in order, and a focus behind one follows it', () => {
  const { doc, win, log } = page();
  const frames = [];
  win.requestAnimationFrame = (fn) => frames.push(fn);
  const els = { '#detail': { set scrollTop(v) { log.push(`detail top ${v}`); } }, '#q': { focus: () => log.push('focus q') } };
  doc.querySelector = (sel) => els[sel] ?? null;
  doc.querySelectorAll = (sel) => { log.push(`fit ${sel}`); return []; };
  const runner = createRunner({ dispatch: () => ({}) }, doc, win);
  runner.apply({ effects: [{ kind: 'focus', sel: '#q' }] });
  assert.deepEqual(log, ['focus q'], 'nothing late: at once');
  runner.apply({ effects: [
    { late: true, kind: 'scroll', sel: '#detail', block: 'top', smooth: false },
    { late: true, kind: 'fit', sel: 'table.wt', cls: 'blocks', always: false },
    { kind: 'focus', sel: '#q' },
    { kind: 'setTimer', name: 't', ms: 5 },
  ] });
  assert.deepEqual(log, ['focus q']);
  assert.equal(frames.length, 1);
  frames.shift()();
  assert.deepEqual(log.slice(1), ['detail top 0', 'fit table.wt', 'focus q']);
});

test('a parked region keeps its content hidden until shown again or replaced', () => {
  const { els, win, doc } = page();
  const runner = createRunner({ dispatch: () => ({}) }, doc, win);
  runner.apply({ regions: [{ id: 'app', html: '<article>1</article>' }] });
  runner.apply({ regions: [{ id: 'app', html: '', mode: 'park' }] });
  assert.equal(els.app.innerHTML, '<article>1</article>');
  assert.ok(els.app.classList.contains('parked'));
  runner.apply({ regions: [{ id: 'app', html: '', mode: 'unpark' }] });
  assert.equal(els.app.innerHTML, '<article>1</article>');
  assert.ok(!els.app.classList.contains('parked'));
  runner.apply({ regions: [{ id: 'app', html: '', mode: 'park' }] });
  runner.apply({ regions: [{ id: 'app', html: '<article>2</article>' }] });
  assert.equal(els.app.innerHTML, '<article>2</article>');
  assert.ok(!els.app.classList.contains('parked'));
});
