// Layout and keys in the real page: the 380-pixel window goes back through the browser's history
// with the query and the list's scroll position kept, Ctrl+K finds and runs a command, the three
// columns follow the width with the outline in the list's column, and a touch phone that can install
// the page gets the add-to-home line once.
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

test('at 380 pixels the way back returns to where the list was scrolled', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, 380, 320);
    await page.focus('#q');
    await page.keyboard.insertText('소아');
    await page.waitForSelector('#app[data-screen="list"] #side .nav-item[data-hit]');
    const y = await page.evaluate(() => {
      window.scrollTo(0, document.documentElement.scrollHeight);
      return Math.round(window.scrollY);
    });
    assert.ok(y > 40, `the list scrolls (${y})`);
    await page.waitForTimeout(100); // the scroll has reached the page
    const last = await page.$$('#side .nav-item[data-hit]');
    await last[last.length - 1].click();
    await page.waitForSelector('#app[data-screen="item"]');
    assert.equal(await page.evaluate(() => Math.round(window.scrollY)), 0, 'the screen starts at its top');
    await page.goBack();
    await page.waitForSelector('#app[data-screen="list"]');
    await page.waitForFunction((want) => Math.abs(window.scrollY - want) <= 1, y);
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
    // The outline in the list's column: one entry per index button, and a click goes to its section.
    const toc = await page.$$eval('#detail .toc [data-toc]', (bs) => bs.map((b) => b.dataset.toc));
    assert.deepEqual(await page.$$eval('#side [data-outline]', (bs) => bs.map((b) => b.dataset.outline)), toc);
    assert.ok(await page.isVisible('#side [data-side-list]'));
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-wide3-1300x800.png') });
    await page.click(`#side [data-outline="${toc[1]}"]`);
    await page.waitForFunction((id) => document.querySelector(`#detail #sec-${id}`)?.open === true, toc[1]);
    // "목록" brings the topic list back.
    await page.click('#side [data-side-list]');
    await page.waitForSelector('#side .nav-item');
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.waitForFunction(() => !document.querySelector('#app').classList.contains('wide3'));
    assert.equal(await page.$('#side [data-outline]'), null);
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-wide-1200x800.png') });
    await page.close();
  });
});

test('a touch phone whose page can be installed gets the add-to-home line once', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.setViewportSize({ width: 380, height: 640 });
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    // The page as a web build that ships a web-app manifest serves it.
    await page.route('**/index.html', async (route) => {
      const res = await route.fetch();
      const body = (await res.text()).replace('</head>', '<link rel="manifest" href="data:application/manifest+json,%7B%7D"></head>');
      await route.fulfill({ response: res, body });
    });
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector('#a2hs .a2hs');
    assert.equal(await page.textContent('#a2hs .a2hs-t'), '홈 화면에 추가하면 앱처럼 열립니다');
    assert.equal(await page.getAttribute('#a2hs .a2hs', 'role'), 'status');
    assert.equal(await page.isVisible('#a2hs-add'), false, '"추가" waits for the browser\'s offer');
    await page.evaluate(() => window.dispatchEvent(new Event('tivra-installable')));
    await page.waitForSelector('#a2hs-add', { state: 'visible' });
    // It sits above the search bar at the bottom of the phone's screen, never over it.
    const [line, search] = await Promise.all(['#a2hs .a2hs', '#app .search'].map((sel) => page.$eval(sel, (el) => el.getBoundingClientRect().toJSON())));
    assert.ok(line.bottom <= search.top, `${line.bottom} <= ${search.top}`);
    await page.screenshot({ path: path.join(ARTIFACTS, 'layout-a2hs-380x640.png') });
    await page.click('#a2hs [data-a2hs-close]');
    await page.waitForSelector('#a2hs', { state: 'detached' });
    await page.reload();
    await page.waitForSelector('#app[data-screen]');
    await page.waitForTimeout(300);
    assert.equal(await page.$('#a2hs'), null, 'once per device');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
