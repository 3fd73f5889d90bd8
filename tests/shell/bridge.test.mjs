// The host bridge module against a fake injected bridge object: neutral answers outside the host,
// layout forwarding, the shown event, and how every command's answer or failure is mapped.
import { test } from 'node:test';
import assert from 'node:assert/strict';

let generation = 0;

// A fresh page window (optionally set up before the module runs) and a fresh copy of the module.
async function loadBridge(setup = () => {}) {
  globalThis.window = new EventTarget();
  setup(globalThis.window);
  return import(`../../src/shell/bridge.js?g=${++generation}`);
}

// The injected object: commands answer from `answers` or fail with `failures`; every call is recorded.
function fakeHost({ answers = {}, failures = {}, windowFailures = {}, listenFails = false } = {}) {
  const calls = [];
  const listeners = [];
  const windowCall = (name, ...args) => {
    calls.push([`window.${name}`, ...args]);
    if (name in windowFailures) return Promise.reject(windowFailures[name]);
    return Promise.resolve(name === 'isAlwaysOnTop' ? answers.isAlwaysOnTop : undefined);
  };
  return {
    calls,
    listeners,
    emit(name, payload) {
      for (const [n, h] of listeners) if (n === name) h({ event: name, payload });
    },
    command(cmd, args) {
      calls.push([cmd, args]);
      return cmd in failures ? Promise.reject(failures[cmd]) : Promise.resolve(answers[cmd]);
    },
    listen(name, handler) {
      if (listenFails) return Promise.reject(new Error('not allowed'));
      listeners.push([name, handler]);
      return Promise.resolve(() => {});
    },
    window: {
      hide: () => windowCall('hide'),
      minimize: () => windowCall('minimize'),
      startDragging: () => windowCall('startDragging'),
      setAlwaysOnTop: (on) => windowCall('setAlwaysOnTop', on),
      isAlwaysOnTop: () => windowCall('isAlwaysOnTop'),
    },
  };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

test('outside the desktop host every function answers its neutral value and installs nothing', async () => {
  const b = await loadBridge();
  assert.equal(b.isDesktopHost(), false);
  const neutral = [
    [b.hideWindow(), undefined], [b.minimizeWindow(), undefined], [b.startDragging(), undefined],
    [b.setAlwaysOnTop(true), false], [b.isAlwaysOnTop(), null], [b.onShown(() => assert.fail()), undefined],
    [b.getHotkey(), null], [b.setHotkey('ctrl+space'), false], [b.setClipboardSearch(true), undefined],
    [b.getAutostart(), null], [b.setAutostart(true), false], [b.checkUpdate(), null],
    [b.checkUpdateDetailed(), { state: 'web' }], [b.appChannel(), 'web'], [b.installUpdate(), false],
  ];
  for (const [p, want] of neutral) assert.deepEqual(await p, want);
  assert.equal(window.tivraNative, undefined);
  window.dispatchEvent(new CustomEvent('tivra:layout', { detail: { cols: 2 } }));
  assert.deepEqual(b.HOTKEY_NAMES, [
    { id: 'ctrl+space', label: 'Ctrl+Space' },
    { id: 'ctrl+shift+space', label: 'Ctrl+Shift+Space' },
    { id: 'alt+space', label: 'Alt+Space' },
  ]);
});

test('without any window object the module still loads and reports no host', async () => {
  delete globalThis.window;
  const b = await import(`../../src/shell/bridge.js?g=${++generation}`);
  assert.equal(b.isDesktopHost(), false);
  assert.deepEqual(await b.checkUpdateDetailed(), { state: 'web' });
});

test('layout events with 1 or 2 columns are forwarded, anything else is ignored', async () => {
  const host = fakeHost({ failures: { set_cols: 'denied' } }); // a failing set_cols is swallowed
  await loadBridge((w) => { w.__TIVRA_HOST__ = host; });
  assert.deepEqual(window.tivraNative, { layout: true });
  const details = [{ cols: 2 }, { cols: '2' }, { cols: 0 }, { cols: 3 }, undefined, null, {}, { cols: 1 }, { cols: 2 }, { cols: 2 }];
  for (const detail of details) window.dispatchEvent(new CustomEvent('tivra:layout', { detail }));
  await tick();
  assert.deepEqual(host.calls.filter(([c]) => c === 'set_cols'), [
    ['set_cols', { cols: 2 }], ['set_cols', { cols: 1 }], ['set_cols', { cols: 2 }], ['set_cols', { cols: 2 }],
  ]);
});

test('a column count announced before the module loaded is forwarded once at load', async () => {
  for (const [cols, want] of [[2, [['set_cols', { cols: 2 }]]], [1, [['set_cols', { cols: 1 }]]], ['2', []], [3, []]]) {
    const host = fakeHost();
    await loadBridge((w) => { w.__TIVRA_HOST__ = host; w.tivraCols = cols; });
    await tick();
    assert.deepEqual(host.calls, want, `tivraCols ${cols}`);
  }
});

test('an already installed bridge installs neither the layout listener nor the splash subscription', async () => {
  const host = fakeHost();
  await loadBridge((w) => { w.__TIVRA_HOST__ = host; w.tivraNative = { layout: true, mine: 1 }; w.tivraCols = 2; });
  window.dispatchEvent(new CustomEvent('tivra:layout', { detail: { cols: 1 } }));
  await tick();
  assert.deepEqual(host.calls, []);
  assert.deepEqual(host.listeners, []);
  assert.deepEqual(window.tivraNative, { layout: true, mine: 1 });
});

test('every shown event calls the splash play; a failing play or subscription is swallowed', async () => {
  const host = fakeHost();
  let plays = 0;
  await loadBridge((w) => {
    w.__TIVRA_HOST__ = host;
    w.tivraSplash = { play() { plays++; if (plays === 2) throw new Error('splash gone'); } };
  });
  await tick();
  assert.deepEqual(host.listeners.map(([n]) => n), ['om-sel://shown']);
  host.emit('om-sel://shown', { hotkey: false, clip: null });
  host.emit('om-sel://shown', { hotkey: true, clip: 'x' });
  host.emit('om-sel://shown', null);
  assert.equal(plays, 3);

  const noListen = fakeHost({ listenFails: true });
  const b = await loadBridge((w) => { w.__TIVRA_HOST__ = noListen; });
  assert.equal(await b.onShown(() => {}), undefined);
});

test('onShown hands over the payload when it is a record, else an empty record', async () => {
  const host = fakeHost();
  const b = await loadBridge((w) => { w.__TIVRA_HOST__ = host; });
  const got = [];
  await b.onShown((p) => got.push(p));
  const payloads = [{ hotkey: true, clip: '타이레놀' }, null, undefined, 'text', 5];
  for (const p of payloads) host.emit('om-sel://shown', p);
  assert.deepEqual(got, [{ hotkey: true, clip: '타이레놀' }, {}, {}, {}, {}]);
  assert.equal(host.listeners.length, 2); // the splash's and the application's
});

test('command answers and failures map to fixed values', async () => {
  const cases = [
    // [function, args, command answers, command failures, expected answer, expected command call]
    ['getHotkey', [], { get_hotkey: 'ctrl+shift+space' }, {}, 'ctrl+shift+space', ['get_hotkey', {}]],
    ['getHotkey', [], { get_hotkey: 'ctrl+alt+x' }, {}, null],
    ['getHotkey', [], { get_hotkey: 'Ctrl+Space' }, {}, null],
    ['getHotkey', [], {}, { get_hotkey: 'boom' }, null],
    ['setHotkey', ['alt+space'], {}, {}, true, ['set_hotkey', { name: 'alt+space' }]],
    ['setHotkey', ['ctrl+space'], {}, { set_hotkey: '모르는 단축키' }, false],
    ['setClipboardSearch', [true], {}, {}, undefined, ['set_clipboard_search', { on: true }]],
    ['setClipboardSearch', [false], {}, { set_clipboard_search: 'x' }, undefined, ['set_clipboard_search', { on: false }]],
    ['getAutostart', [], { autostart_get: true }, {}, true, ['autostart_get', {}]],
    ['getAutostart', [], { autostart_get: 'true' }, {}, false],
    ['getAutostart', [], { autostart_get: 1 }, {}, false],
    ['getAutostart', [], {}, { autostart_get: 'x' }, null],
    ['setAutostart', [true], {}, {}, true, ['autostart_set', { on: true }]],
    ['setAutostart', ['yes'], {}, {}, true, ['autostart_set', { on: false }]],
    ['setAutostart', [1], {}, {}, true, ['autostart_set', { on: false }]],
    ['setAutostart', [false], {}, { autostart_set: 'registry' }, false],
    ['checkUpdate', [], { check_update: { version: '0.7.0', current: '0.6.5', body: null, date: null } }, {},
      { version: '0.7.0', current: '0.6.5', body: null, date: null }, ['check_update', {}]],
    ['checkUpdate', [], { check_update: null }, {}, null],
    ['checkUpdate', [], {}, { check_update: 'offline' }, null],
    ['checkUpdateDetailed', [], { check_update: { version: '0.7.0', current: '0.6.5' } }, {},
      { state: 'update', info: { version: '0.7.0', current: '0.6.5' } }],
    ['checkUpdateDetailed', [], { check_update: null }, {}, { state: 'latest' }],
    ['checkUpdateDetailed', [], {}, { check_update: 'store' }, { state: 'store' }],
    ['checkUpdateDetailed', [], {}, { check_update: new Error('store') }, { state: 'store' }],
    ['checkUpdateDetailed', [], {}, { check_update: 'Store' }, { state: 'error', error: 'Store' }],
    ['checkUpdateDetailed', [], {}, { check_update: '서명이 맞지 않습니다' }, { state: 'error', error: '서명이 맞지 않습니다' }],
    ['checkUpdateDetailed', [], {}, { check_update: new Error('timeout') }, { state: 'error', error: 'timeout' }],
    ['checkUpdateDetailed', [], {}, { check_update: 42 }, { state: 'error', error: '42' }],
    ['appChannel', [], { app_channel: 'store' }, {}, 'store', ['app_channel', {}]],
    ['appChannel', [], { app_channel: 'web' }, {}, 'web'],
    ['appChannel', [], { app_channel: 'STORE' }, {}, 'web'],
    ['appChannel', [], {}, { app_channel: 'unknown command' }, 'web'],
    ['installUpdate', [], { install_update: null }, {}, true, ['install_update', {}]],
    ['installUpdate', [], {}, { install_update: 'signature' }, false],
    ['installUpdate', [], { install_update: false }, {}, false, ['install_update', {}]],
    ['installUpdate', [], { install_update: 0 }, {}, true],
    ['installUpdate', [], { install_update: 'false' }, {}, true],
  ];
  for (const [fn, args, answers, failures, want, call] of cases) {
    const host = fakeHost({ answers, failures });
    const b = await loadBridge((w) => { w.__TIVRA_HOST__ = host; });
    assert.deepEqual(await b[fn](...args), want, `${fn}(${JSON.stringify(args)}) with ${JSON.stringify({ answers, failures: Object.keys(failures) })}`);
    if (call) assert.deepEqual(host.calls, [call], fn);
  }
});

test('window actions go to the current window; failures become fixed answers', async () => {
  const host = fakeHost({ answers: { isAlwaysOnTop: true } });
  const b = await loadBridge((w) => { w.__TIVRA_HOST__ = host; });
  assert.equal(await b.hideWindow(), undefined);
  assert.equal(await b.minimizeWindow(), undefined);
  assert.equal(await b.startDragging(), undefined);
  assert.equal(await b.setAlwaysOnTop(false), true);
  assert.equal(await b.isAlwaysOnTop(), true);
  assert.deepEqual(host.calls, [['window.hide'], ['window.minimize'], ['window.startDragging'], ['window.setAlwaysOnTop', false], ['window.isAlwaysOnTop']]);

  const denied = 'window.set_always_on_top not allowed';
  const failing = fakeHost({ windowFailures: { hide: denied, minimize: denied, startDragging: denied, setAlwaysOnTop: denied, isAlwaysOnTop: denied } });
  const f = await loadBridge((w) => { w.__TIVRA_HOST__ = failing; });
  assert.equal(await f.hideWindow(), undefined);
  assert.equal(await f.minimizeWindow(), undefined);
  assert.equal(await f.startDragging(), undefined);
  assert.equal(await f.setAlwaysOnTop(true), false);
  assert.equal(await f.isAlwaysOnTop(), null);

  // A bridge object without the parts the module uses: fixed answers, nothing thrown.
  const bare = await loadBridge((w) => { w.__TIVRA_HOST__ = {}; });
  assert.equal(bare.isDesktopHost(), true);
  assert.equal(await bare.setAlwaysOnTop(true), false);
  assert.equal(await bare.isAlwaysOnTop(), null);
  assert.equal(await bare.getHotkey(), null);
  const detailed = await bare.checkUpdateDetailed();
  assert.equal(detailed.state, 'error');
  assert.notEqual(detailed.error, 'no host command channel'); // the module's own text stays inside
  assert.equal(await bare.appChannel(), 'web');
  assert.equal(await bare.installUpdate(), false);
  window.dispatchEvent(new CustomEvent('tivra:layout', { detail: { cols: 1 } }));
  await tick();
});
