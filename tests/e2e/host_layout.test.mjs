// The page inside the real desktop host under Xvfb: Ctrl+Shift+W asks for two columns and the
// window widens keeping its right edge; the hot key with clipboard search on searches the copied
// text; Esc with nothing left to close hides the window.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import { HOST, pageShellPresent, session, startDisplay, waitFor } from './host_lib.mjs';

const ready = existsSync(HOST) && pageShellPresent();
let display;
before(async () => { if (ready) display = await startDisplay(); });
after(() => display?.stop());

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const appReady = `
  const end = Date.now() + 20000;
  while ((!document.querySelector('#app[data-screen]') || document.getElementById('splash')) && Date.now() < end)
    await new Promise(r => setTimeout(r, 50));
  return !!document.querySelector('#app[data-screen]');`;

test('two columns widen the window keeping its right edge; the hot key searches the clipboard; Esc hides', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    s.start();
    const win = await s.window();
    await waitFor('the window to be mapped', () => s.mapState(win) === 'IsViewable');
    await s.pageReady();
    assert.equal(await s.evaluate(appReady), true);
    await waitFor('the window to have the focus', () => s.x('xdotool', ['getwindowfocus']).trim() === win);
    await s.evaluate("document.getElementById('q').focus(); return true;");
    const before = s.geometry(win);
    assert.equal(before.width, 380);

    // The wide shape: the page announces two columns and the host widens the window to the left.
    s.key('ctrl+shift+w');
    await waitFor('the window to widen', () => s.geometry(win).width === 840);
    const wide = s.geometry(win);
    assert.equal(wide.x + wide.width, before.x + before.width);
    assert.equal(await s.evaluate('return window.tivraCols;'), 2);
    s.screenshot('host-layout-wide.png');
    s.key('ctrl+shift+w');
    await waitFor('the window to narrow', () => s.geometry(win).width === 380);
    assert.equal(s.geometry(win).x + 380, before.x + before.width);

    // Clipboard search on (the page tells the host at start), a copied word on the clipboard.
    await s.evaluate(`
      const p = JSON.parse(localStorage.getItem('omsel.prefs.v1') || '{}');
      localStorage.setItem('omsel.prefs.v1', JSON.stringify({ ...p, clipSearch: true }));
      location.reload(); return true;`).catch(() => true);
    await s.pageReady();
    assert.equal(await s.evaluate(appReady), true);
    await s.evaluate("const q = document.getElementById('q'); q.focus(); q.value = '모르핀'; q.select(); return true;");
    s.key('ctrl+c');
    await sleep(500); // the copy reaches the clipboard before the box is emptied
    await s.evaluate("const q = document.getElementById('q'); q.value = ''; q.dispatchEvent(new Event('input', { bubbles: true })); q.focus(); return true;");

    // Esc with an empty box and no screen hides the window.
    s.key('Escape');
    await waitFor('Esc to hide the window', () => s.mapState(win) === 'IsUnMapped');
    s.key('ctrl+space');
    await waitFor('the hot key to show the window', () => s.mapState(win) === 'IsViewable');
    await waitFor('the clipboard search', async () => (await s.evaluate("return document.getElementById('q').value;")) === '모르핀');
    const seen = await s.evaluate(`return { screen: document.getElementById('app').dataset.screen,
      rows: document.querySelectorAll('#side .nav-item[data-hit]').length, focus: document.activeElement?.id,
      showMs: typeof window.__tivraShowMs };`);
    assert.equal(seen.screen, 'list');
    assert.ok(seen.rows >= 1);
    assert.equal(seen.focus, 'q');
    assert.equal(seen.showMs, 'number');
    s.screenshot('host-layout-clip.png');
  } finally {
    await s.stop();
  }
});
