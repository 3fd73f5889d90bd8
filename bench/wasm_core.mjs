// The page's WebAssembly core under node for the benchmarks: module creation, and the page's own
// start-up calls fed from a data folder (build/bench-data unless given).
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const WEB_JS = path.join(process.env.TIVRA_WEB || path.join(ROOT, 'build/web'), 'js');

export const dataDir = (arg) => arg || process.env.TIVRA_BENCH_DATA || path.join(ROOT, 'build/bench-data');

// The Emscripten module looks for __dirname under node; the bytes are handed over directly.
globalThis.__dirname = WEB_JS + path.sep;
const { default: createTivra } = await import(path.join(WEB_JS, 'tivra.js'));
const { wrapCore } = await import(path.join(WEB_JS, 'core.js'));
const wasmBinary = readFileSync(path.join(WEB_JS, 'tivra.wasm'));

// A fresh module and its call wrapper.
export async function newCore() {
  const m = await createTivra({ wasmBinary });
  return { m, core: wrapCore(m) };
}

// The files the page would fetch, read from disk: [key, bytes] (missing optional files skipped).
export function planFiles(core, dir) {
  const plan = core.call('plan', { protocol: 'http:' });
  const files = [];
  for (const step of plan.steps)
    for (const f of step) {
      const p = path.join(dir, path.basename(f.path));
      if (existsSync(p)) files.push([f.key, readFileSync(p)]);
      else if (f.required) throw new Error(`${p}: missing`);
    }
  return files;
}

// The late dictionary and old names of the folder, or nulls.
export function lateFiles(dir) {
  return ['dict.json', 'brands_extra.json'].map((n) => {
    const p = path.join(dir, n);
    return existsSync(p) ? readFileSync(p) : null;
  });
}

// Hands the dictionary and old names' bytes over, as the page does when they arrive.
export function putDict(core, [dict, oldNames]) {
  if (dict) core.put('dict', dict);
  if (oldNames) core.put('oldNames', oldNames);
}

// Lets the core take the handed-over dictionary; false when it refused it.
export function takeDict(core) {
  return core.call('setDict').ok;
}

// Hands the dictionary and old names over and lets the core take them; false when it refused them.
export function installDict(core, files) {
  if (!files[0]) return true;
  putDict(core, files);
  return takeDict(core);
}

// A core loaded from the folder as the page loads it, with the dictionary when withDict.
export async function startCore(dir, { withDict = true } = {}) {
  const { m, core } = await newCore();
  for (const [key, bytes] of planFiles(core, dir)) core.put(key, bytes);
  const loaded = core.call('load', { source: 'files' });
  if (loaded.error !== undefined) throw new Error(loaded.error);
  if (withDict && !installDict(core, lateFiles(dir))) throw new Error('dictionary not taken');
  return { m, core, loaded };
}
