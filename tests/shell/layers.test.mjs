// Layers outside the application root and the effects the code clock uses: a layer put up,
// rewritten and taken down, its clicks and swipes sent back with their path; the page title set and
// put back; the screen wake lock asked for and released; a print that could not open a window says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { createLayers } from '../../src/shell/layers.js';
import { createRunner } from '../../src/shell/runner.js';

function fakeDoc() {
  const body = { children: [], appendChild(el) { el.parentElement = body; this.children.push(el); } };
  const doc = {
    body,
    title: '티브라',
    activeElement: null,
    createElement(tag) {
      const el = {
        nodeType: 1, tagName: tag.toUpperCase(), id: '', className: '', dataset: {}, innerHTML: '', handlers: {},
        parentElement: null,
        addEventListener(type, fn) { this.handlers[type] = fn; },
        remove() { body.children = body.children.filter((c) => c !== this); },
      };
      return el;
    },
    getElementById: () => null,
    querySelector: () => null,
    querySelectorAll: () => [],
  };
  return doc;
}

test('a layer is put up, rewritten, answers clicks and swipes, and comes down', () => {
  const doc = fakeDoc();
  const sent = [];
  const layers = createLayers(doc, (e) => { sent.push(e); return { prevent: true }; });
  layers.put('v2-rs-layer', '<div>one</div>');
  assert.equal(doc.body.children.length, 1);
  const el = doc.body.children[0];
  assert.equal(el.id, 'v2-rs-layer');
  layers.put('v2-rs-layer', '<div>two</div>');
  assert.equal(doc.body.children.length, 1);
  assert.equal(el.innerHTML, '<div>two</div>');

  const button = { nodeType: 1, tagName: 'BUTTON', id: '', className: 'btn', dataset: { v2RsCopy: '' }, parentElement: el };
  let prevented = false;
  el.handlers.click({ target: button, preventDefault: () => { prevented = true; } });
  assert.equal(prevented, true);
  assert.deepEqual(sent[0].path.map((n) => n.tag), ['button', 'div']);
  assert.deepEqual(sent[0].path[0].data, { v2RsCopy: '' });
  el.handlers.touchstart({ touches: [{ clientX: 200 }] });
  el.handlers.touchend({ target: button, changedTouches: [{ clientX: 130 }] });
  assert.equal(sent[1].type, 'swipe');
  assert.equal(sent[1].dx, -70);
  el.handlers.touchend({ target: button, changedTouches: [{ clientX: 0 }] });  // no start: nothing
  assert.equal(sent.length, 2);

  layers.put('v2-rs-layer', null);
  assert.equal(doc.body.children.length, 0);
  layers.put('never-up', null);  // harmless
});

test('title, wake lock and a print without a window', async () => {
  const doc = fakeDoc();
  const log = [];
  const sent = [];
  const win = {
    setTimeout: () => 0, clearTimeout: () => {},
    open: () => null,
    navigator: { wakeLock: { request: async (what) => { log.push(`lock ${what}`); return { release: async () => log.push('release') }; } } },
  };
  const runner = createRunner({ dispatch(e) { sent.push(e); return {}; } }, doc, win);
  runner.apply({ effects: [{ kind: 'title', text: '00:05 코드 — 티브라' }, { kind: 'title', text: '00:06 코드 — 티브라' }] });
  assert.equal(doc.title, '00:06 코드 — 티브라');
  runner.apply({ effects: [{ kind: 'title', text: null }] });
  assert.equal(doc.title, '티브라');
  runner.apply({ effects: [{ kind: 'wakeLock', on: true }] });
  await new Promise((r) => setImmediate(r));
  runner.apply({ effects: [{ kind: 'wakeLock', on: false }] });
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(log, ['lock screen', 'release']);
  runner.apply({ effects: [{ kind: 'print', html: '<p>x</p>', req: 3 }, { kind: 'print', html: '<p>y</p>', req: null }] });
  assert.deepEqual(sent.map((e) => [e.type, e.req, e.ok]), [['printed', 3, false]]);
  // Without a wake lock in the browser nothing happens.
  delete win.navigator.wakeLock;
  runner.apply({ effects: [{ kind: 'wakeLock', on: true }] });
});
