// Start-up load in WebAssembly under node: hands the data files of DATA_DIR to the core through the
// page's own start-up calls and reports the time and the WebAssembly heap (memory only grows, so the
// heap after a step is its peak). Usage: node bench/load_wasm.mjs DATA_DIR [RUNS]
import { performance } from 'node:perf_hooks';
import { dataDir, lateFiles, newCore, planFiles } from './wasm_core.mjs';

const DATA = dataDir(process.argv[2]);
const RUNS = Number(process.argv[3] || 5);

const MiB = (n) => (n / 1048576).toFixed(1);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The files the page would fetch, read from disk once.
const files = planFiles((await newCore()).core, DATA);
const dict = lateFiles(DATA);
const dataBytes = files.reduce((n, [, b]) => n + b.length, 0);
const loadMs = [];
const dictMs = [];
let heapAfterLoad = 0;
let heapAfterDict = 0;
let counts;
for (let run = 0; run < RUNS; run++) {
  const { m, core } = await newCore();
  const t0 = performance.now();
  for (const [key, bytes] of files) core.put(key, bytes);
  const answer = core.call('load', { source: 'files' });
  loadMs.push(performance.now() - t0);
  if (answer.error !== undefined) throw new Error(answer.error);
  counts = answer.counts;
  heapAfterLoad = Math.max(heapAfterLoad, m.HEAP8.length);
  if (dict[0]) {
    const t1 = performance.now();
    core.put('dict', dict[0]);
    if (dict[1]) core.put('oldNames', dict[1]);
    const ok = core.call('setDict').ok;
    dictMs.push(performance.now() - t1);
    if (!ok) throw new Error('dictionary not taken');
    heapAfterDict = Math.max(heapAfterDict, m.HEAP8.length);
  }
}

console.log(`data: ${DATA} — ${files.length} files, ${MiB(dataBytes)} MiB; ${counts.drugs} drugs, ` +
  `${counts.regimens} regimens, ${counts.products} products, ${counts.sets} sets, ${counts.cards} cards, ${counts.sources} sources`);
console.log(`wasm load into AppData: median ${median(loadMs).toFixed(1)} ms, min ${Math.min(...loadMs).toFixed(1)} ms ` +
  `(${RUNS} runs); peak heap ${MiB(heapAfterLoad)} MiB`);
if (dictMs.length) {
  console.log(`wasm late dictionary (${MiB(dict[0].length + (dict[1]?.length ?? 0))} MiB handed over): median ` +
    `${median(dictMs).toFixed(1)} ms; peak heap with it ${MiB(heapAfterDict)} MiB`);
}
