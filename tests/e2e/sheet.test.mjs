// The situation sheet in the page: "경련 4세 16kg" opens the seizure sheet with millilitre rows; the
// seizure clock starts, a dose is recorded, the log survives a reload and the band leads back to it;
// the transfer note is copied. Screenshots under build/test-artifacts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { launch, withServer } from './lib.mjs';

const ART = path.resolve(process.env.TIVRA_BUILD || path.resolve(import.meta.dirname, '../../build'), 'test-artifacts');
const SIZES = [['380x640', 380, 640], ['840x640', 840, 640], ['1280x800', 1280, 800]];

let browser;
before(async () => {
  browser = await launch();
  await mkdir(ART, { recursive: true });
});
after(async () => { await browser?.close(); });

// A fresh page of the given size with clipboard access, the query typed into the search box.
async function openWith(server, width, height, query) {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  const page = await browser.page();
  await page.setViewportSize({ width, height });
  await page.goto(`${server.url}/index.html`);
  await ready(page);
  if (query === null) return page;
  await page.focus('#q');
  await page.keyboard.insertText(query);
  return page;
}

// The page has drawn its first screen: the list beside the home, or the home alone in one column.
const ready = (page) => page.waitForFunction(() =>
  [...document.querySelectorAll('#app #side .nav-item, #app .v2-home')].some((el) => el.offsetParent !== null));

async function shots(page, name) {
  for (const [label, width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(150);
    await page.screenshot({ path: path.join(ART, `${name}-${label}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

test('a seizure sheet in millilitres, its clock and log across a reload, and the transfer note', async () => {
  await withServer({}, async (server) => {
    const page = await openWith(server, 1280, 800, null);
    await shots(page, 'sheet-home');
    await page.focus('#q');
    await page.keyboard.insertText('경련 4세 16kg');
    await page.waitForSelector('#app .v2-sheet[data-v2-sheet="seizure"]');
    const heroes = await page.$$eval('#detail .v2-line .v2-hero', (els) =>
      els.map((e) => `${e.querySelector('.n').textContent} ${e.querySelector('.u').textContent}`));
    assert.ok(heroes.length >= 4, heroes.join(', '));
    assert.ok(heroes.every((h) => h.endsWith(' mL')), heroes.join(', '));
    const lora = await page.$eval('#detail [data-v2-line="A3-03"] .v2-hero .n', (e) => e.textContent);
    assert.equal(lora, '0.8');
    assert.equal(await page.$eval('#detail .v2-pt', (e) => e.textContent), '4세 · 16 kg');
    await shots(page, 'sheet-seizure');

    // The seizure clock: start, then record the lorazepam given.
    await page.click('#detail [data-v2-code-start]');
    await page.waitForSelector('#detail #v2-code-el');
    await page.click('#detail [data-v2-give="A3-03"]');
    await page.waitForFunction(() => [...document.querySelectorAll('#detail .v2-code-row')]
      .some((r) => r.textContent.includes('로라제팜 1.6 mg IV (0.8 mL)')));
    await page.waitForFunction(() => /^\d\d:\d\d 경련 — 티브라$/.test(document.title));
    assert.equal(await page.$eval(':root', (r) => r.classList.contains('code-on')), true);
    await shots(page, 'sheet-clock');

    // A reload within 30 minutes keeps the log; the band leads back to the sheet.
    await page.reload();
    await ready(page);
    await page.waitForSelector('#v2-codeband .go');
    const band = await page.$eval('#v2-codeband', (b) => b.textContent);
    assert.match(band, /4세 · 16 kg · 기록 1/);
    assert.match(band, /코드로 ›/);
    await shots(page, 'sheet-band');
    await page.click('#v2-codeband');
    await page.waitForSelector('#app .v2-sheet[data-v2-sheet="seizure"]');
    assert.equal(await page.inputValue('#q'), '경련 4세 16kg');
    await page.waitForFunction(() => [...document.querySelectorAll('#detail .v2-code-row')]
      .some((r) => r.textContent.includes('로라제팜 1.6 mg IV (0.8 mL)')));
    assert.equal(await page.$('#v2-codeband'), null);

    // The transfer note: end, then copy its three lines.
    await page.click('#detail .v2-code-band [data-v2-code-end]');
    await page.waitForSelector('#detail .v2-code-endbox');
    await shots(page, 'sheet-end');
    await page.click('#detail [data-v2-code-handoff]');
    await page.waitForFunction(() => document.querySelector('#toast').textContent.includes('전원 노티 3줄을 복사했습니다'));
    const note = await page.evaluate(() => navigator.clipboard.readText());
    const lines = note.split('\n');
    assert.equal(lines.length, 3, note);
    assert.equal(lines[0], '4세 16 kg, 경련');
    assert.match(lines[1], /^\d\d:\d\d 로라제팜 1\.6 mg IV \(0\.8 mL\)$/);
    assert.equal(lines[2], '소아신경 · PICU 입원 가능 여부 문의드립니다.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a line opens its row sheet outside the page and copies its preparation line', async () => {
  await withServer({}, async (server) => {
    const page = await openWith(server, 380, 640, '심정지 18kg');
    await page.waitForSelector('#app [data-v2-line="A1-01"]');
    await page.click('#app [data-v2-line="A1-01"] .v2-rule');
    await page.waitForSelector('#v2-rs-layer #v2-rowsheet');
    await page.click('#v2-rowsheet [data-v2-rs-copy]');
    await page.waitForSelector('#v2-rowsheet .v2-rs-ok');
    await page.waitForTimeout(300);  // the sheet has risen
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, '[18 kg 실측] 에피네프린 1 mg/mL 1 A → NS 9 mL 섞어 0.1 mg/mL → 1.8 mL IV/IO (0.18 mg) · 3–5분마다\n원액 1 mg/mL이면 0.18 mL');
    await page.screenshot({ path: path.join(ART, 'sheet-rowsheet-380x640.png') });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#v2-rs-layer'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
