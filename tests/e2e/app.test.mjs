// The main road in the page on the sample data: a drug name typed with Hangul composition shows its
// rows, Enter opens the screen, Enter during composition does nothing, a wrong Enter says why,
// and a selection copied from the page loses its no-break spaces.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, withServer } from './lib.mjs';

const READY = '#app #side .nav-item';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

async function openPage(server) {
  const page = await browser.page();
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector(READY);
  return page;
}

// Types text the way a Korean input method does: composition updates syllable by syllable (the commit follows).
async function compose(cdp, steps) {
  for (const text of steps) await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
}

test('typing a Korean drug name shows its rows and Enter opens the screen', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server);
    const cdp = await page.context().newCDPSession(page);
    await page.focus('#q');
    await compose(cdp, ['ㅁ', '모', '몰', '모르', '모릎', '모르피']);
    // Mid-composition the list already follows the open syllable.
    await page.waitForSelector('#side .nav-item.sel[data-open^="drug:inj_morphine"]');
    // Enter while a syllable is open (key code 229) opens nothing.
    await cdp.send('Input.imeSetComposition', { text: '모르핀', selectionStart: 3, selectionEnd: 3 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229 });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 229 });
    assert.equal(await page.getAttribute('#app', 'data-screen'), 'list');
    await cdp.send('Input.insertText', { text: '모르핀' });
    assert.equal(await page.inputValue('#q'), '모르핀');
    const rows = await page.$$eval('#side .nav-item[data-hit]', (els) => els.map((e) => e.dataset.open));
    assert.ok(rows.length >= 1);
    assert.ok(rows[0].startsWith('drug:inj_morphine'), rows.join());
    await page.keyboard.press('Enter');
    await page.waitForSelector('#app[data-screen="item"]');
    assert.equal(await page.textContent('#detail .d-h'), '모르핀');
    assert.equal(await page.inputValue('#q'), '모르핀'); // the box keeps its text
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('Enter on bare initial consonants refuses with its toast; Esc empties the box', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server);
    await page.focus('#q');
    await page.keyboard.insertText('ㅅㅁ');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#toast.show');
    assert.equal(await page.textContent('#toast'), '자음만으로는 목록에서 고르세요 — ↑↓ Enter');
    assert.equal(await page.getAttribute('#app', 'data-screen'), 'list');
    await page.keyboard.press('Escape');
    assert.equal(await page.inputValue('#q'), '');
    await page.waitForSelector('#app[data-screen="home"]');
    // A printable key on the page body lands in the search box.
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('a');
    assert.equal(await page.inputValue('#q'), 'a');
    await page.close();
  });
});

test('a selection copied from the page turns no-break spaces back into spaces', async () => {
  await withServer({}, async (server) => {
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    const page = await openPage(server);
    const copied = await page.evaluate(() => {
      const p = document.createElement('p');
      p.id = 'sel';
      p.textContent = '5\u00a0mg 100\u2060–\u2060150\u00a0mL';
      document.getElementById('detail').append(p);
      const range = document.createRange();
      range.selectNodeContents(p);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const data = new DataTransfer();
      document.dispatchEvent(new ClipboardEvent('copy', { clipboardData: data, bubbles: true, cancelable: true }));
      return data.getData('text/plain');
    });
    assert.equal(copied, '5 mg 100–150 mL');
    // The real copy key goes the same way.
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '5 mg 100–150 mL');
    await page.close();
  });
});

test('a patched region keeps the focused box with its text, caret and composition', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server);
    const cdp = await page.context().newCDPSession(page);
    await page.evaluate(() => {
      document.getElementById('detail').innerHTML = '<article class="doc"><p id="big">10 kg</p><div class="patient">' +
        '<label class="pf">체중 <input data-weight-input value=""></label><span id="s">a</span></div></article>';
      document.querySelector('[data-weight-input]').focus();
    });
    await page.keyboard.insertText('12');
    await cdp.send('Input.imeSetComposition', { text: 'ㅋ', selectionStart: 1, selectionEnd: 1 });
    const kept = await page.evaluate(async () => {
      const { patchRegion } = await import('./js/runner.js');
      const box = document.querySelector('[data-weight-input]');
      patchRegion(document, document.getElementById('detail'), '<article class="doc"><p id="big">12 kg</p>' +
        '<div class="patient red"><label class="pf">몸무게 <input data-weight-input value=""></label><span id="s">b</span></div></article>');
      const now = document.querySelector('[data-weight-input]');
      return { same: now === box, focused: document.activeElement === box, value: box.value,
        caret: box.selectionStart, big: document.getElementById('big').textContent,
        around: document.getElementById('s').textContent + document.querySelector('.patient').className +
          document.querySelector('.pf').textContent };
    });
    assert.deepEqual(kept, { same: true, focused: true, value: '12ㅋ', caret: 3, big: '12 kg', around: 'bpatient red몸무게 ' });
    await cdp.send('Input.insertText', { text: '키' });
    assert.equal(await page.inputValue('#detail [data-weight-input]'), '12키');
    await page.close();
  });
});

test('the dictionary fold opens with the selection and closes when it moves back above', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server);
    await page.click('#q');
    await page.keyboard.insertText('타이레놀');
    await page.waitForSelector('#side details[data-dict-fold]:not([open])');  // the dictionary arrived
    const foldOpen = () => page.$eval('#side details[data-dict-fold]', (d) => d.open);
    // Waits for the fold's own toggle event after a key that redraws it open.
    const keyThenToggle = async (key) => {
      await page.evaluate(() => {
        window.toggled = new Promise((r) => document.addEventListener('toggle', r, { capture: true, once: true }));
      });
      await page.keyboard.press(key);
      await page.evaluate(() => window.toggled);
    };
    await page.keyboard.press('ArrowDown');
    await keyThenToggle('ArrowDown');
    assert.equal(await foldOpen(), true);
    await page.keyboard.press('ArrowUp');
    await page.waitForSelector('#side details[data-dict-fold]:not([open])');
    // Opened by hand with a real click it stays open above the fold.
    await page.click('#side details[data-dict-fold] summary');
    await page.waitForFunction(() => document.querySelector('#side details[data-dict-fold]').open);
    await page.click('#q');
    await page.keyboard.press('ArrowUp');
    await page.waitForSelector('#side .nav-item.sel[data-hit="0"]');
    assert.equal(await foldOpen(), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a search leaves its duration in the page global', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server);
    assert.equal(await page.evaluate(() => window.__tivraSearchMs), undefined);
    await page.click('#q');
    await page.keyboard.insertText('모르핀');
    await page.waitForFunction(() => typeof window.__tivraSearchMs === 'number');
    assert.ok(await page.evaluate(() => window.__tivraSearchMs >= 0));
    await page.close();
  });
});

// The browse list stays on the page while typed rows are shown (hidden, taking no room, its rows not
// found among the shown ones); emptying the box shows it again as it was, in the same place.
test('the browse list comes back as it was when the box is emptied', async () => {
  await withServer({}, async (server) => {
    const page = await openPage(server);
    await mkdir(ARTIFACTS, { recursive: true });
    const shownRows = () => page.$$eval('#side .nav-item', (els) => els.filter((e) => e.checkVisibility()).map((e) => e.dataset.open));
    const before = await shownRows();
    assert.ok(before.length > 20);
    const firstBox = await page.$eval('#side .nav-item', (e) => JSON.stringify(e.getBoundingClientRect()));
    await page.focus('#q');
    for (const text of ['모르핀', '세프트리악손']) {
      await page.fill('#q', text);
      await page.waitForFunction((t) => document.querySelector('#side .nav-item.sel[data-hit]')?.title.includes(t.slice(0, 2)), text);
      const rows = await shownRows();
      assert.ok(rows.length >= 1 && rows.length < 20, rows.join());
      assert.equal(await page.$$eval('#side .nav-item.sel', (els) => els.length), 1);
      // the first row shown is the typed query's, at the top of the list
      assert.equal(await page.$eval('#side > *', (e) => e.classList.contains('kept-box')), false);
    }
    await page.screenshot({ path: path.join(ARTIFACTS, 'browse-kept-typed.png') });
    await page.fill('#q', '');
    await page.waitForFunction(() => !document.querySelector('#side .nav-item[data-hit]'));
    assert.deepEqual(await shownRows(), before);
    assert.equal(await page.$eval('#side .nav-item', (e) => JSON.stringify(e.getBoundingClientRect())), firstBox);
    await page.screenshot({ path: path.join(ARTIFACTS, 'browse-kept-back.png') });
    // and again, once more through the kept list
    await page.fill('#q', '모르핀');
    await page.waitForSelector('#side .nav-item.sel[data-hit]');
    await page.fill('#q', '');
    await page.waitForFunction(() => !document.querySelector('#side .nav-item[data-hit]'));
    assert.deepEqual(await shownRows(), before);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
