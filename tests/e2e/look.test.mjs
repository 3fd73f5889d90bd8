// The page in its designed look: the theme tokens (system and forced), the layout at 380, 840 and
// 1280 pixels, the served font, reduced motion, and screenshots of the start screen and a typed
// query in light and dark at 380 × 640 and 1280 × 800 (build/test-artifacts/look-*.png).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { ARTIFACTS, launch, withServer } from './lib.mjs';

const READY = '#app #side .nav-item';

let browser;
before(async () => { browser = await launch(); mkdirSync(ARTIFACTS, { recursive: true }); });
after(async () => { await browser?.close(); });

async function openAt(server, width, height, { scheme = 'light', motion = 'no-preference' } = {}) {
  const page = await browser.page();
  await page.setViewportSize({ width, height });
  await page.emulateMedia({ colorScheme: scheme, reducedMotion: motion });
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector(READY, { state: 'attached' });
  return page;
}

async function type(page, text) {
  await page.focus('#q');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
  await page.waitForSelector('#app[data-screen="list"] #side .nav-item[data-hit]', { state: 'attached' });
}

const token = (page, name) => page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
const box = (page, sel) => page.$eval(sel, (el) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height), shown: getComputedStyle(el).display !== 'none' };
});

// Nothing on screen runs past the window's right edge, and the header's parts do not overlap. What a
// sideways strip (the document's index) holds beyond its own edge is scrolled to, not cut off: the
// strip itself must fit.
async function tidy(page, what) {
  const found = await page.evaluate(() => {
    const faults = [];
    const width = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > width) faults.push(`page ${document.documentElement.scrollWidth} > ${width}`);
    const inStrip = (el) => {
      for (let p = el.parentElement; p && p.id !== 'app'; p = p.parentElement) {
        const x = getComputedStyle(p).overflowX;
        if ((x === 'auto' || x === 'scroll') && p.getBoundingClientRect().right <= width + 0.5) return true;
      }
      return false;
    };
    for (const el of document.querySelectorAll('#app *')) {
      const r = el.getBoundingClientRect();
      if (r.width && r.height && r.right > width + 0.5 && !el.closest('.pbar-l1') && !inStrip(el))
        faults.push(`${el.tagName}.${el.className} right ${r.right}`);
    }
    const parts = [...document.querySelectorAll('.top > *, .top-actions > *')]
      .filter((el) => getComputedStyle(el).display !== 'none' && getComputedStyle(el).display !== 'contents')
      .map((el) => [el.className, el.getBoundingClientRect()]);
    for (let i = 0; i < parts.length; i++)
      for (let j = i + 1; j < parts.length; j++) {
        const [a, ra] = parts[i];
        const [b, rb] = parts[j];
        const inside = (x, y) => x.left >= y.left && x.right <= y.right && x.top >= y.top && x.bottom <= y.bottom;
        if (inside(ra, rb) || inside(rb, ra)) continue;
        if (ra.left < rb.right - 0.5 && rb.left < ra.right - 0.5 && ra.top < rb.bottom - 0.5 && rb.top < ra.bottom - 0.5)
          faults.push(`${a} overlaps ${b}`);
      }
    return faults;
  });
  assert.deepEqual(found, [], what);
}

test('the theme follows the system, and data-theme forces light or dark; an unknown value follows the system', async () => {
  await withServer({}, async (server) => {
    const cases = [
      ['light', null, '#f6f7f9', 'rgb(255, 255, 255)'],
      ['dark', null, '#0e0f11', 'rgb(24, 25, 28)'],
      ['dark', 'light', '#f6f7f9', 'rgb(255, 255, 255)'],
      ['light', 'dark', '#0e0f11', 'rgb(24, 25, 28)'],
      ['dark', 'blue', '#0e0f11', 'rgb(24, 25, 28)'],
    ];
    const page = await openAt(server, 1280, 800);
    for (const [scheme, forced, bg, surface] of cases) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.evaluate((t) => (t ? document.documentElement.setAttribute('data-theme', t) : document.documentElement.removeAttribute('data-theme')), forced);
      const what = `${scheme} system, data-theme ${forced}`;
      assert.equal(await token(page, '--bg'), bg, what);
      assert.equal(await page.$eval('#detail', (el) => getComputedStyle(el).backgroundColor), surface, what);
      assert.equal(await page.$eval('#app', (el) => getComputedStyle(el).backgroundColor),
        bg === '#f6f7f9' ? 'rgb(246, 247, 249)' : 'rgb(14, 15, 17)', what);
    }
    await page.close();
  });
});

test('380 pixels: the compact layout, one region at a time, the search box 52 pixels high', async () => {
  await withServer({}, async (server) => {
    const page = await openAt(server, 380, 640);
    assert.equal((await box(page, '.search')).h, 52);
    assert.equal(await page.$eval('#q', (el) => getComputedStyle(el).fontSize), '18px');
    assert.equal((await box(page, '.brand')).shown, false);
    assert.equal((await box(page, '.status')).shown, false);
    assert.equal((await box(page, '#side')).shown, false, 'home hides the list');
    assert.equal((await box(page, '#detail')).shown, true);
    await type(page, '모르핀');
    assert.equal((await box(page, '#side')).shown, true);
    assert.equal((await box(page, '#detail')).shown, false, 'the list hides the document');
    assert.ok((await box(page, '#side .nav-item[data-hit]')).h >= 52);
    // the header stays at the top while the list scrolls under it
    await page.evaluate(() => window.scrollTo(0, 400));
    assert.equal((await box(page, '.top')).y, 0);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#app[data-screen="item"]');
    assert.equal((await box(page, '#side')).shown, false);
    assert.equal((await box(page, '#detail')).shown, true);
    await tidy(page, 'an open drug at 380');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('840 pixels: list and document side by side with a 224-pixel list; 1280: the wide layout', async () => {
  await withServer({}, async (server) => {
    const mid = await openAt(server, 840, 640);
    const side = await box(mid, '#side');
    const detail = await box(mid, '#detail');
    assert.equal(side.w, 224);
    assert.equal(detail.shown, true);
    assert.equal(detail.x, 224);
    assert.equal(detail.y, side.y);
    assert.equal((await box(mid, '.status')).h, 34);
    assert.equal((await box(mid, '.search')).h, 44);
    assert.equal((await box(mid, '.brand-t')).shown, false);
    await mid.close();

    const wide = await openAt(server, 1280, 800);
    assert.equal((await box(wide, '#side')).w, 264);
    assert.equal((await box(wide, '.brand')).shown, true);
    assert.equal((await box(wide, '.brand-t')).shown, true);
    assert.equal((await box(wide, '.brand')).w, 244, 'the brand column is the list width less 20 pixels');
    assert.equal(await wide.$eval('.wordmark', (el) => getComputedStyle(el).fontSize), '19px');
    // the page itself does not scroll: the regions do
    assert.equal(await wide.evaluate(() => document.documentElement.scrollHeight), 800);
    assert.equal(await wide.$eval('#side', (el) => el.scrollHeight > el.clientHeight && getComputedStyle(el).overflowY), 'auto');
    const heads = await wide.evaluate(() => {
      const doc = document.createElement('article');
      doc.className = 'doc';
      doc.innerHTML = '<h2 class="sec-t">용량</h2>';
      document.getElementById('detail').append(doc);
      const color = getComputedStyle(doc.firstChild).color;
      doc.remove();
      return color;
    });
    assert.equal(heads, 'rgb(31, 58, 96)', 'section heads of documents in navy');
    await tidy(wide, 'home at 1280');
    await wide.close();
  });
});

test('the patient bar keeps its first line on one line of 32 pixels', async () => {
  await withServer({}, async (server) => {
    const page = await openAt(server, 380, 640);
    await type(page, '4세 16kg CrCl 45 모르핀');
    await page.waitForSelector('#pbar:not([hidden]) .pbar-l1 [data-tok]');
    const l1 = await box(page, '#pbar .pbar-l1');
    assert.equal(l1.h, 32);
    const tops = await page.$$eval('#pbar .pbar-l1 > *', (els) => new Set(els.map((e) => Math.round(e.getBoundingClientRect().top + e.getBoundingClientRect().height / 2))).size);
    assert.equal(tops, 1);
    await page.close();
  });
});

test('the font is served with its licence and used', async () => {
  await withServer({}, async (server) => {
    const page = await openAt(server, 1280, 800);
    const faces = await page.evaluate(async () => (await document.fonts.load('16px "Pretendard Variable"', '가')).length);
    assert.equal(faces, 1);
    assert.equal(await page.evaluate(() => document.fonts.check('16px "Pretendard Variable"', '가')), true);
    assert.ok(server.requests.includes('/fonts/PretendardVariable.woff2'));
    const licence = await page.evaluate(async () => (await fetch('./fonts/Pretendard-LICENSE.txt')).text());
    assert.match(licence, /SIL Open Font License, Version 1\.1/);
    assert.match(licence, /Reserved Font Name Pretendard/);
    await page.close();
  });
});

test('reduced motion switches animations and transitions off', async () => {
  await withServer({}, async (server) => {
    for (const [motion, anim, fade] of [['no-preference', 'chg', '0.16s'], ['reduce', 'none', '0s']]) {
      const page = await openAt(server, 1280, 800, { motion });
      const got = await page.evaluate(() => {
        const el = document.createElement('b');
        el.className = 'ans-num chg';
        document.getElementById('detail').append(el);
        return [getComputedStyle(el).animationName, getComputedStyle(document.getElementById('toast')).transitionDuration.split(',')[0]];
      });
      assert.deepEqual(got, [anim, fade], motion);
      await page.close();
    }
  });
});

test('screenshots: start screen and a typed query, light and dark, at 380 × 640 and 1280 × 800', async () => {
  await withServer({}, async (server) => {
    for (const [w, h] of [[380, 640], [1280, 800]]) {
      for (const scheme of ['light', 'dark']) {
        const page = await openAt(server, w, h, { scheme });
        await page.evaluate(() => document.fonts.ready);
        await tidy(page, `start ${w} ${scheme}`);
        await page.screenshot({ path: path.join(ARTIFACTS, `look-${w}x${h}-${scheme}-start.png`) });
        await type(page, '5세 18kg 아세트아미노펜');
        await page.waitForSelector('#pbar:not([hidden])');
        await tidy(page, `query ${w} ${scheme}`);
        await page.screenshot({ path: path.join(ARTIFACTS, `look-${w}x${h}-${scheme}-query.png`) });
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    }
  });
});
