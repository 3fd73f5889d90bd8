// Far too long input in the page: a 4,000-character word and a 10,000-character line of words pasted
// into the search box are answered without freezing or aborting the WebAssembly core, and the next
// keystrokes still search.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { launch, withServer } from './lib.mjs';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const names = JSON.parse(readFileSync(path.join(ROOT, 'data/drugs.json'), 'utf8')).drugs.map((d) => d.name_ko);

// n UTF-16 units of drug names: their Hangul syllables glued into one word, or a line of words.
function longText(n, words) {
  let out = '';
  for (let i = 0; out.length < n; i++) {
    const name = names[i % names.length];
    out += words ? `${out ? ' ' : ''}${name}${i % 4 ? '' : ' 4세'}` : [...name].filter((c) => c >= '가' && c <= '힣').join('');
  }
  return out.slice(0, n);
}

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

test('a 4,000-character word and a 10,000-character line are answered, and the next keystrokes search', async () => {
  await withServer({}, async (server) => {
    const page = await browser.page();
    await page.goto(`${server.url}/index.html`);
    await page.waitForSelector('#app #side .nav-item');
    await page.focus('#q');
    for (const text of [longText(4000, false), longText(10000, true)]) {
      const t0 = Date.now();
      await page.keyboard.insertText(text);
      await page.keyboard.insertText('가'); // one more keystroke on top of the long text
      assert.equal((await page.inputValue('#q')).length, text.length + 1);
      assert.ok(Date.now() - t0 < 10000, `${text.length} characters took ${Date.now() - t0} ms`);
      // Then the box emptied and a drug name typed: the list follows.
      await page.fill('#q', '');
      await page.keyboard.insertText('모르핀');
      await page.waitForSelector('#side .nav-item[data-open^="drug:inj_morphine"]');
      await page.fill('#q', '');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
