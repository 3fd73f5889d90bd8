// The document effects: a section under the sticky index in two passes with its folds opened,
// index buttons marked, tables fitted to their width (hidden ones left alone), the sticky offset,
// and section positions reported back.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { runDocumentEffect, scrollerOf } from '../../src/shell/document.js';

function classList(...names) {
  const set = new Set(names);
  return { set, add: (n) => set.add(n), remove: (n) => set.delete(n), toggle: (n, on) => (on ? set.add(n) : set.delete(n)),
    contains: (n) => set.has(n) };
}

// A scrolling region with an index that sticks once the region has scrolled.
function page() {
  const region = { tagName: 'MAIN', scrollTop: 0, scrollHeight: 3000, clientHeight: 600, parentElement: null,
    getBoundingClientRect: () => ({ top: 100 }) };
  const toc = { getBoundingClientRect: () => ({ bottom: region.scrollTop > 0 ? 150 : 400 }) };
  const inner = { tagName: 'DETAILS', open: false, parentElement: null };
  const section = { tagName: 'DETAILS', open: false, id: 'sec-lbl', parentElement: region,
    querySelector: () => inner, getBoundingClientRect: () => ({ top: 900 - region.scrollTop }) };
  const outer = { tagName: 'DETAILS', open: false, parentElement: region };
  section.parentElement = outer;
  const win = { getComputedStyle: (el) => ({ overflowY: el === region ? 'auto' : 'visible', position: el.sticky ? 'sticky' : 'static' }),
    scrollBy: () => assert.fail('the region scrolls, not the window') };
  const doc = { querySelector: (s) => ({ '#sec-lbl': section, '.toc': toc })[s] ?? null, querySelectorAll: () => [] };
  return { region, toc, section, outer, inner, win, doc };
}

test('a section goes under the sticky index in two passes with its folds opened', () => {
  const p = page();
  assert.equal(scrollerOf(p.section, p.win), p.region);
  runDocumentEffect({ kind: 'gotoSection', sel: '#sec-lbl', under: '.toc', gap: 2, openFirst: true }, p.doc, p.win, () => {});
  assert.equal(p.section.open, true);
  assert.equal(p.outer.open, true);
  assert.equal(p.inner.open, true);
  // First pass: 900 − 400 − 2 = 498; the index then sticks 250 pixels higher, so the second pass adds 250.
  assert.equal(p.region.scrollTop, 748);
  assert.equal(p.section.getBoundingClientRect().top - p.toc.getBoundingClientRect().bottom, 2);
});

test('marks, fitted tables, the sticky offset and positions', () => {
  const buttons = [{ dataset: { toc: 'ind' }, classList: classList('on') }, { dataset: { outline: 'peds' }, classList: classList() }];
  const wrap = (scrollWidth) => ({ scrollWidth, clientWidth: 300 });
  const tables = [
    { parentElement: wrap(302), classList: classList(), getClientRects: () => [1] },
    { parentElement: wrap(301), classList: classList('blocks'), getClientRects: () => [1] },
    { parentElement: wrap(900), classList: classList(), getClientRects: () => [] },  // hidden
  ];
  const styles = {};
  const doc = {
    querySelectorAll: (s) => ({ buttons, tables, secs: [{ id: 'sec-ind', getBoundingClientRect: () => ({ top: -20 }) }] })[s] ?? [],
    querySelector: (s) => ({
      '.doc': { style: { setProperty: (k, v) => { styles[k] = v; } } },
      '.patient': { sticky: false, getBoundingClientRect: () => ({ height: 90 }) },
      'header.top': { sticky: true, getBoundingClientRect: () => ({ height: 68 }) },
      '.toc': { getBoundingClientRect: () => ({ bottom: 110 }) },
    })[s] ?? null,
  };
  const win = { getComputedStyle: (el) => ({ position: el.sticky ? 'sticky' : 'static' }) };
  runDocumentEffect({ kind: 'mark', sel: 'buttons', keys: ['toc', 'outline'], value: 'peds', cls: 'on' }, doc, win, () => {});
  assert.deepEqual(buttons.map((b) => b.classList.contains('on')), [false, true]);
  runDocumentEffect({ kind: 'fit', sel: 'tables', cls: 'blocks', always: false }, doc, win, () => {});
  assert.deepEqual(tables.map((t) => t.classList.contains('blocks')), [true, false, false]);
  runDocumentEffect({ kind: 'fit', sel: 'tables', cls: 'blocks', always: true }, doc, win, () => {});
  assert.deepEqual(tables.map((t) => t.classList.contains('blocks')), [true, true, true]);
  runDocumentEffect({ kind: 'stickyTop', sel: '.doc', from: ['.patient', 'header.top'], prop: '--toc-top' }, doc, win, () => {});
  assert.deepEqual(styles, { '--toc-top': '68px' });
  const sent = [];
  runDocumentEffect({ kind: 'positions', what: 'spy', sel: 'secs', edge: '.toc' }, doc, win, (e) => sent.push(e));
  assert.deepEqual(sent, [{ type: 'positions', what: 'spy', items: [{ id: 'sec-ind', top: -20 }], edge: 110 }]);
  assert.equal(runDocumentEffect({ kind: 'unknown' }, doc, win, () => {}), false);
});
