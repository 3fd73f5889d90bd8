// The splash of the page shell: when it shows at all (seen mark, splash=1, automation, frame page,
// early theme), and its timings on a test clock: the minimum time after play, a key or pointer press,
// reduced motion, a deferred start and the 15-second give-up.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { launch, WEB, withServer } from './lib.mjs';

const index = readFileSync(path.join(WEB, 'index.html'), 'utf8');
// The page shell without the application: the tests call the splash's operations themselves.
const shellOnly = index.replace('<script type="module" src="./js/main.js"></script>', '');
const pages = {
  '/shell.html': shellOnly,
  '/bare.html': shellOnly.replace(/<div id="splash"[\s\S]*?<script>/, '<script>'),
};
const AS_USER = () => Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false });
const T0 = Date.parse('2026-03-01T09:00:00Z');

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const splashState = (page) => page.evaluate(() => {
  const el = document.getElementById('splash');
  return el ? [...el.classList].filter((c) => c.startsWith('sp-')).join(' ') || 'waiting' : 'gone';
});

test('the splash shows on first use, is skipped once seen and shown again with splash=1', async () => {
  await withServer({ extra: pages }, async (server) => {
    const cases = [
      // [what, address, before the page's scripts, splash expected]
      ['first use', '/shell.html', [AS_USER], true],
      ['seen on this device', '/shell.html', [AS_USER, () => localStorage.setItem('tivra.splash.seen', '1')], false],
      ['seen, asked again', '/shell.html?x=2&splash=1', [AS_USER, () => localStorage.setItem('tivra.splash.seen', '1')], true],
      ['browser automation', '/shell.html', [], false],
      ['automation, asked', '/shell.html?splash=1', [], true],
      ['frame page, even when asked', '/shell.html?splash=1', [AS_USER, () => { window.__TIVRA_FRAME_HOST__ = true; }], false],
    ];
    for (const [what, address, inits, shown] of cases) {
      const page = await browser.page();
      for (const f of inits) await page.addInitScript(f);
      await page.goto(server.url + address);
      await page.waitForTimeout(100);
      assert.equal(await splashState(page), shown ? 'sp-play' : 'gone', what);
      // the operations exist either way and a skipped splash ignores them
      assert.deepEqual(await page.evaluate(() => Object.keys(window.tivraSplash)), ['ready', 'skip', 'play'], what);
      await page.evaluate(() => { window.tivraSplash.play(); window.tivraSplash.skip(); });
      await page.close();
    }
    // without a splash element there is no splash object at all
    const bare = await browser.page();
    await bare.goto(`${server.url}/bare.html?splash=1`);
    assert.equal(await bare.evaluate(() => typeof window.tivraSplash), 'undefined');
    assert.deepEqual(bare.errors, []);
    await bare.close();
  });
});

test('the stored theme applies before the first paint, only when the splash shows', async () => {
  await withServer({ extra: pages }, async (server) => {
    const cases = [
      ['/shell.html?splash=1', '{"theme":"dark"}', 'dark', 'rgb(21, 23, 28)'],
      ['/shell.html?splash=1', '{"theme":"light"}', 'light', 'rgb(252, 250, 246)'],
      ['/shell.html?splash=1', '{"theme":"blue"}', null, 'rgb(252, 250, 246)'],
      ['/shell.html?splash=1', '{not json', null, 'rgb(252, 250, 246)'],
      ['/shell.html', '{"theme":"dark"}', null, null],  // automation: no splash, no early theme
    ];
    for (const [address, prefs, theme, background] of cases) {
      const page = await browser.page();
      await page.emulateMedia({ colorScheme: 'light' });
      await page.addInitScript((p) => localStorage.setItem('omsel.prefs.v1', p), prefs);
      await page.goto(server.url + address);
      assert.equal(await page.getAttribute('html', 'data-theme'), theme, prefs);
      const bg = await page.evaluate(() => {
        const el = document.getElementById('splash');
        return el ? getComputedStyle(el).backgroundColor : null;
      });
      assert.equal(bg, background, prefs);
      assert.deepEqual(page.errors, [], prefs);
      await page.close();
    }
  });
});

// A page of the shell on a paused test clock, started deferred so that the test decides when it plays.
// The clock belongs to a whole browser profile, so each such page gets a browser of its own; close() ends it.
async function clockPage(server, { reduced = false, deferred = true } = {}) {
  const own = await launch();
  const page = await own.page();
  page.close = () => own.close();
  await page.clock.install({ time: T0 });
  if (reduced) await page.emulateMedia({ reducedMotion: 'reduce' });
  if (deferred) await page.addInitScript(() => { window.__TIVRA_DEFER_SPLASH__ = true; });
  // notes when the splash script ran: it makes its object and starts its 15-second give-up at once
  await page.addInitScript(() => {
    let made;
    Object.defineProperty(window, 'tivraSplash', {
      configurable: true,
      get: () => made,
      set: (v) => { made = v; window.__splashMadeAt = performance.now(); },
    });
  });
  await page.goto(`${server.url}/shell.html?splash=1`);
  await page.clock.pauseAt(T0 + 5000);
  return page;
}
const play = (page) => page.evaluate(() => { window.tivraSplash.play(); return performance.now(); });
const call = (page, op) => page.evaluate((o) => window.tivraSplash[o](), op);
const seen = (page) => page.evaluate(() => localStorage.getItem('tivra.splash.seen'));

test('ready 200 ms after play: the splash starts leaving 1,375 ms later and is removed 260 ms after', async () => {
  await withServer({ extra: pages }, async (server) => {
    const page = await clockPage(server);
    const t0 = await play(page);
    assert.equal(await splashState(page), 'sp-play');
    await page.clock.runFor(200);
    await call(page, 'ready');
    await page.clock.runFor(1374);
    assert.equal(await splashState(page), 'sp-play');
    assert.equal(await seen(page), null);
    await page.clock.runFor(1);
    assert.equal(await splashState(page), 'sp-play sp-out');
    assert.deepEqual(await page.evaluate(() => window.__tivraSplashT), { t0, hidden: t0 + 1575 });
    assert.equal(await seen(page), '1');
    // gone for clicks at once, removed after 260 ms
    assert.equal(await page.$eval('#splash', (el) => getComputedStyle(el).pointerEvents), 'none');
    await page.clock.runFor(259);
    assert.equal(await splashState(page), 'sp-play sp-out');
    await page.clock.runFor(1);
    assert.equal(await splashState(page), 'gone');
    await call(page, 'play');  // harmless once gone
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('a key or pointer press: leaves the moment ready comes, or at once when it came already', async () => {
  await withServer({ extra: pages }, async (server) => {
    for (const press of [(p) => p.keyboard.press('a'), (p) => p.mouse.click(10, 10)]) {
      const early = await clockPage(server);
      await play(early);
      await early.clock.runFor(100);
      await press(early);
      await early.clock.runFor(300);
      assert.equal(await splashState(early), 'sp-play', 'not before ready');
      await call(early, 'ready');
      assert.equal(await splashState(early), 'sp-play sp-out');
      await early.close();

      const late = await clockPage(server);
      await play(late);
      await call(late, 'ready');
      await late.clock.runFor(100);
      assert.equal(await splashState(late), 'sp-play');
      await press(late);
      assert.equal(await splashState(late), 'sp-play sp-out');
      await late.close();
    }
  });
});

test('with reduced motion everything shows at once and the splash leaves 450 ms after play at the earliest', async () => {
  await withServer({ extra: pages }, async (server) => {
    const page = await clockPage(server, { reduced: true });
    // before playing nothing of the picture shows
    assert.equal(await page.$eval('#splash .sp-map', (el) => getComputedStyle(el).opacity), '0');
    const t0 = await play(page);
    await call(page, 'ready');
    assert.equal(await splashState(page), 'sp-still');
    const still = await page.$$eval('#splash .sp-map, #splash .sp-hero, #splash .sp-word, #splash .sp-bob',
      (els) => els.map((el) => [getComputedStyle(el).opacity, getComputedStyle(el).animationName]));
    assert.deepEqual(still, [['1', 'none'], ['1', 'none'], ['1', 'none'], ['1', 'none']]);
    await page.clock.runFor(464);
    assert.equal(await splashState(page), 'sp-still');
    await page.clock.runFor(1);
    assert.equal(await splashState(page), 'sp-still sp-out');
    assert.equal((await page.evaluate(() => window.__tivraSplashT)).hidden - t0, 465);
    await page.close();
  });
});

test('without the deferred flag it plays by itself after two frames', async () => {
  await withServer({ extra: pages }, async (server) => {
    const own = await launch();
    const page = await own.page();
    page.close = () => own.close();
    await page.clock.install({ time: T0 });
    await page.clock.pauseAt(T0 + 1000);
    await page.goto(`${server.url}/shell.html?splash=1`);
    assert.equal(await splashState(page), 'waiting');
    await page.clock.runFor(40);
    assert.equal(await splashState(page), 'sp-play');
    const anim = await page.$eval('#splash .sp-map', (el) => getComputedStyle(el).animationName);
    assert.equal(anim, 'sp-unfold');
    await page.close();
  });
});

test('deferred: nothing plays until shown, then it plays once; never shown and never ready: gone after 15 s', async () => {
  await withServer({ extra: pages }, async (server) => {
    const page = await clockPage(server);
    await call(page, 'ready');
    await page.clock.runFor(3000);
    assert.equal(await splashState(page), 'waiting');
    const t0 = await play(page);
    assert.equal(await splashState(page), 'sp-play');
    await page.clock.runFor(1575);
    assert.equal(await splashState(page), 'sp-play sp-out');
    assert.deepEqual(await page.evaluate(() => window.__tivraSplashT), { t0, hidden: t0 + 1575 });
    await call(page, 'play');  // later showings of the window do nothing
    await page.close();

    const stuck = await clockPage(server);
    const [made, now] = await stuck.evaluate(() => [window.__splashMadeAt, performance.now()]);
    await stuck.clock.runFor(made + 15000 - now - 1);
    assert.equal(await splashState(stuck), 'waiting');
    assert.equal(await seen(stuck), null);
    await stuck.clock.runFor(1);
    assert.equal(await splashState(stuck), 'sp-out');
    assert.equal((await stuck.evaluate(() => window.__tivraSplashT)).t0, 0);
    assert.equal(await seen(stuck), '1');
    await stuck.close();
  });
});

test('on the real page the splash plays and leaves once the application is ready, and is then seen', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.addInitScript(AS_USER);
    await page.goto(`${server.url}/index.html`, { waitUntil: 'domcontentloaded' });
    assert.notEqual(await splashState(page), 'gone');
    await page.waitForSelector('#app #side .nav-item');
    await page.waitForFunction(() => !document.getElementById('splash'), null, { timeout: 5000 });
    const t = await page.evaluate(() => window.__tivraSplashT);
    assert.ok(t.t0 > 0 && t.hidden - t.t0 >= 1560, JSON.stringify(t));
    assert.equal(await seen(page), '1');
    await page.reload();
    await page.waitForSelector('#app #side .nav-item');
    assert.equal(await splashState(page), 'gone');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
