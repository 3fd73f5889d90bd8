// The real desktop host under Xvfb: the window "main" undecorated, above others and 380 × 640;
// the page inside it booting on the sample data; Ctrl+Space hiding and showing it; a second
// launch ending with 0 and showing the first; the deferred-splash flag only at a hidden start.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { HOST, WEB, pageShellPresent, session, startDisplay, waitFor } from './host_lib.mjs';

const ready = existsSync(HOST);
let display;
before(async () => { if (ready) display = await startDisplay(); });
after(() => display?.stop());

const data = (name) => JSON.parse(readFileSync(path.join(WEB, 'data', name), 'utf8'));

// Decorations field of _MOTIF_WM_HINTS: flags, functions, decorations, ...
function decorated(prop) {
  const m = /= (.*)$/m.exec(prop);
  if (!m) return true;
  const [flags, , decorations] = m[1].split(',').map((v) => Number(v.trim()));
  return !(flags & 2) || decorations !== 0;
}

test('visible start: undecorated, above, 380 × 640, hot key and second launch', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    const host = s.start();
    const win = await s.window();
    await waitFor('the window to be mapped', () => s.mapState(win) === 'IsViewable');
    const g = s.geometry(win);
    assert.equal(g.width, 380);
    assert.equal(g.height, 640);
    assert.match(s.prop(win, '_NET_WM_STATE'), /_NET_WM_STATE_ABOVE/);
    assert.equal(decorated(s.prop(win, '_MOTIF_WM_HINTS')), false);
    assert.match(s.prop(win, 'WM_NAME'), /"티브라"/);
    await s.pageReady();

    // the injected bridge object is there, and no deferred splash at a visible start
    const probe = await s.evaluate(`return {
      bridge: typeof window.__TIVRA_HOST__?.command, defer: window.__TIVRA_DEFER_SPLASH__ ?? null,
      href: location.href, top: await window.__TIVRA_HOST__.window.isAlwaysOnTop() };`);
    assert.deepEqual(probe, { bridge: 'function', defer: null, href: 'tivra://app/index.html', top: true });

    if (pageShellPresent()) {
      // the page boots on the sample data: its browse list shows what it loaded
      const counts = await s.evaluate(`
        const end = Date.now() + 15000;
        while (!document.querySelector('#app #side .nav-item') && Date.now() < end) await new Promise(r => setTimeout(r, 50));
        const side = document.getElementById('side');
        const n = (k) => side.querySelectorAll('[data-open^="' + k + ':"]').length;
        return { drugs: n('drug'), sets: n('set'), cards: n('card'), search: !!document.querySelector('#q') };`);
      assert.deepEqual(counts, {
        drugs: data('drugs.json').drugs.length, sets: data('sets.json').sets.length,
        cards: data('cards.json').cards.length, search: true,
      });
      // the first start plays the splash, which leaves once the page is ready; the page wears its style sheet
      const look = await s.evaluate(`
        const end = Date.now() + 15000;
        while (document.getElementById('splash') && Date.now() < end) await new Promise(r => setTimeout(r, 50));
        const t = window.__tivraSplashT;
        return { gone: !document.getElementById('splash'), played: !!t && t.hidden - t.t0 >= 1560,
          seen: localStorage.getItem('tivra.splash.seen'),
          bg: getComputedStyle(document.documentElement).getPropertyValue('--bg').trim(),
          search: Math.round(document.querySelector('.search').getBoundingClientRect().height),
          font: document.fonts.check('16px "Pretendard Variable"', '가') };`);
      assert.ok(['#f6f7f9', '#0e0f11'].includes(look.bg), look.bg);
      assert.deepEqual({ ...look, bg: 'token' }, { gone: true, played: true, seen: '1', bg: 'token', search: 52, font: true });
    }
    s.screenshot('host-window.png');

    // the page scheme: content types, a missing data file is a 404, other pages fall back to the page
    const served = await s.evaluate(`
      const get = async (p) => { const r = await fetch(p); return [r.status, r.headers.get('content-type')]; };
      return { wasm: await get('./js/tivra.wasm'), module: await get('./js/tivra.js'),
               missing: (await fetch('./data/no-such-file.json')).status, other: await get('./no/such/page') };`);
    assert.deepEqual(served, { wasm: [200, 'application/wasm'], module: [200, 'text/javascript'], missing: 404,
      other: [200, 'text/html'] });

    // a web address does not replace the page: it goes to the user's browser
    await s.evaluate(`window.open('https://example.org/'); location.href = 'https://example.org/'; return true;`);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await s.evaluate('return location.href;'), 'tivra://app/index.html');

    // Ctrl+Space hides the focused window and shows it again with the shown event
    await s.evaluate(`window.__shown = []; await window.__TIVRA_HOST__.listen('om-sel://shown', e => window.__shown.push(e.payload)); return true;`);
    await waitFor('the window to have the focus', () => s.x('xdotool', ['getwindowfocus']).trim() === win);
    s.key('ctrl+space');
    await waitFor('the hot key to hide the window', () => s.mapState(win) === 'IsUnMapped');
    s.key('ctrl+space');
    await waitFor('the hot key to show the window', () => s.mapState(win) === 'IsViewable');
    const shown = await s.evaluate('return window.__shown;');
    assert.deepEqual(shown, [{ hotkey: true, clip: null }]);

    // a second launch hands over to the first and ends with 0; the first shows its window
    s.key('ctrl+space');
    await waitFor('the window to hide', () => s.mapState(win) === 'IsUnMapped');
    const second = s.start(['--hidden']);
    assert.equal(await second.exited, 0);
    await waitFor('the first instance to show its window', () => s.mapState(win) === 'IsViewable');
    assert.deepEqual(await s.evaluate('return window.__shown.at(-1);'), { hotkey: false, clip: null });
    assert.equal(host.exitCode, null, 'the first instance still runs');
  } finally {
    await s.stop();
  }
});

test('hidden start: window made but not shown, deferred splash set, shown by the hot key', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    s.start(['--hidden']);
    const win = await s.window();
    await s.pageReady();
    const flag = await s.evaluate('return window.__TIVRA_DEFER_SPLASH__ ?? null;');
    assert.equal(flag, true);
    assert.equal(s.mapState(win), 'IsUnMapped');
    const splash = () => s.evaluate(`const el = document.getElementById('splash');
      return el ? (el.classList.contains('sp-play') ? 'playing' : 'waiting') : 'gone';`);
    if (pageShellPresent()) {
      await s.evaluate(`const end = Date.now() + 15000;
        while (!document.querySelector('#app #side .nav-item') && Date.now() < end) await new Promise(r => setTimeout(r, 50));
        return true;`);
      assert.equal(await splash(), 'waiting', 'nothing plays while the window is hidden');
    }
    s.key('ctrl+space');
    await waitFor('the hot key to show the window', () => s.mapState(win) === 'IsViewable');
    const g = s.geometry(win);
    assert.deepEqual([g.width, g.height], [380, 640]);
    if (pageShellPresent()) {
      await waitFor('showing the window to play the splash', async () => (await splash()) === 'playing', 5000, 20);
      await waitFor('the splash to leave', async () => (await splash()) === 'gone', 10000, 100);
    }
  } finally {
    await s.stop();
  }
});

test('a hot key held by another program is logged and the host goes on without one', { skip: !ready && 'no host build' }, async () => {
  const holder = session(display.display);
  const s = session(display.display);  // another user folder: no single-instance hand-over
  try {
    holder.start(['--hidden']);
    await holder.pageReady();
    const host = s.start();
    await s.pageReady();
    await waitFor('the log line', () => /global shortcut ctrl\+space could not be registered/.test(host.log), 5000);
    assert.equal(host.exitCode, null, 'still running');
    assert.equal(await s.evaluate("return typeof window.__TIVRA_HOST__.command;"), 'function');
  } finally {
    await s.stop();
    await holder.stop();
  }
});
