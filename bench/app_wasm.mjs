// Keystroke to redrawn result list in WebAssembly under node: the full-scale data set loaded through
// the page's start-up calls, the dictionary installed, then drug names typed the way a Korean input
// method sends them (initial consonant, then the syllable) as input events; each sample is one
// event in and its frame out (JSON both ways). Usage: node bench/app_wasm.mjs DATA_DIR [NAMES]
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const WEB_JS = path.join(process.env.TIVRA_WEB || path.join(ROOT, 'build/web'), 'js');
const DATA = process.argv[2] || process.env.TIVRA_BENCH_DATA || path.join(ROOT, 'build/bench-data');
const NAMES = Number(process.argv[3] || 60);

globalThis.__dirname = WEB_JS + path.sep;
const { default: createTivra } = await import(path.join(WEB_JS, 'tivra.js'));
const { wrapCore } = await import(path.join(WEB_JS, 'core.js'));
const wasmBinary = readFileSync(path.join(WEB_JS, 'tivra.wasm'));

const core = wrapCore(await createTivra({ wasmBinary }));
const plan = core.call('plan', { protocol: 'http:' });
for (const step of plan.steps)
  for (const f of step) {
    const p = path.join(DATA, path.basename(f.path));
    if (existsSync(p)) core.put(f.key, readFileSync(p));
    else if (f.required) throw new Error(`${p}: missing`);
  }
const loaded = core.call('load', { source: 'files' });
if (loaded.error !== undefined) throw new Error(loaded.error);
const env = { desktop: false, coarse: false, width: 1024, file: false };
core.dispatch({ type: 'start', env });
for (const [key, name] of [['dict', 'dict.json'], ['oldNames', 'brands_extra.json']]) {
  const p = path.join(DATA, name);
  if (existsSync(p)) core.put(key, readFileSync(p));
}
const dictOk = core.call('setDict').ok;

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
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
console.log(`data: ${DATA} — ${loaded.counts.drugs} drugs, ${loaded.counts.products} products; dictionary ${dictOk ? 'installed' : 'absent'}`);
console.log(`wasm keystroke -> frame (${times.length} input events over ${picked.length} names, ${rows} list redraws): ` +
  `median ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms, max ${times[times.length - 1].toFixed(2)} ms`);
