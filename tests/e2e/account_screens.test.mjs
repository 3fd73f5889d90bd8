// The account screens against the local backend: sign up, confirm by the mailed link, sign in, change
// the password with a mailed code, sign out, sign in again and delete the account; a content report
// stored by the backend; a crafted sign-in link with another account's tokens asks before adopting;
// the seeded accounts of each status. Screenshots go to build/test-artifacts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';

import { ARTIFACTS, launch, withServer } from './lib.mjs';
import { pageFor, seedAccounts, startBackend } from './backend_lib.mjs';

let browser;
let backend;
let seeded;
before(async () => {
  browser = await launch();
  backend = await startBackend(['--admin', 'op@er.kr']);
  seeded = await seedAccounts(backend);
  await mkdir(ARTIFACTS, { recursive: true });
});
after(async () => {
  await browser?.close();
  await backend?.stop();
});

async function openPage(server, size = { w: 1280, h: 800 }, hash = '') {
  const page = await browser.page();
  await page.setViewportSize({ width: size.w, height: size.h });
  await page.goto(`${server.url}/index.html${hash}`);
  await page.waitForSelector('#app #side .nav-item', { state: 'attached' });
  return page;
}

const screen = (page) => page.getAttribute('#acct-root [data-ac-screen]', 'data-ac-screen');
// The account page of the settings dialog.
async function openAccountPage(page) {
  await page.click('#app [data-settings]');
  await page.click('#overlay [data-settings-page="acct"]');
  await page.waitForSelector('#acct-root [data-ac-screen]');
}
async function onScreen(page, name) {
  await page.waitForSelector(`#acct-root [data-ac-screen="${name}"]`);
}
async function fill(page, field, text) {
  await page.fill(`#acct-root [data-ac-field="${field}"]`, text);
}
const shot = (page, name) => page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });

test('sign up, confirm, sign in, change the password, sign out, sign in again, delete the account', async () => {
  const email = 'new@er.kr';
  await withServer({ extra: { '/index.html': await pageFor(backend) } }, async (server) => {
    const page = await openPage(server);
    // From the AI dialog's sign-up line to the sign-up form.
    await page.click('[data-ai-header]');
    await page.click('#aichat [data-ai-signup]');
    await onScreen(page, 'auth');
    assert.equal(await page.getAttribute('#acct-root .ac-tab.on', 'data-arg'), 'signup');
    await fill(page, 'email', email);
    await fill(page, 'password', 'first pass 1');
    await page.click('#acct-root [data-ac-submit]');
    assert.equal(await page.textContent('#ac-err'), '이용약관과 개인정보 수집·이용에 동의해 주세요.');
    await page.check('#acct-root [data-ac-field="terms"]');
    await page.check('#acct-root [data-ac-field="privacy"]');
    await shot(page, 'account-signup-1280x800');
    await fill(page, 'password', 'first pass 1');
    await page.click('#acct-root [data-ac-submit]');
    await onScreen(page, 'confirm');
    await shot(page, 'account-confirm-1280x800');

    const mail = await backend.mail('signup', email);
    assert.ok(mail && mail.link);
    assert.doesNotMatch(backend.log(), new RegExp(mail.code));  // the code never reaches the log
    assert.equal((await fetch(mail.link)).status, 200);
    await page.click('#acct-root [data-ac="confirm-done"]');
    await onScreen(page, 'auth');
    assert.equal(await page.inputValue('#acct-root [data-ac-field="email"]'), email);
    await fill(page, 'password', 'first pass 1');
    await page.keyboard.press('Enter');
    // The member came from the AI dialog: signed in, the dialog opens again where it was.
    await page.waitForSelector('#aichat:not([hidden]) .aic-col');
    await page.click('#aichat [data-ai-close]');
    await openAccountPage(page);
    await onScreen(page, 'ready');
    await page.waitForFunction(() => /\d\/\d/.test(document.querySelector('#acct-root .ac-left')?.textContent || ''));
    await shot(page, 'account-ready-1280x800');
    await page.setViewportSize({ width: 380, height: 640 });
    await shot(page, 'account-ready-380x640');
    await page.setViewportSize({ width: 1280, height: 800 });

    // A new password by a mailed code.
    await page.click('#acct-root [data-ac="signout"]');
    await onScreen(page, 'auth');
    await page.click('#acct-root [data-ac="mode"][data-arg="reset"]');
    await fill(page, 'email', email);
    await page.click('#acct-root [data-ac-submit]');
    await page.waitForSelector('#acct-root [data-ac-field="code"]');
    const recovery = await backend.mail('recovery', email);
    // Typed with a space inside, as read out of the mail (the field takes at most 10 characters).
    await fill(page, 'code', `${recovery.code.slice(0, 3)} ${recovery.code.slice(3)}`);
    await fill(page, 'password', 'second pass 2');
    await shot(page, 'account-reset-1280x800');
    await page.click('#acct-root [data-ac-submit]');
    await onScreen(page, 'ready');

    await page.click('#acct-root [data-ac="signout"]');
    await onScreen(page, 'auth');
    await fill(page, 'email', email);
    await fill(page, 'password', 'first pass 1');
    await page.click('#acct-root [data-ac-submit]');
    await page.waitForFunction(() => document.querySelector('#ac-err')?.textContent.length > 0);
    await fill(page, 'password', 'second pass 2');
    await page.click('#acct-root [data-ac-submit]');
    await onScreen(page, 'ready');

    await page.click('#acct-root [data-ac="delete"]');
    await shot(page, 'account-delete-1280x800');
    await page.click('#acct-root [data-ac="delete-go"]');
    await onScreen(page, 'auth');
    assert.equal(backend.sql(`SELECT count(*) FROM users WHERE email = '${email}'`).trim(), '0');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a report filed under a drug screen is stored by the backend', async () => {
  await withServer({ extra: { '/index.html': await pageFor(backend) } }, async (server) => {
    const page = await openPage(server);
    await page.focus('#q');
    await page.keyboard.insertText('철수 18kg 아목시실린');
    for (let i = 0; i < 2 && !(await page.$('#app[data-screen="item"]')); i++) await page.keyboard.press('Enter');
    await page.waitForSelector('#app[data-screen="item"]');
    await page.click('#detail [data-fb]');
    await page.waitForSelector('#fb-panel');
    assert.match(await page.textContent('#fb-panel .fb-sent'), /검색어 ‘철수 아목시실린’/);  // exactly what leaves
    await page.click('#fb-panel [data-fb-choice="number"]');
    await page.fill('#fb-memo', '7.5 mL 가 아니라 5 mL');
    await shot(page, 'report-panel-1280x800');
    await page.click('#fb-panel [data-fb-send]');
    await page.waitForFunction(() => /보냈습니다/.test(document.querySelector('#toast')?.textContent || ''));
    const row = backend.sql("SELECT screen, query, choice, memo FROM feedback ORDER BY id DESC LIMIT 1").trim();
    assert.equal(row, 'drug:amoxicillin|철수 아목시실린|number|7.5 mL 가 아니라 5 mL');
    assert.equal(await page.evaluate(() => localStorage.getItem('omsel.feedback.v1')), null);
    await page.close();
  });
});

test('a crafted sign-in link with another account\'s tokens asks before adopting', async () => {
  const r = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: backend.key, Authorization: `Bearer ${backend.key}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: seeded.confirmed, password: seeded.password }),
  });
  const t = await r.json();
  const hash = `#access_token=${t.access_token}&refresh_token=${t.refresh_token}&expires_in=3600&type=signup`;
  await withServer({ extra: { '/index.html': await pageFor(backend) } }, async (server) => {
    const page = await openPage(server, { w: 1280, h: 800 }, hash);
    await onScreen(page, 'link');
    assert.match(await page.textContent('#acct-root'), new RegExp(seeded.confirmed.replace('.', '\\.')));
    assert.equal(await page.evaluate(() => location.hash), '');  // the tokens left the address at once
    assert.equal(await page.evaluate(() => localStorage.getItem('omsel.account.session.v1')), null);
    await shot(page, 'account-link-ask-1280x800');
    await page.click('#acct-root [data-ac="link-no"]');
    await onScreen(page, 'auth');
    assert.equal(await page.evaluate(() => window.tivraAccount('state').signedIn), false);
    await page.close();
  });
});

test('seeded accounts of each status', async () => {
  await withServer({ extra: { '/index.html': await pageFor(backend) } }, async (server) => {
    const page = await openPage(server);
    await openAccountPage(page);
    const expect = { confirmed: 'ready', operator: 'ready', banned: 'banned', unconfirmed: 'confirm' };
    for (const [status, want] of Object.entries(expect)) {
      await onScreen(page, 'auth');
      await fill(page, 'email', seeded[status]);
      await fill(page, 'password', seeded.password);
      await page.click('#acct-root [data-ac-submit]');
      await onScreen(page, want);
      if (status === 'banned') await shot(page, 'account-banned-1280x800');
      if (want === 'confirm') await page.click('#acct-root [data-ac="confirm-done"]');
      else {
        await page.click('#acct-root [data-ac="signout"]');
      }
    }
    await page.close();
  });
});
