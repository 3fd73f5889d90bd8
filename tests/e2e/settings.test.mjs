// Settings, first run and links in the real page: the first run asks for the confirmation and
// remembers it; a deep link opens its card and leaves a clean address; theme and text size chosen
// in the settings survive a reload.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, withServer } from './lib.mjs';

let browser;
before(async () => {
  browser = await launch();
  await mkdir(ARTIFACTS, { recursive: true });
});
after(async () => { await browser?.close(); });

async function openPage(server, address, w = 1280, h = 800) {
  const page = await browser.page();
  await page.setViewportSize({ width: w, height: h });
  await page.goto(`${server.url}/index.html${address}`);
  await page.waitForSelector('#app[data-screen]');
  return page;
}

test('the first run asks for the confirmation and remembers it', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, '?hcp=1', 380, 640);
    await page.waitForSelector('#hcp [data-hcp-start][disabled]');
    // Every role can be seen and pressed in the 380-pixel window: none runs past the card.
    const cut = await page.evaluate(() => {
      const card = document.querySelector('#hcp .hcp-card').getBoundingClientRect();
      return [...document.querySelectorAll('#hcp [data-hcp-role]')]
        .filter((b) => b.getBoundingClientRect().right > card.right + 0.5).map((b) => b.textContent);
    });
    assert.deepEqual(cut, []);
    await page.screenshot({ path: path.join(ARTIFACTS, 'settings-hcp-380x640.png') });
    await page.click('#hcp [data-hcp-role="간호사"]');
    assert.ok(await page.$('#hcp [data-hcp-start][disabled]'), 'a role alone does not start');
    await page.click('#hcp [data-hcp-ok]');
    await page.waitForSelector('#hcp [data-hcp-start]:not([disabled])');
    await page.click('#hcp [data-hcp-start]');
    await page.waitForFunction(() => !document.getElementById('hcp'));
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('tivra.hcp.v1')));
    assert.equal(stored.role, '간호사');
    assert.match(stored.at, /^\d{4}-\d{2}-\d{2}$/);
    await page.reload();
    await page.waitForSelector('#app[data-screen]');
    await page.waitForTimeout(300);
    assert.equal(await page.$('#hcp'), null);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a deep link opens its card with the kidney value and clears the fragment', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, `#q=${encodeURIComponent('쇼크')}&open=card:c_septic_shock&cr=1.8`);
    await page.waitForSelector('#app[data-screen="item"] #detail .d-h');
    assert.equal(await page.textContent('#detail .d-h'), '패혈성 쇼크');
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.equal(await page.inputValue('#q'), '쇼크');
    await page.screenshot({ path: path.join(ARTIFACTS, 'settings-deeplink-1280x800.png') });
    // A fragment typed later opens its screen too.
    await page.evaluate(() => { location.hash = `#q=${encodeURIComponent('아나필락시스')}&open=card:c_anaphylaxis`; });
    await page.waitForFunction(() => document.querySelector('#detail .d-h')?.textContent === '아나필락시스');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('theme and text size chosen in the settings survive a reload', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, '', 380, 640);
    await page.click('[data-settings]');
    await page.waitForSelector('#overlay .modal.settings');
    await page.screenshot({ path: path.join(ARTIFACTS, 'settings-home-380x640.png') });
    await page.click('#overlay [data-text-set="l"]');
    await page.click('#overlay [data-settings-page="text"]');
    await page.waitForSelector('#overlay [data-theme-set="dark"]');
    await page.click('#overlay [data-theme-set="dark"]');
    await page.waitForFunction(() => document.documentElement.getAttribute('data-theme') === 'dark');
    await page.screenshot({ path: path.join(ARTIFACTS, 'settings-text-380x640.png') });
    await page.click('#overlay [data-settings-page="info"]').catch(() => {});
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#overlay .modal'));
    await page.reload();
    await page.waitForSelector('#app[data-screen]');
    await page.waitForFunction(() => document.documentElement.style.getPropertyValue('--ref-zoom') === '1.08');
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), 'dark');
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.click('[data-settings]');
    await page.click('#overlay [data-settings-page="info"]');
    await page.waitForSelector('#overlay .modal.settings');
    await page.screenshot({ path: path.join(ARTIFACTS, 'settings-info-1280x800.png') });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
