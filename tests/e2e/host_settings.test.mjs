// The settings inside the real desktop host under Xvfb: a new hot key shows and hides the window
// and the old one no longer does; start at logon writes and removes the autostart entry; the
// manual update check answers on the information page, and against a local HTTPS update server
// (its certificate made here and trusted only through the host's test CA setting) reports the
// running version as the latest, then a newer release.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { HOST, ROOT, pageShellPresent, session, startDisplay, waitFor } from './host_lib.mjs';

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

// A local HTTPS server over a folder, on a free loopback port, with a certificate made for 127.0.0.1.
async function updateServer() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'tivra-updates-'));
  const cert = path.join(root, 'cert.pem');
  const key = path.join(root, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert], { stdio: 'ignore' });
  const server = spawn('python3', [path.join(ROOT, 'tests/host/update/https_server.py'), cert, key, root], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    server.on('exit', () => reject(new Error('the update server ended')));
  });
  return {
    cert,
    url: `https://127.0.0.1:${port}/latest.json`,
    release: (version) => writeFileSync(path.join(root, 'latest.json'), JSON.stringify({
      version, notes: '고침', pub_date: '2026-12-01T09:00:00Z',
      platforms: { 'linux-x86_64': { url: `https://127.0.0.1:${port}/tivra.AppImage`, signature: 'c2lnbmF0dXJl' } },
    })),
    stop() {
      server.stdin.end();
      server.kill();
      rmSync(root, { recursive: true, force: true });
    },
  };
}

test('the update check against a local update server: the running version is the latest, then a newer release', { skip: !ready && 'no host build' }, async () => {
  const server = await updateServer();
  const s = session(display.display);
  try {
    s.env.TIVRA_UPDATE_TEST_ENDPOINT = server.url;
    s.env.TIVRA_UPDATE_TEST_CA = server.cert;
    s.start();
    const win = await s.window();
    await waitFor('the window to be mapped', () => s.mapState(win) === 'IsViewable');
    await s.pageReady();
    assert.equal(await s.evaluate(until("document.querySelector('#app[data-screen]') && !document.getElementById('splash')")), true);
    // The first-run confirmation answered, so the screenshot shows the settings.
    await s.evaluate(`document.querySelector('#hcp [data-hcp-role]')?.click();
      document.querySelector('#hcp [data-hcp-ok]')?.click();
      document.querySelector('#hcp [data-hcp-start]')?.click(); return true;`);
    await s.evaluate("document.querySelector('[data-settings]').click(); return true;");
    await s.evaluate(until("document.querySelector('#overlay [data-settings-page=\"info\"]')"));
    await s.evaluate("document.querySelector('#overlay [data-settings-page=\"info\"]').click(); return true;");
    const check = async () => {
      await s.evaluate(until("document.querySelector('#overlay [data-check-update]')"));
      await s.evaluate("document.querySelector('#overlay [data-check-update]').click(); return true;");
      return s.evaluate(`
        const end = Date.now() + 60000;
        const text = () => document.getElementById('update-result')?.textContent ?? '';
        while ((text() === '' || text() === '확인하는 중…') && Date.now() < end) await new Promise(r => setTimeout(r, 100));
        return text();`, 70000);
    };
    server.release('0.6.5');
    assert.equal(await check(), '최신입니다 (v0.6.5)');
    server.release('9.1.0');
    assert.equal(await check(), '새 버전 v9.1.0 — 설치');
    assert.equal(await s.evaluate("return !!document.querySelector('#overlay [data-install-update]');"), true);
    s.screenshot('host-settings-update.png');
  } finally {
    await s.stop();
    server.stop();
  }
});
