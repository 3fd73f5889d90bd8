// Per-keystroke search in WebAssembly under node, beside Fuse.js over the same names: loads DATA_DIR
// through the page's start-up calls (dictionary and old names included), then types the 1,000
// recorded keystroke prefixes of search_keystrokes.json (written by build/search_bench) through the
// core's search call: once as a fresh page meets them (first keystroke and first pass reported apart),
// then ROUNDS times more; then lets Fuse.js search the same names for the same prefixes.
// Usage: node bench/search_wasm.mjs DATA_DIR [ROUNDS]
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { dataDir, startCore } from './wasm_core.mjs';

const DATA = dataDir(process.argv[2]);
const ROUNDS = Number(process.argv[3] || 3);
const { default: Fuse } = await import('fuse.js');

const recorded = path.join(DATA, 'search_keystrokes.json');
if (!existsSync(recorded)) throw new Error(`${recorded}: missing (run build/search_bench first; scripts/bench does)`);
const { keystrokes, names } = JSON.parse(readFileSync(recorded, 'utf8'));

const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};
const ms = (x) => `${x.toFixed(3)} ms`;

// The page's start-up: every planned file that exists, then the dictionary and old names.
const { core } = await startCore(DATA);

// The first pass, as a fresh page meets it: whatever is built on first need is paid here.
let t;
const firstPass = [];
for (const k of keystrokes) {
  t = performance.now();
  const res = core.call('search', { q: k });
  firstPass.push(performance.now() - t);
  if (res.error !== undefined) throw new Error(res.error);
}

const times = [];
let rows = 0;
for (let r = 0; r < ROUNDS; r++)
  for (const k of keystrokes) {
    t = performance.now();
    const res = core.call('search', { q: k });
    times.push(performance.now() - t);
    rows += res.hits.length;
  }

// Fuse.js over the same names, the same prefixes, its default fuzzy settings, 14 results.
t = performance.now();
const fuse = new Fuse(names, { includeScore: true });
const fuseBuildMs = performance.now() - t;
const fuseTimes = [];
for (const k of keystrokes) {
  t = performance.now();
  fuse.search(k, { limit: 14 });
  fuseTimes.push(performance.now() - t);
}

const ours50 = pct(times, 0.5), ours99 = pct(times, 0.99);
const fuse50 = pct(fuseTimes, 0.5), fuse99 = pct(fuseTimes, 0.99);
console.log(`data: ${DATA} — ${keystrokes.length} keystrokes, ${names.length} names`);
console.log(`wasm search, first pass: first keystroke ${ms(firstPass[0])}; median ${ms(pct(firstPass, 0.5))}, ` +
  `p99 ${ms(pct(firstPass, 0.99))}, max ${ms(Math.max(...firstPass))}`);
console.log(`wasm search per keystroke after the first pass (whole pipeline, JSON answer; ${ROUNDS} rounds): ` +
  `median ${ms(ours50)}, p99 ${ms(ours99)}, max ${ms(Math.max(...times))}; ${(rows / times.length).toFixed(1)} rows per key`);
console.log(`Fuse.js per keystroke (same names and prefixes): median ${ms(fuse50)}, p99 ${ms(fuse99)}; ` +
  `index ${ms(fuseBuildMs)}`);
console.log(`ratio Fuse.js / wasm search: median ${(fuse50 / ours50).toFixed(1)}x, p99 ${(fuse99 / ours99).toFixed(1)}x`);
