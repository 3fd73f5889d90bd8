// The paediatric one-sheet and the pill finder in the page: a child's age and weight fill the sheet,
// a drug row reads its millilitres, the sheet prints alone, and a pill is found by its imprint.
// Screenshots go to build/test-artifacts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, withServer } from './lib.mjs';

const SIZES = [{ w: 380, h: 640 }, { w: 840, h: 640 }, { w: 1280, h: 800 }];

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

async function searchAndOpen(page, text) {
  await page.focus('#q');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
  for (let i = 0; i < 2; i++) {
    await page.keyboard.press('Enter');
    if (await page.$('#app[data-screen="item"]')) return;
  }
  await page.waitForSelector('#app[data-screen="item"]');
}

// The text of a drug row's cell for the weight column, found by the row's label.
async function rowCell(page, label) {
  return page.$$eval('#detail .peds-sheet tr', (rows, want) => {
    for (const tr of rows) {
      const first = tr.querySelector('td');
      if (first && first.querySelector('b')?.textContent === want) return tr.querySelector('td.hl')?.innerText ?? null;
    }
    return null;
  }, label);
}

for (const size of SIZES) {
  test(`the one-sheet for 4세 16kg at ${size.w}x${size.h}: a drug row's millilitres, copy and print alone`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      await searchAndOpen(page, '소아응급 4세 16kg');
      await page.waitForSelector('#detail .peds-sheet');
      assert.match(await page.textContent('#detail .peds-status'), /16\s?kg · 4세/);
      // The resuscitation section, opened from the index.
      await page.click('#detail .toc [data-toc="s-resus"]');
      await page.waitForSelector('#sec-s-resus[open]');
      // Amiodarone from the arrest card: 5 mg/kg × 16 kg = 80 mg, of 50 mg/mL = 1.6 mL — the card's row at 16 kg.
      const cell = await rowCell(page, '소아 아미오다론');
      assert.match(cell.replace(/\s+/g, ' '), /^1\.6 mL 80 mg$/);
      assert.match(await page.textContent('#sec-s-resus'), /제세동\s*32\s?J → 64\s?J/);
      await page.screenshot({ path: path.join(ARTIFACTS, `peds-sheet-${size.w}x${size.h}.png`) });

      await page.click('#detail [data-peds-copy]');
      await page.waitForFunction(() => document.querySelector('#toast').textContent === '소아 응급 한 장을 복사했습니다');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.match(copied, /^소아 응급 한 장 — 16 kg · 4세 · \d{4}-\d\d-\d\d\n/);
      assert.ok(copied.includes('\n  소아 아미오다론: 80 mg = 1.6 mL — 5 mg/kg (최대 300 mg)\n'), copied);

      // Printing: the page's own dialog opens with the print class on the root, which is gone afterwards.
      await page.evaluate(() => {
        window.__printed = [];
        window.print = () => window.__printed.push(document.documentElement.classList.contains('print-peds'));
      });
      await page.click('#detail [data-peds-print]');
      await page.waitForFunction(() => window.__printed.length === 1);
      assert.deepEqual(await page.evaluate(() => window.__printed), [true]);
      await page.waitForFunction(() => !document.documentElement.classList.contains('print-peds'));
      // What the print shows: the sheet alone.
      if (size.w === 1280) {
        await page.evaluate(() => document.documentElement.classList.add('print-peds'));
        await page.emulateMedia({ media: 'print' });
        const shown = await page.evaluate(() => {
          const visible = (el) => !!el && getComputedStyle(el).visibility !== 'hidden' && getComputedStyle(el).display !== 'none';
          return { sheet: visible(document.querySelector('.peds-sheet h1')), box: visible(document.querySelector('#q')),
            buttons: visible(document.querySelector('[data-peds-print]')) };
        });
        assert.deepEqual(shown, { sheet: true, box: false, buttons: false });
        await page.screenshot({ path: path.join(ARTIFACTS, 'peds-sheet-print.png'), fullPage: true });
        await page.emulateMedia({ media: 'screen' });
        await page.evaluate(() => document.documentElement.classList.remove('print-peds'));
      }
      await page.close();
    });
  });
}

test('a pill found by its imprint, added to the carried list and copied', async () => {
  await withServer({}, async (server) => {
    for (const size of [SIZES[0], SIZES[2]]) {
      const page = await openPage(server, size);
      await searchAndOpen(page, 'ATV 10');
      await page.waitForSelector('#detail .pill-results .pill-row');
      assert.equal(await page.inputValue('#detail [data-pill-print]'), 'ATV 10');
      const names = await page.$$eval('#detail .pill-results .pill-m b', (bs) => bs.map((b) => b.textContent));
      assert.deepEqual(names, ['아토르정10밀리그램']);
      await page.click('#detail .pill-results [data-pill-add]');
      await page.waitForSelector('#detail .pill-list');
      await page.screenshot({ path: path.join(ARTIFACTS, `pill-finder-${size.w}x${size.h}.png`) });
      await page.click('#detail [data-pill-copy]');
      await page.waitForFunction(() => document.querySelector('#toast').textContent === '지참약 목록을 복사했습니다');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
        '지참약 (알약 찾기 — 식약처 낱알식별)\n1) 아토르정10밀리그램 — 표본제약 · 각인 ATV / 10');
      // Typing another imprint redraws the candidates.
      await page.fill('#detail [data-pill-print]', 'IBU');
      await page.waitForFunction(() => document.querySelector('#detail .pill-results')?.textContent.includes('부루펜정200밀리그램'));
      await page.close();
    }
  });
});
