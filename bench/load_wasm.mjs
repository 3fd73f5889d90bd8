// Start-up in WebAssembly under node, through the page's own start-up calls on the files of DATA_DIR:
// cold (a fresh module each run, as every page load starts) and warm (the load repeated in one module,
// as the native benchmark repeats it in one process); then the running application: the controller
// started, the late dictionary installed through it, and the WebAssembly heap at that point (memory
// only grows, so the heap is the peak of everything before). Usage: node bench/load_wasm.mjs DATA_DIR [RUNS]
import { performance } from 'node:perf_hooks';
import { dataDir, lateFiles, newCore, planFiles, putDict, takeDict } from './wasm_core.mjs';

const DATA = dataDir(process.argv[2]);
const RUNS = Number(process.argv[3] || 5);

const MiB = (n) => (n / 1048576).toFixed(1);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (xs) => `median ${median(xs).toFixed(1)} ms, min ${Math.min(...xs).toFixed(1)} ms`;
const timed = (fn) => {
  const t = performance.now();
  const v = fn();
  return [performance.now() - t, v];
};

// The files the page would fetch, read from disk once.
const files = planFiles((await newCore()).core, DATA);
const late = lateFiles(DATA);
const dataBytes = files.reduce((n, [, b]) => n + b.length, 0);
const lateBytes = late.reduce((n, b) => n + (b?.length ?? 0), 0);
const env = { desktop: false, coarse: false, width: 1024, file: false };

const cold = { put: [], load: [], start: [], dictPut: [], dict: [] };
let heapLoaded = 0;
let heapApp = 0;
let counts;
for (let run = 0; run < RUNS; run++) {
  const { m, core } = await newCore();
  cold.put.push(timed(() => { for (const [key, bytes] of files) core.put(key, bytes); })[0]);
  const [loadMs, answer] = timed(() => core.call('load', { source: 'files' }));
  if (answer.error !== undefined) throw new Error(answer.error);
  cold.load.push(loadMs);
  counts = answer.counts;
  heapLoaded = Math.max(heapLoaded, m.HEAP8.length);
  cold.start.push(timed(() => core.dispatch({ type: 'start', env }))[0]);
  if (late[0]) {
    cold.dictPut.push(timed(() => putDict(core, late))[0]);
    const [dictMs, ok] = timed(() => takeDict(core));
    if (!ok) throw new Error('dictionary not taken');
    cold.dict.push(dictMs);
  }
  heapApp = Math.max(heapApp, m.HEAP8.length);
}

// Warm: the same load again in one module.
const warm = [];
{
  const { core } = await newCore();
  for (let run = 0; run <= RUNS; run++) {
    for (const [key, bytes] of files) core.put(key, bytes);
    const [loadMs] = timed(() => core.call('load', { source: 'files' }));
    if (run > 0) warm.push(loadMs);
  }
}

console.log(`data: ${DATA} — ${files.length} files, ${MiB(dataBytes)} MiB; late ${MiB(lateBytes)} MiB; ${counts.drugs} drugs, ` +
  `${counts.regimens} regimens, ${counts.products} products, ${counts.sets} sets, ${counts.cards} cards, ${counts.sources} sources`);
console.log(`wasm cold (fresh module, ${RUNS} runs): files handed over ${ms(cold.put)}; load into AppData ${ms(cold.load)}; ` +
  `controller start and first frame ${ms(cold.start)}`);
console.log(`wasm warm (one module, ${RUNS} runs): load into AppData ${ms(warm)}`);
if (cold.dict.length) {
  console.log(`wasm late dictionary (${MiB(lateBytes)} MiB): handed over ${ms(cold.dictPut)}; installed through the ` +
    `controller ${ms(cold.dict)}`);
}
console.log(`wasm heap: ${MiB(heapLoaded)} MiB after the load; ${MiB(heapApp)} MiB with the application started and ` +
  `the dictionary installed, for ${MiB(dataBytes + lateBytes)} MiB of data files ` +
  `(${(heapApp / (dataBytes + lateBytes)).toFixed(2)}x)`);
