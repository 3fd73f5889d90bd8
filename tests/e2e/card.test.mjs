// The emergency card screen and the pump calculator in the page: a doctor types the anaphylaxis
// card with a child's age and weight, reads the big number and the weight row, types into the
// potassium check of the fluid card (only its result box changes, the caret stays), and opens the
// norepinephrine pump calculator at 70 kg and copies the order. Screenshots go to build/test-artifacts.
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

const text = (page, sel) => page.$eval(sel, (e) => e.textContent.replace(/[\u00a0]/g, ' ').replace(/\u2060/g, ''));
const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

for (const size of SIZES) {
  test(`anaphylaxis for 4 years and 16 kg at ${size.w}x${size.h}: the big number and the weight row`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      await search(page, '아나필락시스 4세 16kg');
      await openRow(page, 'card:c_anaphylaxis');
      // 0.01 mg/kg × 16 kg = 0.16 mg of 1 mg/mL: 0.16 mL intramuscular.
      assert.equal(await text(page, '#detail .ans .ans-num'), '0.16');
      const ans = await text(page, '#detail .ans');
      assert.match(ans, /0\.16 mL/);
      assert.match(ans, /16 kg · 0\.01 mg\/kg/);
      const row = await page.$eval('#detail .dose-table tbody tr', (tr) =>
        [...tr.querySelectorAll('td')].map((td) => td.textContent.replace(/\u00a0/g, ' ').replace(/\u2060/g, '')));
      assert.match(row[0], /에피네프린 IM/);
      assert.match(row[2], /0\.16 mL/);  // the entered weight's column
      assert.match(row[3], /0\.5 mg/);   // 50 kg: capped at 0.5 mg
      await page.screenshot({ path: path.join(ARTIFACTS, `card-anaphylaxis-${size.w}x${size.h}.png`) });
      await page.screenshot({ path: path.join(ARTIFACTS, `card-anaphylaxis-full-${size.w}x${size.h}.png`), fullPage: true });
    });
  });
}

test('the potassium check rewrites only its result box and the caret stays', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server, { w: 1280, h: 800 });
    await search(page, '유지 수액 70kg');
    await openRow(page, 'card:maintenance_fluids');
    assert.match(await text(page, '#detail .calc-panel'), /72\.9~87\.5 mL\/h/);
    // Mark the drawn panel: a redraw would replace the marked element.
    await page.$eval('#detail .kcl', (e) => { e.dataset.mark = 'same'; });
    await page.click('#detail input[data-kcl="conc"]', { clickCount: 3 });
    await page.keyboard.type('40');
    await page.click('#detail input[data-kcl="rate"]', { clickCount: 3 });
    await page.keyboard.type('12');
    await page.keyboard.type('5');
    await page.waitForFunction(() => /시간당 5/.test(document.querySelector('#kcl-out').textContent));
    const out = await text(page, '#kcl-out');
    assert.match(out, /시간당 5 mEq · 24시간 120 mEq/);
    assert.match(out, /1일 100 mEq 이하/);
    const kept = await page.evaluate(() => {
      const box = document.activeElement;
      return { same: document.querySelector('#detail .kcl').dataset.mark, focus: box.dataset.kcl, value: box.value, caret: box.selectionStart ?? null };
    });
    assert.equal(kept.same, 'same');
    assert.equal(kept.focus, 'rate');
    assert.equal(kept.value, '125');
    // A blank box asks for its value.
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => /속도 값을 넣으세요/.test(document.querySelector('#kcl-out').textContent));
    await page.screenshot({ path: path.join(ARTIFACTS, 'card-fluids-1280x800.png') });
  });
});

for (const size of SIZES) {
  test(`norepinephrine pump calculator at 70 kg at ${size.w}x${size.h}: the rate and the copied order`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      await search(page, '70kg');
      await search(page, '노르핀 70kg');
      await openRow(page, 'drug:inj_norepinephrine');
      await page.waitForSelector('#detail .inf-panel', { state: 'attached' });
      await page.click('#detail .toc [data-toc="inf"]');  // the section opens under the index
      await page.waitForSelector('#detail select[data-inf="unit"]', { state: 'visible' });
      assert.match(await text(page, '#inf-mix'), /1개 = 4 mg · 총 250 mL → 16 mcg\/mL/);
      await page.selectOption('#detail select[data-inf="unit"]', 'mcg/kg/min');
      await page.click('#detail input[data-inf="dose"]');
      await page.keyboard.type('0.1');
      await page.waitForFunction(() => /26\.2/.test(document.querySelector('#inf-rate').textContent));
      assert.equal(await text(page, '#inf-rate'), '26.2 mL/h');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.inf), 'dose');
      await page.click('#detail input[data-inf="rate"]');
      await page.keyboard.type('26.2');
      await page.waitForFunction(() => /0\.0998/.test(document.querySelector('#inf-back').textContent));
      await page.screenshot({ path: path.join(ARTIFACTS, `infusion-norepinephrine-${size.w}x${size.h}.png`) });
      await page.click('#detail [data-inf-copy]');
      await page.waitForFunction(() => document.querySelector('#toast').textContent.includes('주입 계산'));
      assert.equal(await clipboard(page),
        '노르핀주 4mg/4mL 1개(4 mg) + 희석액으로 총 250 mL (희석액 246 mL) = 16 mcg/mL · 0.1 mcg/kg/min × 70 kg = 26.2 mL/h');
    });
  });
}

for (const size of SIZES) {
  test(`card details at ${size.w}x${size.h}: the fluid lead, the infusion rows and the supply tags`, async () => {
    await withServer({}, async (server) => {
      const page = await openPage(server, size);
      // The maintenance-fluid lead reads as one number: 100/50/20 large, its unit small.
      await search(page, '유지 수액 10세');
      await openRow(page, 'card:maintenance_fluids');
      assert.equal(await text(page, '#detail .ans .ans-num'), '100/50/20');
      assert.equal(await text(page, '#detail .ans .u'), 'mL/kg/일');
      // the panel's boxes are drawn like the other inputs, not as wide browser boxes
      const width = await page.$eval('#detail input[data-kcl="conc"]', (e) => e.getBoundingClientRect().width);
      assert.ok(width < 120, `potassium box ${width}px`);
      await page.screenshot({ path: path.join(ARTIFACTS, `card-fluids-child-${size.w}x${size.h}.png`) });
      // The infusion rows under the septic-shock answer: the dilution on the right stays on one line.
      await search(page, '패혈성 쇼크 40세 70kg');
      await openRow(page, 'card:c_septic_shock');
      const right = await page.$eval('#detail [data-rows="지속주입"] .row-r', (e) => {
        const r = e.getBoundingClientRect();
        return { h: r.height, line: parseFloat(getComputedStyle(e).lineHeight) || 20, text: e.textContent };
      });
      assert.match(right.text.replace(/[\u00a0\u2060]/g, ' '), /4 mg/);
      assert.ok(right.h < right.line * 1.8, `one line: ${right.h}px`);
      await page.screenshot({ path: path.join(ARTIFACTS, `card-septic-infusion-${size.w}x${size.h}.png`) });
      // The weight table of a child on the narrow-QRS card: the entered weight's column marked; in
      // the compact window each row in blocks labelled with their column.
      await search(page, 'SVT 4세 16kg');
      await openRow(page, 'card:tachy_svt');
      await page.$eval('#detail #sec-table > summary', (s) => s.click());
      await page.$eval('#detail #sec-table', (e) => e.scrollIntoView());
      const cell = await page.$eval('#detail table.wt.dose-table td.hl', (td) => ({ col: td.dataset.col, text: td.textContent }));
      assert.match(cell.col.replace(/\u00a0/g, ' '), /^입력 16 kg$/);
      assert.equal(await page.$eval('#detail table.dose-table', (t) => t.classList.contains('blocks')), size.w === 380);
      await page.screenshot({ path: path.join(ARTIFACTS, `card-svt-table-${size.w}x${size.h}.png`) });
      // Supply tags in the alternatives of the poisoning card, the "없으면 →" line once.
      await search(page, '중독 40세 70kg');  // an adult: no line goes through the child view
      await openRow(page, 'card:poisoning');
      await page.$eval('#detail #sec-alt > summary', (s) => s.click());
      await page.waitForSelector('#detail #sec-alt[open] .t-supply');
      const alt = await text(page, '#detail #sec-alt');
      assert.match(alt, /포메피졸 15 mg\/kg IV 부하 \(독성 센터와 상의\) 국내 허가품 없음없으면 → 에탄올 요법/);
      assert.match(alt, /하이드록소코발라민 5 g IV 15분 원내 확인/);
      assert.equal((await text(page, '#detail')).split('없으면 →').length - 1, 1);
      await page.$eval('#detail #sec-alt', (e) => e.scrollIntoView());
      await page.screenshot({ path: path.join(ARTIFACTS, `card-poisoning-supply-${size.w}x${size.h}.png`) });
    });
  });
}
