// Shared pieces of the page tests: a small static server over the assembled web files and a
// headless Chromium with a fresh profile.
import { createServer } from 'node:http';
import { createReadStream } from 'node:fs';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const WEB = process.env.TIVRA_WEB || path.resolve(import.meta.dirname ?? path.dirname(new URL(import.meta.url).pathname), '../../build/web');
// Screenshots for a person to look at.
export const ARTIFACTS = path.join(process.env.TIVRA_BUILD || path.resolve(WEB, '..'), 'test-artifacts');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on a free loopback port. `extra` maps a path ("/frame.html") to a text served there;
// `hidden` lists paths ("/data/cards.json") answered with 404. Every requested path is recorded.
// With `cache`, files carry a validator and an unchanged file is answered 304, as a web server does.
export async function serve(root = WEB, { extra = {}, hidden = [], cache = false } = {}) {
  const requests = [];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    const p = decodeURIComponent(url.pathname);
    requests.push(p + url.search);
    const type = TYPES[path.extname(p)] || 'application/octet-stream';
    if (p in extra) {
      res.writeHead(200, { 'content-type': type });
      res.end(extra[p]);
      return;
    }
    const file = path.join(root, p);
    if (hidden.includes(p) || !file.startsWith(root + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    try {
      // streamed with its size, as a static web server sends a file: the first bytes leave at once
      const { mtimeMs, size, isFile } = await stat(file).then((st) => ({ ...st, isFile: st.isFile() }));
      if (!isFile) throw new Error('not a file');
      const headers = { 'content-type': type, 'content-length': String(size) };
      if (cache) {
        headers.etag = `"${size}-${Math.floor(mtimeMs)}"`;
        headers['cache-control'] = 'no-cache';
        if (req.headers['if-none-match'] === headers.etag) {
          delete headers['content-length'];
          res.writeHead(304, headers).end();
          return;
        }
      }
      const stream = createReadStream(file, { highWaterMark: 1 << 20 });
      await new Promise((resolve, reject) => stream.once('open', resolve).once('error', reject));
      res.writeHead(200, headers);
      stream.pipe(res);
      stream.once('error', () => res.destroy());
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections(); // the browser keeps connections open
    }),
  };
}

// Runs fn(server) against a fresh server over the assembled web files (options as for serve, and
// `root`: other served files), then closes it.
export async function withServer(options, fn) {
  const server = await serve(options.root ?? WEB, options);
  try {
    return await fn(server);
  } finally {
    await server.close();
  }
}

// A headless Chromium with a fresh profile; close() removes the profile.
export async function launch() {
  const profile = await mkdtemp(path.join(tmpdir(), 'tivra-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async page() {
      const page = await context.newPage();
      page.errors = [];
      page.on('pageerror', (e) => page.errors.push(String(e)));
      return page;
    },
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// The page at a window size with the clipboard allowed, once the result list exists.
export async function openApp(browser, server, size) {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  const page = await browser.page();
  await page.setViewportSize({ width: size.w, height: size.h });
  await page.goto(`${server.url}/index.html`);
  await page.waitForSelector('#app #side .nav-item', { state: 'attached' });
  return page;
}

// The search box's whole text replaced by the query, as one insertion.
export async function typeQuery(page, text) {
  await page.focus('#q');
  await page.keyboard.press('Control+A');
  await page.keyboard.insertText(text);
}

// Opens the list row of a screen ("kind:id") and waits for its article. Where the situation sheet
// has taken the list (the one-screen layout), the box is cleared first: the patient stays and the
// list shows.
export async function openRow(page, key) {
  const sel = `#app [data-open="${key}"]`;
  if (!await page.waitForSelector(sel, { state: 'attached', timeout: 3000 }).catch(() => null)) {
    await page.focus('#q');
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.waitForSelector(sel, { state: 'attached' });
  }
  await page.$eval(sel, (b) => b.click());
  await page.waitForSelector(`#detail article[data-kind="${key.split(':')[0]}"]`);
}
