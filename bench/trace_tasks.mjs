// Where the page's main-thread time goes, from a browser trace (bench/page_bench.mjs --trace FILE):
// every task of the renderer's main thread longer than MIN ms, with the time of the trace events
// inside it by kind (self time: a nested event's time counts for it, not for its parent), and the
// script functions called in it; then the core's functions compiled at their first call, on the
// page's thread and on others (the page head's worker). Usage: node bench/trace_tasks.mjs FILE [MIN_MS]
import { readFileSync } from 'node:fs';

const [file, minArg] = process.argv.slice(2);
const MIN_MS = Number(minArg ?? 50);
const raw = JSON.parse(readFileSync(file, 'utf8'));
const events = Array.isArray(raw) ? raw : raw.traceEvents;

// The page's main thread: the CrRendererMain thread with the most events.
const mains = events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
const count = new Map();
for (const e of events) {
  const k = `${e.pid}:${e.tid}`;
  count.set(k, (count.get(k) ?? 0) + 1);
}
const main = mains.map((m) => `${m.pid}:${m.tid}`).sort((a, b) => (count.get(b) ?? 0) - (count.get(a) ?? 0))[0];
const own = events.filter((e) => `${e.pid}:${e.tid}` === main && e.ph === 'X' && typeof e.dur === 'number')
  .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
const start = Math.min(...events.filter((e) => e.name === 'navigationStart' || e.name === 'TracingStartedInBrowser').map((e) => e.ts));

const label = (e) => {
  const d = e.args?.data;
  if (e.name === 'FunctionCall' && d) return `FunctionCall ${d.functionName || '(anonymous)'} ${String(d.url || '').split('/').pop()}:${d.lineNumber ?? ''}`;
  if (e.name === 'EventDispatch' && d) return `EventDispatch ${d.type}`;
  if (e.name === 'TimerFire' || e.name === 'FireAnimationFrame') return e.name;
  return e.name;
};

const tasks = own.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
const top = [];
let end = -1;
for (const t of tasks) {
  if (t.ts < end) continue; // nested task
  end = t.ts + t.dur;
  if (t.dur / 1000 >= MIN_MS) top.push(t);
}

console.log(`main thread ${main}: ${tasks.length} tasks, ${top.length} over ${MIN_MS} ms`);
for (const t of top) {
  const inside = own.filter((e) => e !== t && e.ts >= t.ts && e.ts + e.dur <= t.ts + t.dur && e.name !== t.name);
  // self time: subtract the time of directly nested events
  const self = new Map();
  const stack = [];
  for (const e of inside) {
    while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
    const parent = stack.at(-1);
    if (parent) self.set(parent, (self.get(parent) ?? parent.dur) - e.dur);
    self.set(e, self.get(e) ?? e.dur);
    stack.push(e);
  }
  const byName = new Map();
  for (const [e, us] of self) byName.set(label(e), (byName.get(label(e)) ?? 0) + us);
  const parts = [...byName].sort((a, b) => b[1] - a[1]).filter(([, us]) => us >= 1000).slice(0, 10);
  console.log(`\n${(t.dur / 1000).toFixed(1)} ms at ${((t.ts - start) / 1000).toFixed(0)} ms`);
  for (const [name, us] of parts) console.log(`  ${(us / 1000).toFixed(1).padStart(8)} ms  ${name}`);
}

// The core's functions compiled at their first call, by thread (a function compiled on the page's
// thread holds the page for that long; one compiled by a worker first is ready for the page).
const names = new Map(events.filter((e) => e.ph === 'M' && e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args?.name]));
const usable = events.find((e) => e.name === 'tivra-usable' && `${e.pid}:${e.tid}` === main);
const lazy = new Map();
for (const e of events) {
  if (e.name !== 'wasm.CompileLazy' || typeof e.dur !== 'number') continue;
  const k = `${e.pid}:${e.tid}`;
  const v = lazy.get(k) ?? { n: 0, ms: 0, before: 0 };
  v.n++;
  v.ms += e.dur / 1000;
  if (usable && e.ts < usable.ts) v.before += e.dur / 1000;
  lazy.set(k, v);
}
console.log('\nfunctions of the core compiled at their first call (trace category v8.wasm):');
if (!lazy.size) console.log('  none recorded');
for (const [k, v] of lazy) {
  const who = k === main ? 'the page\'s thread' : names.get(k) ?? k;
  console.log(`  ${who}: ${v.n} functions, ${v.ms.toFixed(1)} ms${usable ? `, ${v.before.toFixed(1)} ms of it before the box` : ''}`);
}
