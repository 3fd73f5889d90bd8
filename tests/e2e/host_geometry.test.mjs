// The real desktop host under Xvfb: window geometry, the native commands and the tray. A close
// request hides the window; set_cols 2 then 1 keeps the right edge, at GDK's scales 1 and 2; a
// saved position off screen gives the bottom-right placement by the saved size; autostart_set
// writes and removes the XDG entry; the tray's picture is the 16-pixel one at scale 1; the tray
// menu's items show the window and end the program with exit code 0. The bare X server has no
// window manager (no frames, the work area is the whole screen) and no status-notifier host, so
// the close request and the tray items go through the host's test hook.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { HOST, session, startDisplay, waitFor } from './host_lib.mjs';

const ready = existsSync(HOST);
const ID = 'kr.omsel.desktop';
const SCREEN = { width: 1920, height: 1080 };
let display;
before(async () => { if (ready) display = await startDisplay(); });
after(() => display?.stop());

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Asks the host's test hook for "close LABEL" or "tray ITEM"; answers whether it was carried out.
let hooks = 0;
async function hook(s, request) {
  const dir = s.env.TIVRA_HOST_EVAL_DIR;
  const name = `h${++hooks}`;
  writeFileSync(path.join(dir, `${name}.tmp`), request);
  renameSync(path.join(dir, `${name}.tmp`), path.join(dir, `${name}.hook`));
  const out = path.join(dir, `${name}.out`);
  await waitFor(`the hook's answer to ${request}`, () => existsSync(out), 10000, 10);
  return JSON.parse(readFileSync(out, 'utf8'));
}

// A command from the page: {ok, value} or {ok: false, error}.
const invoke = (s, cmd, args = {}) => s.evaluate(`
  try { return { ok: true, value: await window.__TIVRA_HOST__.command(${JSON.stringify(cmd)}, ${JSON.stringify(args)}) }; }
  catch (e) { return { ok: false, error: String(e) }; }`);

const bottomRight = (w, h) => ({ x: SCREEN.width - (w + 16) - 2, y: SCREEN.height - (h + 16) - 2 });

async function settle(s, win, want, what) {
  let last;
  await waitFor(what, () => {
    last = s.geometry(win);
    return Object.entries(want).every(([k, v]) => last[k] === v);
  }, 10000).catch((e) => { throw new Error(`${e.message}: ${JSON.stringify(last)}`); });
  return last;
}

async function startVisible(s, args = []) {
  const host = s.start(args);
  const win = await s.window().catch((e) => { throw new Error(`${e.message}; exit ${host.exitCode}; ${host.log}`); });
  await waitFor('the window to be mapped', () => s.mapState(win) === 'IsViewable');
  await s.pageReady();
  await sleep(700);  // past the fix-up half a second after the first show
  return { host, win };
}

test('a close request hides the window and saves its geometry; the process goes on', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    const { host, win } = await startVisible(s);
    const g = await settle(s, win, { ...bottomRight(380, 640), width: 380, height: 640 }, 'the bottom-right placement');
    assert.equal(await hook(s, 'close main'), true);
    await waitFor('the close request to hide the window', () => s.mapState(win) === 'IsUnMapped');
    const saved = JSON.parse(readFileSync(path.join(s.env.XDG_CONFIG_HOME, ID, '.window-state.json'), 'utf8'));
    assert.deepEqual(saved.main, { width: 380, height: 640, x: g.x, y: g.y });
    await sleep(300);
    assert.equal(host.exitCode, null, 'still running');
  } finally {
    await s.stop();
  }
});

test('set_cols 2 then 1 keeps the right edge at scales 1 and 2; a refused argument changes nothing', { skip: !ready && 'no host build' }, async () => {
  for (const scale of [1, 2]) {
    const s = session(display.display);
    if (scale !== 1) s.env.GDK_SCALE = String(scale);
    try {
      const { win } = await startVisible(s);
      // physical pixels: the default size and the margin both at the monitor's scale
      const [w1, w2, h] = [380 * scale, 840 * scale, 640 * scale];
      const start = await settle(s, win, {
        x: SCREEN.width - (w1 + 16 * scale) - 2, y: Math.max(0, SCREEN.height - (h + 16 * scale) - 2), width: w1, height: h,
      }, `one column at scale ${scale}`);
      const right = start.x + start.width;
      assert.deepEqual(await invoke(s, 'set_cols', { cols: 2 }), { ok: true, value: null });
      await settle(s, win, { width: w2, x: right - w2, y: start.y, height: h }, `two columns at scale ${scale}`);
      const refused = await invoke(s, 'set_cols', { cols: '1' });
      assert.equal(refused.ok, false);
      assert.match(refused.error, /cols/);
      await sleep(300);
      assert.equal(s.geometry(win).width, w2, 'a refused argument leaves the window');
      assert.deepEqual(await invoke(s, 'set_cols', { cols: 1 }), { ok: true, value: null });
      await settle(s, win, { width: w1, x: right - w1, y: start.y, height: h }, `one column again at scale ${scale}`);
    } finally {
      await s.stop();
    }
  }
});

// The saved size comes back first; the page then announces its one column, and the window takes the
// one-column width keeping its right edge (an on-screen window stays where it was saved, an
// off-screen one ends at the bottom right) and the saved height.
test('saved geometry: on screen it stays, off screen it goes to the bottom right with its saved size', { skip: !ready && 'no host build' }, async () => {
  const cases = [
    { name: 'on screen', saved: { x: 300, y: 200, width: 400, height: 650 }, want: { x: 320, y: 200, width: 380, height: 650 } },
    { name: 'off screen', saved: { x: 5000, y: 3000, width: 420, height: 700 }, want: { ...bottomRight(380, 700), width: 380, height: 700 } },
    { name: 'malformed', text: '{"main":{"x":300,"y":200,"width":400.0,"height":650}}', want: { ...bottomRight(380, 640), width: 380, height: 640 } },
  ];
  for (const c of cases) {
    const s = session(display.display);
    try {
      mkdirSync(path.join(s.env.XDG_CONFIG_HOME, ID), { recursive: true });
      writeFileSync(path.join(s.env.XDG_CONFIG_HOME, ID, '.window-state.json'), c.text ?? JSON.stringify({ main: c.saved }));
      const { win } = await startVisible(s);
      await settle(s, win, c.want, c.name);
    } finally {
      await s.stop();
    }
  }
});

test('autostart_set writes and removes the XDG autostart entry with --hidden; the other commands answer', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    s.start(['--hidden']);
    await s.pageReady();
    const entry = path.join(s.env.XDG_CONFIG_HOME, 'autostart', `${ID}.desktop`);
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: false });
    assert.deepEqual(await invoke(s, 'autostart_set', { on: true }), { ok: true, value: null });
    const text = readFileSync(entry, 'utf8');
    assert.match(text, /^\[Desktop Entry\]$/m);
    assert.match(text, /^Type=Application$/m);
    assert.match(text, new RegExp(`^Exec="${path.resolve(HOST).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}" "--hidden"$`, 'm'));
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: true });
    assert.equal((await invoke(s, 'autostart_set', { on: 1 })).ok, false);
    assert.ok(existsSync(entry), 'a refused argument removes nothing');
    assert.deepEqual(await invoke(s, 'autostart_set', { on: false }), { ok: true, value: null });
    assert.equal(existsSync(entry), false);
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: false });
    assert.deepEqual(await invoke(s, 'autostart_set', { on: false }), { ok: true, value: null }, 'removing twice is fine');

    // the other commands through the real bridge: constants, the hot key and the X server's idle time
    assert.deepEqual(await invoke(s, 'app_channel'), { ok: true, value: 'web' });
    assert.deepEqual(await invoke(s, 'notification_permission'), { ok: true, value: true });
    assert.deepEqual(await invoke(s, 'get_hotkey'), { ok: true, value: 'ctrl+space' });
    assert.equal((await invoke(s, 'Get_Hotkey')).ok, false);
    const idle = await invoke(s, 'idle_seconds');
    assert.equal(idle.ok, true);
    // no input since the display started: the X server's count has been running for a while
    assert.ok(typeof idle.value === 'number' && idle.value > 0.2 && idle.value < 3600, JSON.stringify(idle));
  } finally {
    await s.stop();
  }
});

test('the tray menu: "show" shows the hidden window, "quit" ends the program with 0', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    const host = s.start(['--hidden']);
    const win = await s.window();
    await s.pageReady();
    assert.equal(s.mapState(win), 'IsUnMapped');
    // the picture handed to the indicator: 16 pixels at scale 1, with its alpha channel
    const png = readFileSync(path.join(s.env.XDG_RUNTIME_DIR, ID, 'tray-main.png'));
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png[25]], [16, 16, 6]);
    assert.equal(await hook(s, 'tray show'), true);
    await waitFor('the tray item to show the window', () => s.mapState(win) === 'IsViewable');
    assert.equal(await hook(s, 'tray no-such-item'), false);
    assert.equal(await hook(s, 'tray quit'), true);
    assert.equal(await host.exited, 0);
  } finally {
    await s.stop();
  }
});
