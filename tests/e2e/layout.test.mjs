// Layout and keys in the real page: the 380-pixel window goes back through the browser's history
// with the query kept, Ctrl+K finds and runs a command, and the three columns follow the width.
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

async function openPage(server, w, h) {
  const page = await browser.page();
  await page.setViewportSize({ width: w, height: h });
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector('#app[data-screen]');
  await page.waitForFunction(() => document.querySelector('#q') && !document.querySelector('#q').disabled);
  return page;
}

test('at 380 pixels a row opens at once and the browser back lands on the list with the query kept', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, 380, 640);
    await page.focus('#q');
    await page.keyboard.insertText('모르핀');
    await page.waitForSelector('#app[data-screen="list"] #side .nav-item[data-hit]');
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-list-380x640.png') });
    await page.click('#side .nav-item[data-hit="0"]');
    await page.waitForSelector('#app[data-screen="item"]');
    const back = await page.getAttribute('#detail [data-nav-back]', 'title');
    assert.equal(back, '뒤로: 목록');
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-item-380x640.png') });
    await page.goBack();
    await page.waitForSelector('#app[data-screen="list"]');
    assert.equal(await page.inputValue('#q'), '모르핀');
    assert.ok(await page.isVisible('#side .nav-item[data-hit="0"]'));
    await page.goBack();
    await page.waitForSelector('#app[data-screen="home"]');
    assert.equal(await page.inputValue('#q'), '');
    // Forward again, then the on-screen back button.
    await page.goForward();
    await page.waitForSelector('#app[data-screen="list"]');
    await page.goForward();
    await page.waitForSelector('#app[data-screen="item"]');
    await page.click('#detail [data-nav-back]');
    await page.waitForSelector('#app[data-screen="list"]');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a reload keeps a list entry without a patient', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, 380, 640);
    await page.focus('#q');
    await page.keyboard.insertText('모르핀');
    await page.waitForSelector('#app[data-screen="list"]');
    await page.reload();
    await page.waitForSelector('#app[data-screen="list"] #side .nav-item[data-hit]');
    assert.equal(await page.inputValue('#q'), '모르핀');
    await page.fill('#q', '');
    await page.keyboard.insertText('5세 모르핀');
    await page.waitForTimeout(700); // the entry is rewritten after a pause in typing
    await page.reload();
    await page.waitForSelector('#app[data-screen="home"]');
    assert.equal(await page.inputValue('#q'), '');
    await page.close();
  });
});

test('Ctrl+K finds a command of the open screen and runs it', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, 1280, 800);
    await page.focus('#q');
    await page.keyboard.insertText('아세트아미노펜');
    await page.waitForSelector('#side .nav-item.sel');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#app[data-screen="item"] #detail .d-h');
    await page.keyboard.press('Control+k');
    await page.waitForSelector('#side [data-cmd]');
    assert.equal(await page.getAttribute('#q', 'placeholder'), '명령 찾기');
    await page.keyboard.insertText('출처');
    await page.waitForFunction(() => [...document.querySelectorAll('#side [data-cmd]')].some((b) => b.textContent.includes('근거 · 출처')));
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-palette-1280x800.png') });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('#side [data-cmd]'));
    assert.equal(await page.inputValue('#q'), '아세트아미노펜');
    await page.waitForFunction(() => document.querySelector('#detail #sec-src')?.open === true);
    // "용량" is a search, not a command.
    await page.keyboard.press('Control+k');
    await page.waitForSelector('#side [data-cmd]');
    await page.keyboard.insertText('용량');
    await page.waitForFunction(() => !document.querySelector('#side [data-cmd]'));
    assert.equal(await page.inputValue('#q'), '용량');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a window narrowed from 1300 to 1200 pixels drops the three columns', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, 1300, 800);
    await page.focus('#q');
    await page.keyboard.insertText('모르핀');
    await page.waitForSelector('#side .nav-item.sel');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#app.wide3');
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-wide3-1300x800.png') });
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.waitForFunction(() => !document.querySelector('#app').classList.contains('wide3'));
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-wide-1200x800.png') });
    await page.close();
  });
});
