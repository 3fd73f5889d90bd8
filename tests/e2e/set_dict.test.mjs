// Sets, products and dictionary entries in the page: a child's set opened and copied, the product
// picker opened from the drug screen and a product chosen (the answer follows), and a dictionary
// entry opened from a search. Screenshots go to build/test-artifacts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, openApp, openRow, typeQuery as search, withServer } from './lib.mjs';

const SIZES = [{ w: 380, h: 640 }, { w: 1280, h: 800 }];

let browser;
before(async () => {
  browser = await launch();
  await mkdir(ARTIFACTS, { recursive: true });
});
after(async () => { await browser?.close(); });

const openPage = (server, size) => openApp(browser, server, size);

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

for (const size of SIZES) {
  test(`a child's fever set at ${size.w}x${size.h}: the combination, one line per drug and the copy`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      await search(page, '4세 16kg 해열제');
      await openRow(page, 'set:pc_fever_child');
      await page.waitForSelector('#detail article[data-kind="set"] .ans.combo');
      assert.match(await page.textContent('#detail .ans.combo .ans-name'), /처방 조합 · 4세/);
      assert.match(await page.textContent('#detail .ans.combo .combo-line'), /아세트아미노펜/);
      const rows = await page.$$eval('#detail .combo-row', (r) => r.map((x) => x.textContent));
      assert.ok(rows.length >= 1, 'one line per drug');
      assert.ok(rows.some((r) => /mL/.test(r)), rows.join(' / '));
      await page.screenshot({ path: path.join(ARTIFACTS, `set-fever-child-${size.w}x${size.h}.png`) });
      await page.click('#detail .ans.combo [data-copy-rx]');
      await page.waitForFunction(() => document.querySelector('#toast').textContent.startsWith('처방 문구'));
      const copied = await clipboard(page);
      assert.match(copied, /^\[소아 발열\] 4세/);
      assert.match(copied, /mL/);
      // the drug cards open to the product chip and the brand row
      await page.$eval('#detail details.dcard summary', (s) => s.click());
      await page.waitForSelector('#detail details.dcard[open] .pchip2');
      await page.screenshot({ path: path.join(ARTIFACTS, `set-fever-child-card-${size.w}x${size.h}.png`), fullPage: true });
    });
  });
}

test('the product picker from the drug screen: a product chosen changes the answer', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, { w: 1280, h: 800 });
    await search(page, '30세 60kg 아세트아미노펜');
    await openRow(page, 'drug:acetaminophen');
    await page.waitForSelector('#detail .ans .ans-num');
    const before = await page.textContent('#detail .ans .ans-name');
    await page.click('#detail .toc [data-toc="prod"]');
    await page.waitForSelector('#detail [data-picker]');
    await page.$eval('#detail [data-picker]', (b) => b.click());
    await page.waitForSelector('#overlay .modal.picker');
    assert.match(await page.textContent('#overlay .modal.picker header'), /제품 4개 · 식약처 허가 기준/);
    await page.screenshot({ path: path.join(ARTIFACTS, 'picker-acetaminophen-1280x800.png') });
    await page.fill('#overlay [data-picker-filter]', '서방');
    await page.waitForFunction(() => document.querySelectorAll('#overlay .prow').length === 1);
    await page.screenshot({ path: path.join(ARTIFACTS, 'picker-filtered-1280x800.png') });
    await page.click('#overlay .prow');
    await page.waitForFunction(() => !document.querySelector('#overlay .modal'));
    await page.waitForFunction((b) => document.querySelector('#detail .ans .ans-name')?.textContent !== b, before);
    assert.match(await page.textContent('#detail .ans .ans-name'), /타이레놀 8시간 ER/);  // the sustained-release product
    await page.screenshot({ path: path.join(ARTIFACTS, 'picker-chosen-1280x800.png') });
  });
});

for (const size of SIZES) {
  test(`a dictionary entry opened from a search at ${size.w}x${size.h}`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      await search(page, '반코마이신');
      await openRow(page, 'dict:vancomycin_hydrochloride');
      const text = await page.textContent('#detail article[data-kind="dict"]');
      assert.match(text, /반코마이신염산염/);
      assert.match(text, /이 화면은 체중 · 나이 계산을 하지 않습니다/);
      assert.match(text, /허가 제품 3개/);
      await page.screenshot({ path: path.join(ARTIFACTS, `dict-vancomycin-${size.w}x${size.h}.png`) });
      await page.screenshot({ path: path.join(ARTIFACTS, `dict-vancomycin-full-${size.w}x${size.h}.png`), fullPage: true });
      // another product's text
      await page.$eval('#detail [data-choose="vancomycin_hydrochloride|201500202"]', (b) => b.click());
      await page.waitForFunction(() => /반코신주500밀리그램/.test(document.querySelector('#detail tr.hl')?.textContent ?? ''));
      assert.match(await page.textContent('#detail article[data-kind="dict"]'), /용법 · 용량 원문이 비어 있습니다/);
    });
  });
}
