// The drug screen in the page: a doctor types a child's drug with age and weight, presses Enter,
// reads the big number and copies the prescription; a dose typed in mg for an answer in another unit
// asks before copying. Screenshots of the screen go to build/test-artifacts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { launch, withServer } from './lib.mjs';

const ARTIFACTS = path.resolve(process.env.TIVRA_BUILD || path.resolve(import.meta.dirname, '../../build'), 'test-artifacts');
const SIZES = [{ w: 380, h: 640 }, { w: 1280, h: 800 }];

let browser;
before(async () => {
  browser = await launch();
  await mkdir(ARTIFACTS, { recursive: true });
});
after(async () => { await browser?.close(); });

async function openPage(server, size) {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  const page = await browser.page();
  await page.setViewportSize({ width: size.w, height: size.h });
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector('#app #side .nav-item', { state: 'attached' });
  return page;
}

async function search(page, text) {
  await page.focus('#q');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
}

// Enter until the screen is open: a weak top match asks for a second press with its toast.
async function enterOpen(page) {
  for (let i = 0; i < 2; i++) {
    await page.keyboard.press('Enter');
    if (await page.$('#app[data-screen="item"]')) return;
  }
  await page.waitForSelector('#app[data-screen="item"]');
}

async function bigNumber(page) {
  await page.waitForSelector('#detail .ans .ans-num');
  return page.$eval('#detail .ans .ans-dose', (d) => ({
    big: d.querySelector('.ans-num').textContent,
    unit: d.querySelector('.u')?.textContent ?? '',
  }));
}

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

for (const size of SIZES) {
  test(`a child's amoxicillin at ${size.w}x${size.h}: the big number, the copy button and the clipboard`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      await search(page, '4세 16kg 아목시실린');
      await enterOpen(page);
      assert.equal(await page.textContent('#detail .d-h'), '아목시실린');
      // 16 kg × 25~50 mg/kg/일 ÷ 3 = 133~267 mg → 2.7~5.3 mL of 50 mg/mL, its middle rounded down: 4 mL.
      assert.deepEqual(await bigNumber(page), { big: '4', unit: 'mL' });
      assert.match(await page.textContent('#detail .ans .ans-how'), /1일 3회/);
      await page.screenshot({ path: path.join(ARTIFACTS, `drug-amoxicillin-${size.w}x${size.h}.png`) });

      await page.click('#detail .ans [data-copy-rx]');
      await page.waitForSelector('#detail .ans .ans-copy.copied');
      const copied = await clipboard(page);
      assert.equal(copied, '[아목시실린] 4세 · 16 kg\n소아 감염 (표준 용량): 아목시실린건조시럽(아목시실린수화물) ' +
        '(아목시실린 50 mg/mL) 4 mL PO 1일 3회, 5~7일');
      assert.equal(await page.textContent('#toast'), '처방 문구를 복사했습니다 — EMR에 붙여넣으세요');

      // The chart text: one line for the indication on screen.
      await page.click('#detail .ans [data-copy-emr]');
      await page.waitForFunction(() => document.querySelector('#toast').textContent.startsWith('EMR'));
      assert.equal(await clipboard(page), '아목시실린건조시럽(아목시실린수화물) 4mL 1일 3회 5~7일분 (경구)');

      // The index takes a section under itself, its fold opened; narrow windows draw tables as blocks.
      await page.click('#detail .toc [data-toc="prod"]');
      await page.waitForFunction(() => document.querySelector('#detail #sec-prod').open);
      const gap = await page.evaluate(() => document.querySelector('#detail #sec-prod').getBoundingClientRect().top -
        document.querySelector('#detail article.doc > .toc').getBoundingClientRect().bottom);
      assert.ok(Math.abs(gap - 2) < 1.5, `section ${gap} px under the index`);
      assert.equal(await page.$eval('#detail .toc [data-toc="prod"]', (b) => b.classList.contains('on')), true);
      const blocks = await page.$$eval('#detail #sec-prod table.wt', (ts) => ts.map((t) => t.classList.contains('blocks')));
      if (size.w <= 640) assert.deepEqual(blocks, [true]);
      const overflow = await page.$$eval('#detail table.wt', (ts) => ts.filter((t) => t.getClientRects().length &&
        t.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5).length);
      assert.equal(overflow, 0, 'no table runs past the window');
      await page.screenshot({ path: path.join(ARTIFACTS, `drug-products-${size.w}x${size.h}.png`) });

      // Choosing the other indication in the table changes the big number and what is copied.
      await page.click('#detail #sec-peds summary');
      await page.click('#detail #sec-peds tr[data-reg="child_aom"] td');
      await page.waitForFunction(() => document.querySelector('#detail .ans .ans-num')?.textContent === '13.5');
      assert.equal(await page.textContent('#detail .ans .ans-tag'), '국내 허가 외 · AAP');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });
}

test('a dose typed in mg for an answer in another unit asks before copying', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, SIZES[0]);
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    // A fentanyl order typed with its dose is answered by the order calculator: Enter, Enter opens and
    // copies nothing.
    await search(page, '펜타닐 50 mg');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await page.$('#app[data-screen="item"]'), null);
    assert.equal(await clipboard(page), 'before');
    // Ceftriaxone 2 g typed as 2 mg.
    await search(page, '세프트리악손 2 mg');
    await enterOpen(page);
    assert.equal(await page.textContent('#detail .d-h'), '세프트리악손');
    assert.deepEqual(await bigNumber(page), { big: '1~2', unit: 'g' });
    // Enter again, the box unchanged: the unit question instead of a copy.
    await page.keyboard.press('Enter');
    await page.waitForSelector('#detail .ans .gray-line[data-gray="unit"]');
    assert.match(await page.textContent('#detail .ans .gray-line'), /^단위 확인: /);
    assert.equal(await page.textContent('#toast'), '검색어 단위와 답 단위가 다릅니다 — 맞으면 한 번 더 누르세요');
    assert.equal(await clipboard(page), 'before');
    await page.screenshot({ path: path.join(ARTIFACTS, 'drug-unit-check-380x640.png') });
    // The second press copies.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#toast').textContent.startsWith('처방 문구를'));
    assert.match(await clipboard(page), /^\[세프트리악손\] 성인\n성인 감염: 로세핀주 1g 1~2 g 1일 1회/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
