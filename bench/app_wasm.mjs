// Keystroke to redrawn result list in WebAssembly under node: the full-scale data set loaded through
// the page's start-up calls, the dictionary installed, then drug names typed the way a Korean input
// method sends them (initial consonant, then the syllable) as input events; each sample is one
// event in and its frame out (JSON both ways); the first keystroke is reported apart.
// Usage: node bench/app_wasm.mjs DATA_DIR [NAMES]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { dataDir, installDict, lateFiles, startCore } from './wasm_core.mjs';

const DATA = dataDir(process.argv[2]);
const NAMES = Number(process.argv[3] || 60);

const { core, loaded } = await startCore(DATA, { withDict: false });
const env = { desktop: false, coarse: false, width: 1024, file: false };
core.dispatch({ type: 'start', env });
const dictOk = installDict(core, lateFiles(DATA));

// What an input method sends for a name: per syllable its initial consonant, then the syllable.
const INITIALS = 'ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ';
function keystrokes(name) {
  const out = [];
  let done = '';
  for (const ch of name) {
    const c = ch.codePointAt(0);
    if (c >= 0xac00 && c <= 0xd7a3) out.push([done + INITIALS[Math.floor((c - 0xac00) / 588)], true]);
    done += ch;
    out.push([done, true]);
  }
  out.push([done, false]);
  return out;
}

const drugs = JSON.parse(readFileSync(path.join(DATA, 'drugs.json'), 'utf8')).drugs;
const names = drugs.map((d) => d.name_ko).filter(Boolean);
const step = Math.max(1, Math.floor(names.length / NAMES));
const picked = names.filter((_, i) => i % step === 0).slice(0, NAMES);

const path0 = [{ tag: 'input', id: 'q', cls: '', data: {} }];
const times = [];
let rows = 0;
for (const name of picked) {
  for (const [text, composing] of keystrokes(name)) {
    const t0 = performance.now();
    const frame = core.dispatch({ type: 'input', value: text, composing, box: text, env, path: path0 });
    times.push(performance.now() - t0);
    if (process.env.TIVRA_BENCH_SLOW && times.at(-1) > 10) console.log(text, composing, times.at(-1).toFixed(1));
    if (frame.regions.some((r) => r.id === 'side')) rows++;
  }
  core.dispatch({ type: 'input', value: '', composing: false, box: '', env, path: path0 });
}
// The first keystroke of the fresh page apart (it pays for what is built on first need), then the rest.
const first = times[0];
const rest = times.slice(1).sort((a, b) => a - b);
const at = (q) => rest[Math.min(rest.length - 1, Math.floor(q * rest.length))];
console.log(`data: ${DATA} — ${loaded.counts.drugs} drugs, ${loaded.counts.products} products; dictionary ${dictOk ? 'installed' : 'absent'}`);
console.log(`wasm keystroke -> frame: first keystroke of the fresh page ${first.toFixed(2)} ms; the other ` +
  `${rest.length} input events over ${picked.length} names (${rows} list redraws): median ${at(0.5).toFixed(2)} ms, ` +
  `p99 ${at(0.99).toFixed(2)} ms, max ${rest[rest.length - 1].toFixed(2)} ms`);
