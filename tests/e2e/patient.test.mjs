// The remaining patient in the page: a patient typed in the search box shows in the patient bar,
// stays while a drug is searched, and a new weight replaces it; a bar too narrow folds the kidney value.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { launch, withServer } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

async function retype(page, text) {
  await page.focus('#q');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
}

async function barTokens(page, expected) {
  await page.waitForFunction((want) => {
    const bar = document.querySelector('#pbar');
    if (!bar || bar.hidden) return false;
    return [...bar.querySelectorAll('[data-tok]')].map((t) => t.textContent).join('|') === want;
  }, expected, { timeout: 5000 }).catch(() => {});
  return page.$$eval('#pbar [data-tok]', (els) => els.map((e) => e.textContent).join('|'));
}

test('the patient bar follows the patient typed, a drug search and a new weight', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector('#app #side .nav-item');
    assert.equal(await page.$eval('#pbar', (b) => b.hidden), true);

    await retype(page, '4세 16kg');
    assert.equal(await barTokens(page, '4세|16 kg'), '4세|16 kg');
    assert.equal(await page.$eval('#app', (a) => a.classList.contains('pbar-on')), true);
    assert.ok(await page.$('#pbar [data-new-patient]'));

    await retype(page, '모르핀');
    await page.waitForSelector('#side .nav-item[data-open^="drug:inj_morphine"]');
    assert.equal(await barTokens(page, '4세|16 kg'), '4세|16 kg');

    await retype(page, '20kg');
    assert.equal(await barTokens(page, '20 kg'), '20 kg');

    await page.click('#pbar [data-new-patient]');
    await page.waitForFunction(() => document.querySelector('#pbar').hidden);
    assert.equal(await page.inputValue('#q'), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a bar too narrow for age, weight and the kidney value moves the kidney value behind +n', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector('#app #side .nav-item');
    // The first line kept on one line and narrower than age, weight and the kidney value.
    const narrow = await page.addStyleTag({ content: '#pbar .pbar-l1 { white-space: nowrap; overflow: hidden; max-width: 120px; }' });

    await retype(page, '4세 16kg CrCl 45');
    assert.equal(await barTokens(page, '4세|16 kg'), '4세|16 kg');
    assert.equal(await page.$eval('#pbar [data-pbar-more]', (b) => b.textContent.startsWith('+1')), true);
    await page.$eval('#pbar [data-pbar-more]', (b) => b.click());  // may sit past the clipped edge
    assert.equal(await barTokens(page, '4세|16 kg|CrCl 45'), '4세|16 kg|CrCl 45');
    assert.equal(await page.$eval('#pbar [data-tok="renal"]', (t) => !!t.closest('.pbar-l2')), true);

    await narrow.evaluate((el) => el.remove());
    await retype(page, '5세 18kg CrCl 45');  // new values are measured again, and now fit
    assert.equal(await barTokens(page, '5세|18 kg|CrCl 45'), '5세|18 kg|CrCl 45');
    assert.equal(await page.$eval('#pbar [data-tok="renal"]', (t) => !!t.closest('.pbar-l1')), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// Real pointer clicks move the focus into the bar: its buttons and the dialysis box still redraw it,
// and a creatinine typed, left by Tab and then by a click outside shows its clearance.
test('the patient bar answers real clicks inside it and shows a creatinine once its box is left', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector('#app #side .nav-item');
    await retype(page, '70세 60kg 여');
    assert.equal(await barTokens(page, '70세|60 kg'), '70세|60 kg');
    assert.equal(await page.textContent('#pbar [data-pbar-more]'), '+1›');  // the sex waits behind +1

    await page.click('#pbar [data-pbar-more]');
    await page.waitForSelector('#pbar [data-pbar-more][aria-expanded="true"]');
    assert.ok(await page.$('#pbar .pbar-l2 [data-scr-input]'));

    await page.click('#pbar [data-sex="M"]');
    await page.waitForSelector('#pbar [data-sex="M"][aria-pressed="true"]');
    assert.equal(await page.textContent('#pbar .pbar-l2 [data-tok="sex"]'), '남');

    await page.click('#pbar [data-scr-input]');
    await page.keyboard.type('1.2');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.hasAttribute('data-egfr-input')), true);
    await page.mouse.click(600, 500);  // the detail region, outside the bar
    await page.waitForFunction(() => /^CrCl \d/.test(document.querySelector('#pbar [data-tok="renal"]')?.textContent ?? ''));

    await page.click('#pbar [data-dialysis]');
    await page.waitForFunction(() => document.querySelector('#pbar [data-tok="renal"]').textContent.endsWith(' · 투석'));
    assert.equal(await page.isChecked('#pbar [data-dialysis]'), true);

    await page.click('#pbar [data-pbar-more]');
    await page.waitForSelector('#pbar [data-pbar-more][aria-expanded="false"]');
    assert.equal(await page.$('#pbar .pbar-l2'), null);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('ten idle minutes clear the patient with the toast every toast is drawn like', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.clock.install();
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector('#app #side .nav-item');
    await retype(page, '4세 16kg');
    assert.equal(await barTokens(page, '4세|16 kg'), '4세|16 kg');
    await page.evaluate(() => document.activeElement.blur());
    await page.clock.fastForward(10 * 60 * 1000 + 30 * 1000);
    await page.waitForSelector('#toast.show');
    assert.equal(await page.textContent('#toast'), '10분 동안 입력이 없어 환자 값(나이\u00a0· 체중\u00a0· 키)을 비웠습니다');
    assert.equal(await page.$eval('#pbar', (b) => b.hidden), true);
    await page.close();
  });
});
