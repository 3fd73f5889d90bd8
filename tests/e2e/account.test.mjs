// The page's backend client against the real local backend: it signs in through the account door,
// keeps the session in device storage, and still holds it (and can use it) after a reload.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { launch, withServer } from './lib.mjs';
import { pageFor, startBackend } from './backend_lib.mjs';

let browser;
let backend;
before(async () => {
  browser = await launch();
  backend = await startBackend(['--confirm-signups']);
});
after(async () => {
  await browser?.close();
  await backend?.stop();
});

const EMAIL = 'doc@er.kr';
const PASSWORD = 'correct horse';

// Runs one operation of the page's client and waits for its outcome; answers the client's state.
async function account(page, op, args = {}) {
  await page.evaluate(([o, a]) => window.tivraAccount(o, a), [op, args]);
  await page.waitForFunction(() => window.tivraAccount('state').last.done, null, { timeout: 10000 });
  return page.evaluate(() => window.tivraAccount('state'));
}

async function ready(page) {
  await page.waitForSelector('#app #side .nav-item', { state: 'attached' });
  await page.waitForFunction(() => typeof window.tivraAccount === 'function');
}

test('the client signs in and its session survives a reload', async () => {
  const signup = await fetch(`${backend.url}/auth/v1/signup`, {
    method: 'POST',
    headers: { apikey: backend.key, Authorization: `Bearer ${backend.key}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: EMAIL, password: PASSWORD }),
  });
  assert.equal(signup.status, 200);

  await withServer({ extra: { '/index.html': await pageFor(backend) } }, async (server) => {
    const page = await browser.page();
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    await page.goto(`${server.url}/index.html`);
    await ready(page);
    let state = await page.evaluate(() => window.tivraAccount('state'));
    assert.equal(state.configured, true);
    assert.equal(state.signedIn, false);

    const wrong = await account(page, 'signIn', { email: EMAIL, password: 'not it' });
    assert.equal(wrong.last.ok, false);
    assert.equal(wrong.last.code, 'auth_invalid');

    state = await account(page, 'signIn', { email: EMAIL, password: PASSWORD });
    assert.equal(state.last.ok, true, JSON.stringify(state));
    assert.equal(state.signedIn, true);
    assert.equal(state.email, EMAIL);
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('omsel.account.session.v1')));
    assert.equal(stored.v, 1);
    assert.equal(stored.user.id, state.userId);
    assert.equal(typeof stored.expires_at_ms, 'number');

    await page.reload();
    await ready(page);
    const after = await page.evaluate(() => window.tivraAccount('state'));
    assert.equal(after.signedIn, true);
    assert.equal(after.userId, state.userId);
    const me = await account(page, 'rpc', { fn: 'me', args: {} });
    assert.equal(me.last.ok, true, JSON.stringify(me));
    assert.equal(me.last.json.id, state.userId);

    const out = await account(page, 'signOut');
    assert.equal(out.signedIn, false);
    assert.equal(await page.evaluate(() => localStorage.getItem('omsel.account.session.v1')), null);
    assert.deepEqual(warnings, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a build whose settings carry a service key sends nothing and warns once on the console', async () => {
  const service = { url: backend.url, key: 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.c2ln' };
  await withServer({ extra: { '/index.html': await pageFor(service) } }, async (server) => {
    const page = await browser.page();
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    await page.goto(`${server.url}/index.html`);
    await ready(page);
    await page.evaluate(() => window.tivraAccount('signIn', { email: 'a@b.kr', password: 'password1' }));
    await page.evaluate(() => window.tivraAccount('state'));
    assert.equal((await page.evaluate(() => window.tivraAccount('state'))).configured, false);
    assert.equal(requests.filter((u) => u.startsWith(backend.url)).length, 0);
    assert.deepEqual(warnings, ['[서버 설정] service_role(비밀) 키가 들어 있습니다. 앱에는 anon(공개) 키만 넣으세요 — 오류 신고 · 사용량은 보내지 않습니다.']);
    await page.close();
  });
});
