// The start-up helpers of the shell: first use, frame keys, the loaders and the progress line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gzipSync } from 'node:zlib';

import { createFirstUse } from '../../src/shell/firstuse.js';
import { inFrame, takeFrameKey } from '../../src/shell/framehost.js';
import { copyInSlices, fetchInto, gunzipJson, NO_GUNZIP, progressOf, workerFetch } from '../../src/shell/load.js';
import { progressText } from '../../src/shell/bootscreen.js';

// A window whose timers and idle callbacks run only when the test says so.
function fakeWindow({ idle = true } = {}) {
  const w = new EventTarget();
  w.timers = [];
  w.idles = [];
  w.setTimeout = (fn, ms) => w.timers.push({ fn, ms });
  if (idle) w.requestIdleCallback = (fn, opts) => w.idles.push({ fn, opts });
  return w;
}

test('first use fires at the first input, once, running every queued function', () => {
  for (const type of ['pointerdown', 'keydown', 'focusin', 'wheel', 'touchstart']) {
    const w = fakeWindow();
    const onFirstUse = createFirstUse(w, () => false);
    const ran = [];
    onFirstUse(() => ran.push('a'));
    onFirstUse(() => { throw new Error('one failing'); });
    onFirstUse(() => Promise.reject(new Error('async failing')));
    onFirstUse(() => ran.push('b'));
    assert.deepEqual(ran, []);
    assert.equal(w.timers.length, 1); // one idle timer for all of them
    w.dispatchEvent(new Event(type));
    w.dispatchEvent(new Event('keydown'));
    assert.deepEqual(ran, ['a', 'b'], type);
    onFirstUse(() => ran.push('late')); // after firing: at once
    assert.deepEqual(ran, ['a', 'b', 'late']);
    w.timers[0].fn(); // the idle timer is not cancelled; firing again is harmless
    w.idles.forEach((i) => i.fn());
    assert.deepEqual(ran, ['a', 'b', 'late']);
  }
});

test('first use fires after 15 seconds when idle, or at once without idle callbacks', () => {
  const w = fakeWindow();
  const ran = [];
  createFirstUse(w, () => false)(() => ran.push(1));
  assert.equal(w.timers[0].ms, 15000);
  w.timers[0].fn();
  assert.deepEqual(ran, []);
  assert.deepEqual(w.idles[0].opts, { timeout: 5000 });
  w.idles[0].fn();
  assert.deepEqual(ran, [1]);

  const plain = fakeWindow({ idle: false });
  const ran2 = [];
  createFirstUse(plain, () => false)(() => ran2.push(1));
  plain.timers[0].fn();
  assert.deepEqual(ran2, [1]);
});

test('first use fires at once when a query is waiting; the test is made once', () => {
  const w = fakeWindow();
  let asked = 0;
  const ran = [];
  const onFirstUse = createFirstUse(w, () => { asked++; return true; });
  onFirstUse(() => ran.push(1));
  onFirstUse(() => ran.push(2));
  assert.deepEqual(ran, [1, 2]);
  assert.equal(asked, 1);
  assert.equal(w.timers.length, 0);
});

// A page with a search box `q` and, optionally, another focused element.
function framePage({ q = true, disabled = false } = {}) {
  const parent = {};
  const win = { parent, location: { origin: 'https://tivra.example' } };
  const doc = { activeElement: null, events: [] };
  const box = q && {
    tagName: 'INPUT', type: 'search', value: '타', disabled,
    focus() { doc.activeElement = box; },
    dispatchEvent(e) { doc.events.push(e.type); },
  };
  doc.getElementById = (id) => (id === 'q' ? box : null);
  return { win, doc, box, parent };
}

test('a frame key is typed into the search box only when it is one character from our own parent', () => {
  const own = 'https://tivra.example';
  const cases = [
    // [name, message data, origin, from parent, page setup, focused element, typed]
    ['one character', { tv: 'key', key: '이' }, own, true, {}, null, true],
    ['latin letter', { tv: 'key', key: 'a' }, own, true, {}, null, true],
    ['checkbox focused', { tv: 'key', key: 'a' }, own, true, {}, { tagName: 'INPUT', type: 'checkbox' }, true],
    ['two characters', { tv: 'key', key: 'ab' }, own, true, {}, null, false],
    ['emoji outside the basic plane', { tv: 'key', key: '😀' }, own, true, {}, null, false],
    ['empty key', { tv: 'key', key: '' }, own, true, {}, null, false],
    ['missing key', { tv: 'key' }, own, true, {}, null, false],
    ['other origin', { tv: 'key', key: 'a' }, 'https://evil.example', true, {}, null, false],
    ['not from the parent', { tv: 'key', key: 'a' }, own, false, {}, null, false],
    ['data not a record', 'a', own, true, {}, null, false],
    ['data null', null, own, true, {}, null, false],
    ['other type', { tv: 'cols', key: 'a' }, own, true, {}, null, false],
    ['search box disabled', { tv: 'key', key: 'a' }, own, true, { disabled: true }, null, false],
    ['no search box', { tv: 'key', key: 'a' }, own, true, { q: false }, null, false],
    ['chat box focused', { tv: 'key', key: 'a' }, own, true, {}, { tagName: 'TEXTAREA' }, false],
    ['vital-sign box focused', { tv: 'key', key: '1' }, own, true, {}, { tagName: 'INPUT', type: 'number' }, false],
    ['editable focused', { tv: 'key', key: 'a' }, own, true, {}, { tagName: 'DIV', isContentEditable: true }, false],
  ];
  for (const [name, data, origin, fromParent, setup, focused, typed] of cases) {
    const { win, doc, box, parent } = framePage(setup);
    doc.activeElement = focused;
    const got = takeFrameKey({ data, origin, source: fromParent ? parent : {} }, win, doc);
    assert.equal(got, typed, name);
    if (box) assert.equal(box.value, typed ? `타${data.key}` : '타', name);
    assert.deepEqual(doc.events, typed ? ['input'] : [], name);
    if (typed) assert.equal(doc.activeElement, box, name);
  }
});

test('inside a frame: top differs from self, or cannot be told', () => {
  const self = {};
  assert.equal(inFrame({ top: self, self }), false);
  assert.equal(inFrame({ top: {}, self }), true);
  assert.equal(inFrame({ get top() { throw new Error('cross-origin'); }, self }), true);
});

const bytes = (s) => new TextEncoder().encode(s);
const text = (b) => new TextDecoder().decode(b);

test('fetchInto writes a body of announced size as it arrives, else gathers it; a wrong size or status fails', async () => {
  const parts = ['{"a"', ':1', ',"b":2}'];
  const answer = (headers, status = 200) => async () =>
    new Response(new ReadableStream({ start(c) { parts.forEach((p) => c.enqueue(bytes(p))); c.close(); } }), { status, headers });
  const cases = [
    // name, headers, allocated size, writes (offset:length), outcome
    ['size announced', { 'content-length': '13' }, 13, ['0:4', '4:2', '6:7'], 13],
    ['no size', {}, 13, ['0:4', '4:2', '6:7'], 13],
    ['content coding: the size is not the body\'s', { 'content-length': '5', 'content-encoding': 'gzip' }, 13, ['0:4', '4:2', '6:7'], 13],
    ['shorter than announced', { 'content-length': '20' }, 20, ['0:4', '4:2', '6:7'], './d.json: shorter than announced'],
    ['longer than announced', { 'content-length': '8' }, 8, ['0:4', '4:2'], './d.json: longer than announced'],
    ['not found', {}, null, [], './d.json: 404'],
  ];
  for (const [name, headers, size, writes, outcome] of cases) {
    let heap = null;
    let allocated = null;
    const seen = [];
    const alloc = (n) => {
      allocated = n;
      heap = new Uint8Array(n);
      return (part, at) => { seen.push(`${at}:${part.length}`); heap.set(part, at); };
    };
    const run = fetchInto('./d.json', alloc, { fetchFn: answer(headers, outcome === './d.json: 404' ? 404 : 200) });
    if (typeof outcome === 'string') await assert.rejects(run, { message: outcome }, name);
    else {
      assert.equal(await run, outcome, name);
      assert.equal(text(heap), '{"a":1,"b":2}', name);
    }
    assert.equal(allocated, size, name);
    assert.deepEqual(seen, writes, name);
  }
});

test('fetchInto pauses after about every slice', async () => {
  const parts = ['abcd', 'ef', 'ghij'];
  // written as they come, a slice at a time (after 3, 6 and 9 bytes); gathered: read after 4 and 6
  // more bytes, then also written a slice at a time (after 3, 6 and 9 bytes)
  for (const [headers, want] of [[{ 'content-length': '10' }, 3], [{}, 5]]) {
    let pauses = 0;
    const heap = new Uint8Array(10);
    const fetchFn = async () => new Response(new ReadableStream({ start(c) { parts.forEach((p) => c.enqueue(bytes(p))); c.close(); } }), { headers });
    await fetchInto('./d.json', () => (part, at) => heap.set(part, at), { fetchFn, sliceBytes: 3, pause: async () => { pauses++; } });
    assert.equal(text(heap), 'abcdefghij');
    assert.equal(pauses, want);
  }
});

test('workerFetch answers what its worker read; without a worker, or when it fails first, the page fetches', async () => {
  // A stand-in worker that answers the messages a script gives for the address it is sent.
  const fakeWin = (script, { noWorker = false } = {}) => {
    const fetched = [];
    class FakeWorker {
      constructor() {
        if (noWorker) throw new Error('no workers here');
        this.ended = false;
      }
      postMessage(url) {
        setTimeout(() => {
          for (const m of script(url)) {
            if (m === 'crash') this.onerror({ preventDefault() {} });
            else this.onmessage({ data: m });
          }
        }, 0);
      }
      terminate() { this.ended = true; }
    }
    const win = {
      Worker: FakeWorker, Blob, ReadableStream, Response, URL: { createObjectURL: () => 'blob:x', revokeObjectURL() {} },
      location: { href: 'http://127.0.0.1/index.html' },
      fetch: async (u) => { fetched.push(u); return new Response('{"own":1}'); },
    };
    win.URL = Object.assign(function (u, base) { return new URL(u, base); }, win.URL);
    return { win, fetched };
  };
  const read = async (res) => text(new Uint8Array(await res.arrayBuffer()));
  const ok = fakeWin((url) => [{ status: 200, headers: { 'content-length': '7' } }, { chunk: bytes('{"a"') }, { chunk: bytes(':1}') }, { end: true }, { sent: url }]);
  const res = await workerFetch(ok.win)('./dict.json?v=1');
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-length'), '7');
  assert.equal(await read(res), '{"a":1}');
  assert.deepEqual(ok.fetched, []);
  const missing = fakeWin(() => [{ status: 404, headers: {} }, { end: true }]);
  assert.equal((await workerFetch(missing.win)('./dict.json')).status, 404);
  for (const [name, f] of [['no worker', fakeWin(() => [], { noWorker: true })], ['fails first', fakeWin(() => [{ error: 'refused' }])],
    ['crashes first', fakeWin(() => ['crash'])]]) {
    assert.equal(await read(await workerFetch(f.win)('./dict.json')), '{"own":1}', name);
    assert.deepEqual(f.fetched, ['./dict.json'], name);
  }
  const broken = fakeWin(() => [{ status: 200, headers: {} }, { chunk: bytes('{"a"') }, { error: 'reset' }]);
  await assert.rejects(read(await workerFetch(broken.win)('./dict.json')), { message: './dict.json: reset' });
});

test('chunks are copied a slice at a time, pausing between slices', async () => {
  const heap = new Uint8Array(16);
  let pauses = 0;
  await copyInSlices([bytes('abcd'), bytes('efghij')], (part, at) => heap.set(part, 2 + at), async () => { pauses++; }, 3);
  assert.equal(text(heap.subarray(2, 12)), 'abcdefghij');
  assert.equal(pauses, 3);  // after 3, 6 (4 + 2) and 9 bytes
});

test('the core file\'s progress: the fraction of the build\'s size after every chunk, at most 1', async () => {
  const chunks = ['{"drugs":', '[1,2,3', ']}'];
  const answer = (headers) => async () =>
    new Response(new ReadableStream({ start(c) { chunks.forEach((s) => c.enqueue(bytes(s))); c.close(); } }), { headers });
  const noBody = async () => ({ ok: true, body: null, headers: new Headers(), arrayBuffer: async () => bytes('{"drugs":[1,2,3]}').buffer });
  const cases = [
    // build's size, the answer, fractions seen
    [20, answer({ 'content-length': '17' }), [9 / 20, 15 / 20, 17 / 20]],
    [10, answer({}), [0.9, 1, 1]],
    [20, noBody, [17 / 20]],
    [0, answer({}), []],
  ];
  for (const [size, fetchFn, want] of cases) {
    const seen = [];
    let heap = null;
    const alloc = (n) => {
      heap = new Uint8Array(n);
      return (part, at) => heap.set(part, at);
    };
    assert.equal(progressOf(0, () => {}), null);
    await fetchInto('./core.json', alloc, { fetchFn, onBytes: progressOf(size, (f) => seen.push(f)) });
    assert.equal(text(heap), '{"drugs":[1,2,3]}');
    assert.deepEqual(seen, want, `size ${size}`);
  }
});

test('progress line: percentage rounded as Math.round does', () => {
  const cases = [[0, '0'], [0.004, '0'], [0.005, '1'], [0.125, '13'], [0.999, '100'], [1, '100']];
  for (const [f, pct] of cases) assert.equal(progressText(f), `자료 불러오는 중 · ${pct}%`);
});

test('gunzipJson unpacks base64 gzip data, and names the browser when it cannot', async () => {
  const json = '{"drugs":[],"name":"아세트아미노펜"}';
  const b64 = gzipSync(Buffer.from(json)).toString('base64');
  assert.equal(text(await gunzipJson(b64)), json);
  await assert.rejects(gunzipJson(btoa('not gzip')));
  const saved = globalThis.DecompressionStream;
  globalThis.DecompressionStream = undefined;
  try {
    await assert.rejects(gunzipJson(b64), { message: NO_GUNZIP });
  } finally {
    globalThis.DecompressionStream = saved;
  }
});
