// The AI dialog against the local backend: a member signs in, opens the dialog from the band of a drug
// screen, asks, reads the answer's quote card and lands on the quoted line; typing in the other tab
// while an answer arrives loses nothing (text and caret). Screenshots go to build/test-artifacts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, withServer } from './lib.mjs';
import { pageFor, startBackend } from './backend_lib.mjs';

let browser;
let backend;
before(async () => {
  browser = await launch();
  backend = await startBackend(['--confirm-signups']);
  await mkdir(ARTIFACTS, { recursive: true });
});
after(async () => {
  await browser?.close();
  await backend?.stop();
});

const EMAIL = 'ai@er.kr';
const PASSWORD = 'correct horse';

async function signUp() {
  const r = await fetch(`${backend.url}/auth/v1/signup`, {
    method: 'POST',
    headers: { apikey: backend.key, Authorization: `Bearer ${backend.key}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: EMAIL, password: PASSWORD }),
  });
  assert.equal(r.status, 200);
}

async function openSignedIn(server, size) {
  const page = await browser.page();
  await page.setViewportSize({ width: size.w, height: size.h });
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector('#app #side .nav-item', { state: 'attached' });
  await page.evaluate(([e, p]) => window.tivraAccount('signIn', { email: e, password: p }), [EMAIL, PASSWORD]);
  await page.waitForFunction(() => window.tivraAccount('state').signedIn, null, { timeout: 10000 });
  return page;
}

async function openDrug(page, text) {
  await page.focus('#q');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
  for (let i = 0; i < 2 && !(await page.$('#app[data-screen="item"]')); i++) await page.keyboard.press('Enter');
  await page.waitForSelector('#app[data-screen="item"]');
}

test('a card question: quote card, its line, and typing kept across a redraw', async () => {
  await signUp();
  await withServer({ extra: { '/index.html': await pageFor(backend) } }, async (server) => {
    const page = await openSignedIn(server, { w: 1280, h: 800 });
    assert.equal(await page.locator('[data-ai-header]').count(), 1);  // the header button: settings are usable
    await openDrug(page, '아목시실린');
    await page.click('#detail [data-ai-open]');
    await page.waitForSelector('#aichat:not([hidden]) .aic-col');
    // A member of less than a day has the new account's allowance of three.
    await page.waitForFunction(() => /오늘 3\/3/.test(document.querySelector('#aichat [data-aic-info]')?.textContent || ''));
    await page.screenshot({ path: path.join(ARTIFACTS, 'aichat-empty-1280x800.png') });

    // The answer is held back until the member has typed in the free tab.
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route(`${backend.url}/functions/v1/ask`, async (route) => {
      await held;
      await route.continue();
    });
    await page.focus('#aic-in-card');
    await page.keyboard.insertText('아목시실린 소아 용량');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#aichat .ai-wait');
    await page.click('#aichat [data-ai-tab="free"]');
    await page.focus('#aic-in-free');
    await page.keyboard.insertText('노티 정리 부탁해');
    await page.keyboard.press('Home');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    release();
    await page.waitForFunction(() => /오늘 2\/3/.test(document.querySelector('#aichat [data-aic-info]').textContent));
    await page.keyboard.insertText('꼭 ');
    assert.equal(await page.inputValue('#aic-in-free'), '노티 꼭 정리 부탁해');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'aic-in-free');
    assert.equal(await page.textContent('#aic-count'), '11/2000');
    await page.unroute(`${backend.url}/functions/v1/ask`);

    await page.click('#aichat [data-ai-tab="card"]');
    await page.waitForSelector('#aichat .q-card');
    const answer = await page.textContent('#aichat .ai-a');
    assert.doesNotMatch(answer, /\[L\d/);
    await page.screenshot({ path: path.join(ARTIFACTS, 'aichat-answer-1280x800.png') });
    await page.setViewportSize({ width: 380, height: 640 });
    await page.screenshot({ path: path.join(ARTIFACTS, 'aichat-answer-380x640.png') });
    await page.setViewportSize({ width: 1280, height: 800 });

    await page.click('#aichat .q-card');
    await page.waitForSelector('#aichat', { state: 'hidden' });
    await page.waitForSelector('#detail article .flash', { state: 'attached' });
    const inView = await page.$eval('#detail article .flash', (el) => {
      const r = el.getBoundingClientRect();
      return r.bottom > 0 && r.top < window.innerHeight;
    });
    assert.ok(inView);
    await page.screenshot({ path: path.join(ARTIFACTS, 'aichat-landed-1280x800.png') });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
