// The worst inputs of the search box in WebAssembly under node (see bench/longinput_bench.cpp): one
// word without spaces and one line of words, 1,000 to 10,000 characters, made of the data set's drug
// names, through the core's search call and as one input event to the controller; then the next
// keystroke, which must still answer. Usage: node bench/longinput_wasm.mjs DATA_DIR [ROUNDS]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { dataDir, startCore } from './wasm_core.mjs';

const DATA = dataDir(process.argv[2]);
const ROUNDS = Number(process.argv[3] || 3);
const EXTRA = ['4세', '16kg', 'K', '6.8', '소아', '주사', '500mg', 'ㅇㄴㅍ', 'eGFR', '35', '임신'];

const drugs = JSON.parse(readFileSync(path.join(DATA, 'drugs.json'), 'utf8')).drugs;
// Drug names joined, cut to n UTF-16 units: for a word only their Hangul syllables, for a line the
// names with patient words between them, separated by spaces (as the native benchmark builds them).
function longInput(n, words) {
  let out = '';
  for (let i = 0; out.length < n; i++) {
    if (words && out) out += ' ';
    const w = i % 3 === 2 && words ? EXTRA[i % 11] : drugs[(i * 7) % drugs.length].name_ko;
    out += words ? w : [...w].filter((c) => c >= '가' && c <= '힣').join('');
  }
  return out.slice(0, n);
}

const { core } = await startCore(DATA);
const env = { desktop: false, coarse: false, width: 1024, file: false };
core.dispatch({ type: 'start', env });
const path0 = [{ tag: 'input', id: 'q', cls: '', data: {} }];
const type = (value) => core.dispatch({ type: 'input', value, composing: false, box: value, env, path: path0 });
type('타이레롤'); // builds the typo index
core.call('search', { q: '타이레롤' });

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
for (const words of [false, true])
  for (const n of [1000, 2000, 4000, 10000]) {
    const q = longInput(n, words);
    const search = [], key = [];
    for (let r = 0; r < ROUNDS; r++) {
      let t = performance.now();
      const res = core.call('search', { q });
      search.push(performance.now() - t);
      if (res.error !== undefined) throw new Error(res.error);
      t = performance.now();
      type(q);
      key.push(performance.now() - t);
      type('');
    }
    const next = core.call('search', { q: drugs[0].name_ko });
    if (!next.hits || !next.hits.length) throw new Error('the next search found nothing');
    console.log(`${words ? 'line of words' : 'one word'} ${n} chars: search ${median(search).toFixed(1)} ms, ` +
      `keystroke to frame ${median(key).toFixed(1)} ms`);
  }
