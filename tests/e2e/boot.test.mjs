// The page starts on the sample data: the skeleton with the browse list, the boot error with its
// cause when a required file fails, the late dictionary at first use, and keys from a frame page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';

import { launch, serve, WEB, withServer } from './lib.mjs';

const data = (name) => JSON.parse(readFileSync(path.join(WEB, 'data', name), 'utf8'));
const BOOT_ERROR = '데이터를 불러오지 못했습니다.';

// Records the splash operations that start-up calls (the page shell's own splash object, which would
// replace it, is ignored).
const SPLASH = `(() => {
  const s = { calls: [], ready() { s.calls.push('ready'); }, skip() { s.calls.push('skip'); }, play() { s.calls.push('play'); } };
  Object.defineProperty(window, 'tivraSplash', { get: () => s, set: () => {}, configurable: true });
})();`;

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

async function open(server, address = '/index.html') {
  const page = await browser.page();
  await page.addInitScript(SPLASH);
  await page.goto(server.url + address);
  return page;
}

// The path a request asks for (the page head's worker asks for its own set's files under /warm/).
const pathOf = (request) => new URL(request.url()).pathname;

// The application is up once the browse list is drawn.
const READY = '#app #side .nav-item';
// Counts read off the browse list of the empty query.
const count = (page, key) => page.evaluate((k) => {
  const side = document.getElementById('side');
  if (k === 'drugs') return Number(/약물 (\d+)/.exec(side.textContent)[1]);
  if (k === 'products') return [...side.querySelectorAll('[data-open^="drug:"] small')].reduce((n, s) => n + Number(s.textContent), 0);
  return side.querySelectorAll(`[data-open^="${k.slice(0, -1)}:"]`).length;
}, key);

test('the page boots on the sample data and shows what was loaded', async () => {
  await withServer({}, async (server) => {
    const page = await open(server);
    await page.waitForSelector(READY);
    const drugs = data('drugs.json').drugs;
    assert.equal(await count(page, 'drugs'), drugs.length);
    assert.equal(await count(page, 'products'), drugs.reduce((n, d) => n + (d.products?.length ?? 0), 0));
    assert.equal(await count(page, 'sets'), data('sets.json').sets.length);
    assert.equal(await count(page, 'cards'), data('cards.json').cards.length);
    assert.ok(await page.$('#q'));
    assert.deepEqual(await page.evaluate(() => window.tivraSplash.calls), ['ready']);
    assert.deepEqual(page.errors, []);
    // The core's module was compiled from the page head (off the page's thread) and requested once.
    assert.equal(await page.evaluate(async () => (await window.__tivraWasm) instanceof WebAssembly.Module), true);
    assert.equal(server.requests.filter((r) => r.startsWith('/js/tivra.wasm')).length, 1);
    // The ten first files, then the others one at a time, each exactly once.
    const asked = server.requests.filter((r) => r.startsWith('/data/'));
    assert.equal(asked.length, 21);
    assert.equal(new Set(asked).size, 21);
    assert.deepEqual(asked.slice(10), ['lactation', 'peds', 'peds_abx', 'supplies', 'who_wfh', 'kr_supply',
      'query_rules', 'noTypo', 'integrity_patterns', 'purposes', 'v2'].map((n) => `/data/${n}.json`));
    // The dictionary waits for the first use of the page.
    assert.equal(server.requests.some((r) => r.startsWith('/dict.json')), false);
    const dictAsked = page.waitForRequest((r) => pathOf(r) === '/dict.json');
    const oldAsked = page.waitForRequest((r) => pathOf(r) === '/brands_extra.json');
    await page.keyboard.press('a');
    await Promise.all([dictAsked, oldAsked]);
    await page.close();
  });
});

// The bundle of the inline and web-core sources, made from the sample files.
function bundle() {
  return {
    drugs: data('drugs.json').drugs, sets: data('sets.json').sets, cards: data('cards.json').cards,
    sources: data('sources.json'), supplies: data('supplies.json'), _updated: '2026-12-01',
  };
}

test('the page head starts the core once on its own small set, and the page does without it', async () => {
  const warmed = (page) => page.evaluate(() => performance.getEntriesByName('tivra-warmed').length);
  await withServer({}, async (server) => {
    const page = await open(server);
    await page.waitForSelector(READY);
    // the worker loads its set beside the page's own files and starts on it; the page's files
    // are asked for once, by the page
    await page.waitForFunction(() => performance.getEntriesByName('tivra-warmed').length === 1);
    for (const p of ['/js/warm.js', '/warm/data/drugs.json', '/warm/data/labels.json']) assert.ok(server.requests.includes(p), p);
    assert.equal(server.requests.filter((r) => r === '/data/drugs.json').length, 1);
    assert.equal(server.requests.some((r) => r.startsWith('/dict.json')), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
  // Without the set (or with a broken one) the page starts as before.
  for (const h of [['/js/warm.js'], ['/warm/data/drugs.json']]) {
    await withServer({ hidden: h }, async (server) => {
      const page = await open(server);
      await page.waitForSelector(READY);
      assert.equal(await count(page, 'drugs'), data('drugs.json').drugs.length);
      await page.waitForLoadState('networkidle');
      assert.equal(await warmed(page), 0);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

test('every data source gives the same browse list', async () => {
  const index = readFileSync(path.join(WEB, 'index.html'), 'utf8');
  const text = JSON.stringify(bundle());
  const size = Buffer.byteLength(text);
  const shell = '<p id="boot-msg">불러오는 중</p><div class="boot-track" hidden><div id="boot-bar"></div></div>' +
    '<input id="boot-q" hidden>';
  const pages = {
    '/inline.html': index.replace('<div id="app"></div>', `<div id="app"></div><script>window.__OM_SEL_DATA__ = ${text};</script>`),
    '/gz.html': index.replace('<div id="app"></div>',
      `<div id="app"></div><script>window.__OM_SEL_DATA_GZ__ = "${gzipSync(text).toString('base64')}";</script>`),
    '/core.html': index.replace('</head>', `<meta name="tivra-core" content="./core.json?v=1" data-size="${size}"></head>`)
      .replace('<div id="app"></div>', `${shell}<div id="app"></div>`),
    '/core.json': text,
  };
  await withServer({ extra: pages }, async (server) => {
    for (const address of ['/inline.html', '/gz.html', '/core.html']) {
      server.requests.length = 0;
      const page = await open(server, address);
      await page.waitForSelector(READY);
      assert.equal(await count(page, 'drugs'), data('drugs.json').drugs.length, address);
      assert.equal(await count(page, 'cards'), data('cards.json').cards.length, address);
      assert.equal(server.requests.some((r) => r.startsWith('/data/')), false, address);
      assert.deepEqual(page.errors, [], address);
      if (address === '/core.html') {
        assert.equal(await page.textContent('#boot-msg'), '자료 불러오는 중 · 100%');
        assert.equal(await page.evaluate(() => document.getElementById('boot-bar').style.width), '100%');
        assert.equal(await page.isVisible('#boot-q'), true);
        assert.deepEqual(await page.evaluate(() => window.tivraSplash.calls), ['ready', 'ready']);
      }
      await page.close();
    }
  });
});

test('text typed while the data loads becomes the query and asks for the dictionary at once', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.addInitScript(() => {
      document.addEventListener('readystatechange', () => {
        if (document.readyState !== 'interactive' || document.getElementById('boot-q')) return;
        const q = document.createElement('input');
        q.id = 'boot-q';
        q.value = '타이레놀';
        document.body.prepend(q);
      });
    });
    const dictAsked = page.waitForRequest((r) => pathOf(r) === '/dict.json');
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector(READY);
    await dictAsked;
    assert.equal(await page.inputValue('#q'), '타이레놀');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'q');
    await page.close();
  });
});

test('a failing required file shows the boot error with its cause; an optional one does not', async () => {
  const cases = [
    { hidden: ['/data/cards.json'], cause: './data/cards.json: 404' },
    { hidden: ['/data/sets.json', '/data/terms.json'], cause: './data/sets.json: 404' },
    { extra: { '/data/drugs.json': '{"drugs": [' }, cause: /^data\/drugs\.json: / },
    { hidden: ['/data/terms.json', '/data/v2.json', '/data/noTypo.json'], cause: null },
  ];
  for (const c of cases) {
    await withServer(c, async (server) => {
      const page = await open(server);
      if (c.cause === null) {
        await page.waitForSelector(READY);
        assert.deepEqual(page.errors, []);
      } else {
        await page.waitForSelector('#app .empty');
        const text = await page.textContent('#app .empty');
        assert.ok(text.startsWith(BOOT_ERROR), text);
        const cause = await page.textContent('#app .empty small');
        if (typeof c.cause === 'string') assert.equal(cause, c.cause);
        else assert.match(cause, c.cause);
        assert.deepEqual(await page.evaluate(() => window.tivraSplash.calls), ['skip', 'ready']);
      }
      await page.close();
    });
  }
});

test('a query in the address fragment asks for the dictionary at once; faq= does not', async () => {
  await withServer({}, async (server) => {
    for (const [hash, wanted] of [['#q=%ED%83%80', true], ['#x=1&q=a', true], ['#faq=1', false]]) {
      server.requests.length = 0;
      const page = await open(server, `/index.html${hash}`);
      // A deep-linked query is searched at once: its results (or the nothing-found screen) show.
      await page.waitForSelector('#app[data-screen] #side :is(.nav-item, .side-empty)');
      // Loaded at once (the status line counts it), or nothing more goes over the network before the first use.
      if (wanted) await page.waitForFunction(() => document.getElementById('status-data').textContent.includes(' · 사전 '));
      else await page.waitForLoadState('networkidle');
      assert.equal(server.requests.some((r) => r.startsWith('/dict.json')), wanted, hash);
      await page.close();
    }
  });
});

test('keys from a frame page reach the search box only from our own origin', async () => {
  // The parent pages are read at request time, once the application's address is known.
  const pages = {};
  const own = await serve(undefined, { extra: pages });
  const foreign = await serve(undefined, { extra: pages }); // another port: another origin
  pages['/frame.html'] = `<!doctype html><meta charset="utf-8"><iframe id="f" src="${own.url}/index.html"></iframe>`;
  try {
    for (const [parent, typed] of [[own, '가'], [foreign, '']]) {
      const page = await browser.page();
      await page.goto(`${parent.url}/frame.html`);
      const child = page.frameLocator('#f');
      await child.locator(READY).first().waitFor({ state: 'attached' });
      const frame = page.frames().find((f) => f !== page.mainFrame());
      // The application's own listener came first; this one sees each message after it.
      await frame.evaluate(() => {
        window.seen = 0;
        window.addEventListener('message', () => { window.seen += 1; });
      });
      await page.evaluate(() => {
        const w = document.getElementById('f').contentWindow;
        w.postMessage({ tv: 'key', key: '가' }, '*');
        w.postMessage({ tv: 'key', key: 'ab' }, '*');
        w.postMessage({ tv: 'key', key: '😀' }, '*');
      });
      await frame.waitForFunction(() => window.seen === 3);
      assert.equal(await child.locator('#q').inputValue(), typed, parent.url);
      await page.close();
    }
  } finally {
    await own.close();
    await foreign.close();
  }
});

test('web build: the label texts and the font wait for first use', async () => {
  const index = readFileSync(path.join(WEB, 'index.html'), 'utf8');
  const labels = '{"texts":{},"drugs":[],"dur":null}';
  const pages = {
    '/web.html': index
      .replace('</head>', '<meta name="tivra-labels" content="./labels.1.json ./labels.2.json">' +
        '<link id="font-later" rel="stylesheet" href="./fonts/font.css" media="print"></head>'),
    '/labels.1.json': labels,
    '/labels.2.json': '{"texts":{}}',
    '/fonts/font.css': '',
  };
  await withServer({ extra: pages }, async (server) => {
    const page = await open(server, '/web.html');
    await page.waitForSelector(READY);
    await page.waitForLoadState('networkidle');  // everything loaded that does not wait for first use
    assert.equal(server.requests.some((r) => r.startsWith('/labels.')), false);
    assert.equal(await page.getAttribute('#font-later', 'media'), 'print');
    const asked = ['/labels.1.json', '/labels.2.json', '/dict.json'].map((p) => page.waitForRequest((r) => r.url().includes(p)));
    await page.mouse.click(5, 5);
    await Promise.all(asked);
    assert.equal(await page.getAttribute('#font-later', 'media'), 'all');
    await page.close();
  });
});

test('inside the desktop host the bridge forwards the announced column count and plays the splash on show', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.addInitScript(() => {
      window.invoked = [];
      const shown = [];
      window.__TIVRA_HOST__ = {
        command: (cmd, args) => { window.invoked.push([cmd, args]); return Promise.resolve(null); },
        listen: (name, h) => { shown.push(h); return Promise.resolve(() => {}); },
        window: {},
      };
      window.showWindow = () => shown.forEach((h) => h({ event: 'om-sel://shown', payload: { hotkey: true, clip: null } }));
      window.tivraCols = 2;
    });
    await page.addInitScript(SPLASH);
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector(READY);
    assert.deepEqual(await page.evaluate(() => window.tivraNative), { layout: true });
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('tivra:layout', { detail: { cols: 1 } })));
    await page.evaluate(() => window.showWindow());
    const invoked = await page.evaluate(() => window.invoked);
    // The count set before the bridge loaded, the page's own announcement at start (the default
    // shape, one column), then the event dispatched here.
    assert.deepEqual(invoked.filter(([cmd]) => cmd === 'set_cols'),
      [['set_cols', { cols: 2 }], ['set_cols', { cols: 1 }], ['set_cols', { cols: 1 }]]);
    // At start the page asks for its install channel and hot key and pushes its clipboard-search preference.
    for (const cmd of ['app_channel', 'get_hotkey', 'set_clipboard_search']) assert.ok(invoked.some(([c]) => c === cmd), cmd);
    assert.deepEqual(await page.evaluate(() => window.tivraSplash.calls), ['ready', 'play']);
    await page.close();
  });
});
