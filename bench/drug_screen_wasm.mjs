// Opening a drug screen in WebAssembly under node at full scale: the synthetic data set loaded through
// the page's start-up calls with the dictionary installed, then every drug's row opened (one click
// event in, the frame with the drawn screen out, JSON both ways) for a child of 16 kg, a 70 kg adult
// and an unknown patient. Reports the median and the 99th percentile, in wall time and in the
// process's CPU time (which other work on a shared machine does not stretch).
// Usage: node bench/drug_screen_wasm.mjs DATA_DIR
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { dataDir, installDict, lateFiles, startCore } from './wasm_core.mjs';

const DATA = dataDir(process.argv[2]);
const { core, loaded } = await startCore(DATA, { withDict: false });
const env = { desktop: false, coarse: false, width: 1280, file: false };
core.dispatch({ type: 'start', env });
const dictOk = installDict(core, lateFiles(DATA));

const drugs = JSON.parse(readFileSync(path.join(DATA, 'drugs.json'), 'utf8')).drugs;
const box = [{ tag: 'input', id: 'q', cls: '', data: {} }];
const times = [];
const cpu = [];
const first = [];  // each drug's first opening: its label texts are decoded then
let answers = 0;
for (const patient of ['4세 16kg', '40세 70kg', '']) {
  core.dispatch({ type: 'input', value: patient, composing: false, box: patient, env, path: box });
  for (const d of drugs) {
    const event = { type: 'click', box: patient, env, path: [{ tag: 'button', id: '', cls: 'row', data: { open: `drug:${d.id}` } }] };
    const c0 = process.cpuUsage();
    const t0 = performance.now();
    const frame = core.dispatch(event);
    times.push(performance.now() - t0);
    const c = process.cpuUsage(c0);
    cpu.push((c.user + c.system) / 1000);
    if (patient === '4세 16kg') first.push(times.at(-1));
    const detail = frame.regions.find((r) => r.id === 'detail');
    if (detail && detail.html.includes('ans-num')) answers++;
  }
}
const at = (q, list = times) => {
  const s = list.slice().sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
console.log(`data: ${DATA} — ${loaded.counts.drugs} drugs, ${loaded.counts.products} products; dictionary ${dictOk ? 'installed' : 'absent'}`);
console.log(`wasm drug screen open (click -> frame): ${times.length} openings (${answers} with a big number): ` +
  `median ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms, max ${at(1).toFixed(2)} ms; ` +
  `first opening of each drug: median ${at(0.5, first).toFixed(2)} ms, p99 ${at(0.99, first).toFixed(2)} ms; ` +
  `CPU time: median ${at(0.5, cpu).toFixed(2)} ms, p99 ${at(0.99, cpu).toFixed(2)} ms`);
