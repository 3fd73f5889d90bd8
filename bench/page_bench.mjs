// The page in headless Chromium on the full-scale synthetic set, served locally: navigation to a
// usable search box, navigation to the installed dictionary, every main-thread task over 50 ms, and
// keystroke timings over typed drug-name prefixes (Hangul typed as an input method composes it),
// first pass on the fresh page and second pass, and the WebAssembly heap with the dictionary.
// Cold loads start a fresh browser profile each; warm loads reuse one profile after a first load.
// Usage: node bench/page_bench.mjs [--web DIR] [--loads N] [--names N] [--key-ms MS] [--pause MS] [--trace FILE]
//   --pause: also types one name's first keystroke on a fresh page MS ms after the box is usable,
//            and reports it apart (a doctor's first key after a pause); the passes still type at once
//   --web: the assembled web files with the full-scale data (scripts/bench makes build/bench-web, and
//          build/bench-site in the web site's layout)
//   --trace: records the browser's trace of the first cold load into FILE (see bench/trace_tasks.mjs)
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';

import { serve } from '../tests/e2e/lib.mjs';
import { launch } from './cdp_browser.mjs';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const { values: opt } = parseArgs({
  options: {
    web: { type: 'string', default: path.join(ROOT, 'build/bench-web') },
    loads: { type: 'string', default: '3' },
    names: { type: 'string', default: '24' },
    'key-ms': { type: 'string', default: '80' },
    pause: { type: 'string' },
    trace: { type: 'string' },
  },
});
const WEB = path.resolve(opt.web);
const LOADS = Number(opt.loads);
const KEY_MS = Number(opt['key-ms']);
const PROBE = readFileSync(path.join(ROOT, 'bench/page_probe.js'), 'utf8');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const epochNow = () => performance.timeOrigin + performance.now();
const progress = (...a) => process.env.TIVRA_BENCH_VERBOSE && console.error(new Date().toISOString().slice(11, 23), ...a);

// ---- what is typed ---------------------------------------------------------------------------
const INITIALS = 'ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ';
// The input method's steps for a name: per syllable its initial consonant, then the syllable, both
// composing, then the commit (sent with the next key, as the next syllable's key commits it).
function steps(name) {
  const out = [];
  let done = '';
  for (const ch of name) {
    const c = ch.codePointAt(0);
    if (c >= 0xac00 && c <= 0xd7a3) {
      const ini = INITIALS[Math.floor((c - 0xac00) / 588)];
      out.push({ op: 'compose', text: ini, value: done + ini, withPrev: out.length > 0 });
      out.push({ op: 'compose', text: ch, value: done + ch });
      done += ch;
      out.push({ op: 'commit', text: ch, value: done });
    } else {
      done += ch;
      out.push({ op: 'insert', text: ch, value: done });
    }
  }
  // the commit of one syllable and the next syllable's first key are one key press
  for (let i = 1; i < out.length; i++) if (out[i - 1].op === 'commit' && out[i].withPrev) out[i - 1].joinNext = true;
  return out;
}

function drugNames(n) {
  // the separate files, or the web site's core file (assemble-web --site)
  const drugs = existsSync(path.join(WEB, 'data/drugs.json'))
    ? JSON.parse(readFileSync(path.join(WEB, 'data/drugs.json'), 'utf8')).drugs
    : JSON.parse(readFileSync(path.join(WEB, 'core.json'), 'utf8')).drugs;
  const names = drugs.map((d) => d.name_ko).filter((s) => typeof s === 'string' && s.length > 0);
  const step = Math.max(1, Math.floor(names.length / n));
  return names.filter((_, i) => i % step === 0).slice(0, n);
}

// ---- one page load -----------------------------------------------------------------------------
async function send(cdp, s) {
  if (s.op === 'compose') await cdp.send('Input.imeSetComposition', { text: s.text, selectionStart: s.text.length, selectionEnd: s.text.length });
  else await cdp.send('Input.insertText', { text: s.text });
}

// Types every name once; answers the keystrokes as [{value, sentAt (epoch ms)}].
async function typeNames(page, cdp, names) {
  const sent = [];
  for (const name of names) {
    const ss = steps(name);
    for (let i = 0; i < ss.length; i++) {
      const t = epochNow();
      sent.push({ value: ss[i].value, sentAt: t });
      await send(cdp, ss[i]);
      if (ss[i].joinNext) continue;
      await sleep(Math.max(0, KEY_MS - (epochNow() - t)));
    }
    await page.evaluate(() => {
      const q = document.getElementById('q');
      q.value = '';
      q.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await sleep(KEY_MS * 2);
  }
  await sleep(300);
  return sent;
}

// Keystroke samples of one pass: the page's input records matched in order with what was sent.
function samples(inputs, sent, timeOrigin) {
  const typed = inputs.filter((s) => s.value !== '');
  if (typed.length !== sent.length) throw new Error(`${sent.length} keys sent, ${typed.length} input events seen`);
  return typed.map((s, i) => {
    if (s.value !== sent[i].value) throw new Error(`key ${i}: sent "${sent[i].value}", the box held "${s.value}"`);
    const t0 = Math.min(s.ts, sent[i].sentAt - timeOrigin);
    const handled = s.handled ?? s.at;
    return {
      value: s.value,
      list: s.list === null ? null : s.list - t0,
      // the frame, without the wait for the display's next frame tick once the page was done
      frame: s.frame - t0 - Math.max(0, s.begin - handled),
      frameRaw: s.frame - t0,
    };
  });
}

async function startTrace(cdp) {
  await cdp.send('Tracing.start', {
    transferMode: 'ReturnAsStream',
    traceConfig: {
      includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
        'disabled-by-default-v8.compile', 'blink', 'blink.user_timing', 'loading', 'toplevel', 'scheduler',
        'disabled-by-default-devtools.timeline.frame', 'latencyInfo', 'input', 'v8.wasm'],
    },
  });
}

async function stopTrace(cdp, file) {
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.end');
  const { stream } = await done;
  const parts = [];
  for (;;) {
    const { data, eof, base64Encoded } = await cdp.send('IO.read', { handle: stream, size: 1 << 20 });
    parts.push(base64Encoded ? Buffer.from(data, 'base64').toString('utf8') : data);
    if (eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  writeFileSync(file, parts.join(''));
}

// A fresh page navigated to, once its box is usable and pressed (the first touch of the page: its
// pointer press fires the late loads).
async function freshPage(browser, server, traceFile) {
  const page = await browser.page();
  await page.addInitScript(PROBE);
  const { cdp } = page;
  if (traceFile) await startTrace(cdp);
  await page.goto(server.url + '/index.html');
  await page.waitForFunction(() => window.__bench && window.__bench.usable !== null, null, { timeout: 120000, polling: 5 });
  const timeOrigin = await page.evaluate(() => performance.timeOrigin);
  progress('usable');
  await page.click('#q');
  return { page, cdp, timeOrigin };
}

async function pageLoad(browser, server, names, traceFile) {
  const { page, cdp, timeOrigin } = await freshPage(browser, server, traceFile);
  const pass1 = await typeNames(page, cdp, names);
  const inputs1 = await page.evaluate(() => window.__bench.inputs.length);
  progress('first pass typed');
  await page.waitForFunction(() => performance.getEntriesByName('tivra-dict').length > 0, null, { timeout: 120000 });
  if (traceFile) await stopTrace(cdp, traceFile);
  progress('dictionary ready');
  const pass2 = await typeNames(page, cdp, names);
  progress('second pass typed');
  const b = await page.evaluate(() => ({
    ...window.__bench,
    dict: performance.getEntriesByName('tivra-dict')[0]?.startTime ?? null,
    heap: window.__bench.heap(),
  }));
  if (page.errors.length) throw new Error(page.errors.join('\n'));
  await page.close();
  return {
    usable: b.usable,
    dict: b.dict,
    long: b.long,
    heap: b.heap,
    first: samples(b.inputs.slice(0, inputs1), pass1, timeOrigin),
    second: samples(b.inputs.slice(inputs1), pass2, timeOrigin),
  };
}

// A fresh page whose first name is typed PAUSE ms after the box is usable: the box and that first keystroke.
async function pausedLoad(browser, server, name, pause) {
  const { page, cdp, timeOrigin } = await freshPage(browser, server);
  await sleep(pause);
  const sent = await typeNames(page, cdp, [name]);
  const b = await page.evaluate(() => ({ usable: window.__bench.usable, inputs: window.__bench.inputs }));
  if (page.errors.length) throw new Error(page.errors.join('\n'));
  await page.close();
  return { usable: b.usable, first: samples(b.inputs, sent, timeOrigin) };
}

function reportPaused(kind, loads, pause) {
  const med = (f) => pct(loads.map(f), 0.5);
  console.log(`-- ${kind}: ${loads.length} page loads, the first key typed ${pause} ms after the box`);
  console.log(`  navigation -> usable box: ${loads.map((l) => ms(l.usable)).join(', ')}; median ${ms(med((l) => l.usable))}`);
  console.log(`  first keystroke -> next frame: ${loads.map((l) => ms(l.first[0].frame)).join(', ')}; median ` +
    `${ms(med((l) => l.first[0].frame))}; list changed median ${ms(med((l) => l.first[0].list ?? NaN))}`);
  console.log(`  that name's keystrokes -> next frame, longest: ${loads.map((l) => ms(Math.max(...l.first.map((s) => s.frame)))).join(', ')}`);
}

// ---- reporting -------------------------------------------------------------------------------
const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
};
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(1)} ms` : 'n/a');
const dist = (xs) => `p50 ${ms(pct(xs, 0.5))}, p95 ${ms(pct(xs, 0.95))}, p99 ${ms(pct(xs, 0.99))}, max ${ms(Math.max(...xs))} (${xs.length})`;
const MiB = (n) => `${(n / 1048576).toFixed(1)} MiB`;

function dataBytes(server) {
  const seen = new Set(server.requests.map((r) => r.split('?')[0])
    .filter((p) => p.startsWith('/data/') || p.startsWith('/labels-') ||
      ['/core.json', '/dict.json', '/brands_extra.json'].includes(p)));
  let n = 0;
  for (const p of seen) {
    try { n += statSync(path.join(WEB, p)).size; } catch { /* not served */ }
  }
  return n;
}

function report(kind, loads, bytes) {
  console.log(`-- ${kind}: ${loads.length} page loads`);
  loads.forEach((l, i) => {
    const after = l.long.filter((t) => t.start >= l.usable);
    console.log(`  load ${i + 1}: navigation -> usable box ${ms(l.usable)}; -> dictionary ready ${ms(l.dict)}; ` +
      `first keystroke: list ${ms(l.first[0].list)}, frame ${ms(l.first[0].frame)}; heap ${MiB(l.heap)}`);
    console.log(`    tasks over 50 ms before the box: ${l.long.filter((t) => t.start < l.usable).map((t) => ms(t.ms)).join(', ') || 'none'}`);
    console.log(`    tasks over 50 ms after the box:  ${after.map((t) => `${ms(t.ms)} at ${ms(t.start)}`).join(', ') || 'none'}`);
  });
  const med = (f) => pct(loads.map(f), 0.5);
  console.log(`  median navigation -> usable box ${ms(med((l) => l.usable))}, -> dictionary ready ${ms(med((l) => l.dict))}`);
  const after = loads.flatMap((l) => l.long.filter((t) => t.start >= l.usable));
  console.log(`  tasks over 50 ms after the box: ${after.length}${after.length ? `, longest ${ms(Math.max(...after.map((t) => t.ms)))}` : ''}`);
  // from the box to the installed dictionary: its download and hand-over, with the first pass typed meanwhile
  const handOver = loads.flatMap((l) => l.long.filter((t) => t.start >= l.usable && t.start <= l.dict));
  console.log(`  of them until the dictionary is ready (hand-over, typing meanwhile): ${handOver.length}` +
    `${handOver.length ? `, longest ${ms(Math.max(...handOver.map((t) => t.ms)))}` : ''}`);
  console.log(`  first keystroke of the fresh page: next frame median ${ms(med((l) => l.first[0].frame))}, ` +
    `max ${ms(Math.max(...loads.map((l) => l.first[0].frame)))}; list changed median ${ms(med((l) => l.first[0].list ?? NaN))}`);
  for (const [pass, key] of [['first pass', 'first'], ['second pass', 'second']]) {
    const all = loads.flatMap((l) => l[key]);
    const changed = all.filter((s) => s.list !== null).map((s) => s.list);
    console.log(`  ${pass}: keystroke -> next frame ${dist(all.map((s) => s.frame))}`);
    console.log(`  ${pass}: keystroke -> list changed ${dist(changed)}`);
    console.log(`  ${pass}: keystroke -> next frame including the wait for the frame tick ${dist(all.map((s) => s.frameRaw))}`);
  }
  const heap = Math.max(...loads.map((l) => l.heap));
  console.log(`  WebAssembly heap with the dictionary: ${MiB(heap)} for ${MiB(bytes)} of data files (${(heap / bytes).toFixed(2)}x)`);
}

// ---- the runs --------------------------------------------------------------------------------
const names = drugNames(Number(opt.names));
const server = await serve(WEB, { cache: true });
const keys = names.reduce((n, s) => n + steps(s).length, 0);
console.log(`page_bench: ${WEB}; ${names.length} drug names, ${keys} keystrokes a pass, ${KEY_MS} ms apart`);
try {
  const cold = [];
  for (let i = 0; i < LOADS; i++) {
    const browser = await launch();
    try {
      cold.push(await pageLoad(browser, server, names, i === 0 ? opt.trace : undefined));
    } finally {
      await browser.close();
    }
  }
  const bytes = dataBytes(server);
  report('cold (fresh browser profile each)', cold, bytes);
  const warm = [];
  const browser = await launch();
  try {
    await pageLoad(browser, server, names.slice(0, 2));
    for (let i = 0; i < LOADS; i++) warm.push(await pageLoad(browser, server, names));
  } finally {
    await browser.close();
  }
  report('warm (same profile, after one load)', warm, bytes);
  if (opt.pause !== undefined) {
    const paused = [];
    for (let i = 0; i < LOADS; i++) {
      const b = await launch();
      try {
        paused.push(await pausedLoad(b, server, names[0], Number(opt.pause)));
      } finally {
        await b.close();
      }
    }
    reportPaused('cold, after a pause', paused, Number(opt.pause));
  }
  if (opt.trace) console.log(`trace of the first cold load: ${opt.trace}`);
} finally {
  await server.close();
}
