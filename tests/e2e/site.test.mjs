// The web site's layout (scripts/assemble-web --site): the page starts on its one core file with the
// answers of the separate files, and takes the whole label file, in its two parts, at first use; the
// label quotes say they are loading until then, and stay so when a part fails.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, typeQuery, WEB, withServer } from './lib.mjs';

const SITE = process.env.TIVRA_SITE || path.resolve(WEB, '..', 'site');
const READY = '#app #side .nav-item';
const LOADING = '허가사항 원문 불러오는 중';
const QUERY = '4세 16kg 타이레놀';

let browser;
before(async () => {
  browser = await launch();
  await mkdir(ARTIFACTS, { recursive: true });
});
after(async () => { await browser?.close(); });

// The query's drug screen: its answer block's text and the detail's whole text.
async function drugScreen(server, size = { w: 1280, h: 800 }) {
  const page = await browser.page();
  await page.setViewportSize({ width: size.w, height: size.h });
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector(READY, { state: 'attached' });
  await typeQuery(page, QUERY);
  await page.waitForSelector('#app [data-open^="drug:"]', { state: 'attached' });
  await page.keyboard.press('Enter');
  await page.waitForSelector('#detail .ans .ans-num');
  await page.click('#detail #sec-lbl > summary');  // the label text's fold
  return page;
}

const answer = (page) => page.$eval('#detail .ans', (a) => a.textContent);
const labelFold = (page) => page.$eval('#detail #sec-lbl', (d) => d.textContent);

test('the web site starts on its core file and reads the label texts at first use', async () => {
  const separate = await withServer({}, async (server) => {
    const page = await drugScreen(server);
    const got = await answer(page);
    assert.match(await labelFold(page), /용법/);
    assert.equal((await labelFold(page)).includes(LOADING), false);
    await page.close();
    return got;
  });
  await withServer({ root: SITE }, async (server) => {
    const page = await browser.page();
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector(READY, { state: 'attached' });
    await page.waitForLoadState('networkidle');  // all that does not wait for first use
    const paths = server.requests.map((r) => r.split('?')[0]);
    assert.deepEqual(paths.filter((p) => p === '/core.json'), ['/core.json']);
    assert.equal(server.requests.find((r) => r.startsWith('/core.json')).length, '/core.json?v='.length + 10);
    assert.equal(paths.some((p) => p.startsWith('/data/') || p.startsWith('/labels-')), false);
    assert.deepEqual(page.errors, []);
    await page.close();

    const screen = await drugScreen(server);
    assert.equal(await answer(screen), separate);
    // the labels come in two parts; once they are read, the quotes are there
    await screen.waitForFunction((t) => !document.getElementById('sec-lbl').textContent.includes(t), LOADING);
    assert.match(await labelFold(screen), /용법/);
    assert.equal(await answer(screen), separate);
    const later = server.requests.filter((r) => r.startsWith('/labels-')).map((r) => r.split('?')[0]).sort();
    assert.deepEqual(later, ['/labels-1.json', '/labels-2.json']);
    await screen.screenshot({ path: path.join(ARTIFACTS, 'site-labels-1280x800.png') });
    assert.deepEqual(screen.errors, []);
    await screen.close();
  });
});

test('on the web site a label part that fails leaves the dosage texts and the loading line', async () => {
  await withServer({ root: SITE, hidden: ['/labels-2.json'] }, async (server) => {
    const page = await drugScreen(server, { w: 380, h: 640 });
    for (let i = 0; !server.requests.some((r) => r.startsWith('/labels-2.json')); i++) {
      assert.ok(i < 100, 'the label parts are asked for at first use');
      await page.waitForTimeout(100);
    }
    await page.waitForLoadState('networkidle');
    assert.ok((await labelFold(page)).includes(LOADING));
    assert.ok(await page.$('#detail .ans .ans-num'));
    await page.screenshot({ path: path.join(ARTIFACTS, 'site-labels-loading-380x640.png') });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
