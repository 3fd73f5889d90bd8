// The settings inside the real desktop host under Xvfb: a new hot key shows and hides the window
// and the old one no longer does; start at logon writes and removes the autostart entry; the
// manual update check answers on the information page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';

import { HOST, pageShellPresent, session, startDisplay, waitFor } from './host_lib.mjs';

const ready = existsSync(HOST) && pageShellPresent();
const ID = 'kr.omsel.desktop';
let display;
before(async () => { if (ready) display = await startDisplay(); });
after(() => display?.stop());

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const until = (cond) => `
  const end = Date.now() + 20000;
  while (!(${cond}) && Date.now() < end) await new Promise(r => setTimeout(r, 50));
  return !!(${cond});`;

test('settings change the hot key, start at logon and check for updates', { skip: !ready && 'no host build' }, async () => {
  const s = session(display.display);
  try {
    s.start();
    const win = await s.window();
    await waitFor('the window to be mapped', () => s.mapState(win) === 'IsViewable');
    await s.pageReady();
    assert.equal(await s.evaluate(until("document.querySelector('#app[data-screen]') && !document.getElementById('splash')")), true);

    // Start at logon: the box writes the entry, and again removes it.
    const entry = path.join(s.env.XDG_CONFIG_HOME, 'autostart', `${ID}.desktop`);
    await s.evaluate("document.querySelector('[data-settings]').click(); return true;");
    await s.evaluate(until("document.querySelector('#overlay [data-settings-page=\"text\"]')"));
    await s.evaluate("document.querySelector('#overlay [data-settings-page=\"text\"]').click(); return true;");
    assert.equal(await s.evaluate(until("document.querySelector('#overlay [data-autostart]')")), true);
    await s.evaluate("document.querySelector('#overlay [data-autostart]').click(); return true;");
    await waitFor('the autostart entry', () => existsSync(entry), 10000);
    assert.equal(await s.evaluate(until("document.getElementById('toast').textContent.includes('트레이로 켜집니다')")), true);
    s.screenshot('host-settings-text.png');
    await s.evaluate("document.querySelector('#overlay [data-autostart]').click(); return true;");
    await waitFor('the autostart entry to go', () => !existsSync(entry), 10000);

    // The hot key: Alt+Space becomes the key, Ctrl+Space no longer is.
    await s.evaluate("document.querySelector('#overlay [data-hotkey=\"alt+space\"]').click(); return true;");
    assert.equal(await s.evaluate(until("document.getElementById('toast').textContent.includes('단축키를 Alt+Space 로 바꿨습니다')")), true);
    assert.equal(await s.evaluate(until("document.querySelector('#overlay [data-hotkey=\"alt+space\"].on')")), true);
    await s.evaluate("document.querySelector('#overlay [data-close].icon-btn').click(); return true;");
    await waitFor('the window to have the focus', () => s.x('xdotool', ['getwindowfocus']).trim() === win);
    s.key('ctrl+space');
    await sleep(700);
    assert.equal(s.mapState(win), 'IsViewable', 'the old key no longer hides the window');
    s.key('alt+space');
    await waitFor('the new key to hide the window', () => s.mapState(win) === 'IsUnMapped');
    s.key('ctrl+space');
    await sleep(700);
    assert.equal(s.mapState(win), 'IsUnMapped', 'the old key no longer shows the window');
    s.key('alt+space');
    await waitFor('the new key to show the window', () => s.mapState(win) === 'IsViewable');

    // The manual update check answers with one of its lines.
    await s.evaluate("document.querySelector('[data-settings]').click(); return true;");
    await s.evaluate(until("document.querySelector('#overlay [data-settings-page=\"info\"]')"));
    await s.evaluate("document.querySelector('#overlay [data-settings-page=\"info\"]').click(); return true;");
    await s.evaluate(until("document.querySelector('#overlay [data-check-update]')"));
    await s.evaluate("document.querySelector('#overlay [data-check-update]').click(); return true;");
    const line = await s.evaluate(`
      const end = Date.now() + 90000;
      const text = () => document.getElementById('update-result')?.textContent ?? '';
      while ((text() === '' || text() === '확인하는 중…') && Date.now() < end) await new Promise(r => setTimeout(r, 100));
      return text();`, 100000);
    assert.ok(/^(최신입니다 \(v\d+\.\d+\.\d+\)|새 버전 v\S+ — 설치|확인 실패: 인터넷 · 서버 문제)$/.test(line), line);
    s.screenshot('host-settings-info.png');
  } finally {
    await s.stop();
  }
});
