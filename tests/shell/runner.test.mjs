// The frame runner: region contents in order, then the effects (timers come back as events, focus).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { createRunner } from '../../src/shell/runner.js';

function page() {
  const log = [];
  const els = {
    app: { innerHTML: '' },
    q: { focus: () => log.push('focus q'), select: () => log.push('select q') },
  };
  const doc = { getElementById: (id) => els[id] ?? null };
  const timers = new Map();
  let next = 1;
  const win = {
    setTimeout(fn, ms) { const id = next++; timers.set(id, { fn, ms }); return id; },
    clearTimeout(id) { timers.delete(id); },
  };
  return { els, doc, win, timers, log };
}

test('regions are replaced and effects run in order; timers fire back as events', () => {
  const { els, doc, win, timers, log } = page();
  const events = [];
  const core = {
    dispatch(event) {
      events.push(event);
      return event.type === 'timer' ? { regions: [{ id: 'app', html: `<p>${event.name}</p>` }], effects: [] } : {};
    },
  };
  const runner = createRunner(core, doc, win);
  runner.apply({
    regions: [{ id: 'app', html: '<b>1</b>' }, { id: 'missing', html: 'x' }],
    effects: [
      { kind: 'setTimer', name: 'expiry', ms: 30000 },
      { kind: 'setTimer', name: 'toast', ms: 2600 },
      { kind: 'setTimer', name: 'toast', ms: 2600 }, // restarted: one pending timer
      { kind: 'clearTimer', name: 'expiry' },
      { kind: 'clearTimer', name: 'never-set' },
      { kind: 'focus', id: 'q', select: true },
      { kind: 'focus', id: 'missing', select: false },
      { kind: 'unknown-kind' },
    ],
  });
  assert.equal(els.app.innerHTML, '<b>1</b>');
  assert.deepEqual(log, ['focus q', 'select q']);
  assert.deepEqual([...timers.values()].map((t) => t.ms), [2600]);
  [...timers.values()][0].fn();
  assert.deepEqual(events, [{ type: 'timer', name: 'toast' }]);
  assert.equal(els.app.innerHTML, '<p>toast</p>');
  runner.apply(null); // nothing to do
});
