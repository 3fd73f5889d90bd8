// Benchmark of the desktop host under Xvfb: the time from start to a usable search box (the page's
// "tivra-usable" mark), cold (a fresh profile each start) and warm (restarted on the same profile);
// the time from the hot key to the focused search box (also the page's own __tivraShowMs from the
// shown event); and the resident memory of the host and of its web view's processes with the page
// loaded and the dictionary installed. The start is split at the page's navigation: before it the
// host's own start-up and the launch of its web process, after it the page's start-up with the
// files that the host serves; the time to serve a large file to the running page is apart. The
// host embeds the web files it was built with (scripts/bench builds one on the full-scale set). Run: node bench/host_bench.mjs [rounds] [starts]
import { readdirSync, readFileSync } from 'node:fs';

import { session, startDisplay, waitFor } from '../tests/e2e/host_lib.mjs';

const rounds = Number(process.argv[2] ?? 30);
const starts = Number(process.argv[3] ?? 3);

const rssKiB = (pid) => {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch { return 0; }
};
const children = (pid) => readdirSync('/proc').filter((d) => /^\d+$/.test(d)).filter((d) => {
  try { return readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1] === String(pid); } catch { return false; }
}).map(Number);
const tree = (pid) => [pid, ...children(pid).flatMap(tree)];
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : null; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : null; };
const list = (xs) => xs.map((x) => `${x.toFixed(0)} ms`).join(', ');

// The epoch time of a mark of the page's timeline, once it is there.
const markAt = (s, name, timeoutMs = 60000) => waitFor(`the page's ${name} mark`, async () => {
  try {
    return await s.evaluate(`const m = performance.getEntriesByName('${name}')[0];
      return m ? performance.timeOrigin + m.startTime : null;`, 2000);
  } catch { return null; }
}, timeoutMs, 20);

// The epoch time at which the page's navigation started (the host's own start-up and the launch
// of its web process lie before it).
const navigatedAt = (s) => s.evaluate('return performance.timeOrigin;');

// Starts the host in session s and answers [process, ms from start to the usable box, ms from
// start to the page's navigation].
async function timedStart(s) {
  const t0 = Date.now();
  const host = s.start();
  await s.window();
  await s.pageReady();
  const usable = (await markAt(s, 'tivra-usable')) - t0;
  return [host, usable, (await navigatedAt(s)) - t0];
}

// The time a fresh fetch of each large file takes in the running page, from the request to its
// last byte read (how fast the host serves its embedded files).
async function fetchTimes(s, paths) {
  return s.evaluate(`const out = {};
    for (const p of ${JSON.stringify(paths)}) {
      const t = performance.now();
      const res = await fetch(p);
      const head = performance.now() - t;
      const reader = res.body.getReader();
      let bytes = 0;
      for (;;) { const { done, value } = await reader.read(); if (done) break; bytes += value.length; }
      out[p] = { ms: performance.now() - t, head, bytes };
    }
    return out;`);
}

async function stopHost(host) {
  host.kill();
  await host.exited;
}

const display = await startDisplay();
const sessions = [];
try {
  const cold = [], coldNav = [];
  for (let i = 0; i < starts; i++) {
    const s = session(display.display);
    sessions.push(s);
    const [host, ms, nav] = await timedStart(s);
    cold.push(ms);
    coldNav.push(nav);
    await stopHost(host);
  }
  const s = sessions[sessions.length - 1];
  const warm = [], warmNav = [];
  let host;
  for (let i = 0; i < starts; i++) {
    if (host) await stopHost(host);
    let ms, nav;
    [host, ms, nav] = await timedStart(s);
    warm.push(ms);
    warmNav.push(nav);
  }
  const win = await s.window();
  await s.evaluate(`
    window.__bench = { shown: [], focus: [] };
    await window.__TIVRA_HOST__.listen('om-sel://shown', () => window.__bench.shown.push(performance.timeOrigin + performance.now()));
    document.addEventListener('focusin', (e) => {
      if (e.target && e.target.id === 'q') window.__bench.focus.push(performance.timeOrigin + performance.now());
    }, true);
    return true;`);

  const toFocus = [], toShown = [], pageShow = [];
  for (let i = 0; i < rounds; i++) {
    // hide by the hot key, then measure the show
    if (s.mapState(win) === 'IsViewable') {
      s.key('ctrl+space');
      await waitFor('hide', () => s.mapState(win) === 'IsUnMapped', 5000, 5);
    }
    await s.evaluate('document.activeElement?.blur?.(); return true;');
    const before = await s.evaluate('return { shown: window.__bench.shown.length, focus: window.__bench.focus.length };');
    const t0 = Date.now();
    s.key('ctrl+space');
    const read = () => s.evaluate(`return { shown: window.__bench.shown.slice(${before.shown}), focus: window.__bench.focus.slice(${before.focus}), ms: window.__tivraShowMs ?? null };`);
    let r = await waitFor('the shown event', async () => { const b = await read(); return b.shown.length ? b : null; }, 5000, 5);
    // the page puts the focus in its search box on the shown event
    r = await waitFor('the focused search box', async () => { const b = await read(); return b.focus.length ? b : null; }, 1000, 5).catch(() => r);
    toShown.push(r.shown[0] - t0);
    if (r.focus.length) toFocus.push(r.focus[0] - t0);
    if (typeof r.ms === 'number') pageShow.push(r.ms);
  }
  // the keys and focus above were the page's first use: the dictionary comes in
  const dictMs = (await markAt(s, 'tivra-dict')) - (await markAt(s, 'tivra-usable'));

  const pids = tree(host.pid);
  const hostRss = rssKiB(host.pid);
  const totalRss = pids.reduce((n, p) => n + rssKiB(p), 0);
  // after the memory, which the fetched copies would swell
  const served = await fetchTimes(s, ['/data/labels.json', '/dict.json']);
  const fmt = (xs) => (xs.length ? `median ${median(xs).toFixed(1)} ms, p90 ${pct(xs, 0.9).toFixed(1)} ms (${xs.length} shows)` : 'n/a (the page did not focus a search box #q on show)');
  console.log(`host_bench: ${starts} cold and ${starts} warm starts, ${rounds} hot-key shows under Xvfb`);
  console.log(`  start -> usable search box, cold (fresh profile): median ${median(cold).toFixed(0)} ms (${list(cold)})`);
  console.log(`  start -> usable search box, warm (same profile):  median ${median(warm).toFixed(0)} ms (${list(warm)})`);
  const pageShare = (all, nav) => all.map((ms, i) => ms - nav[i]);
  console.log(`    of them start -> navigation (the host and its web process): cold median ${median(coldNav).toFixed(0)} ms (${list(coldNav)}), warm median ${median(warmNav).toFixed(0)} ms (${list(warmNav)})`);
  console.log(`    and navigation -> usable box (the page, its files served by the host): cold median ${median(pageShare(cold, coldNav)).toFixed(0)} ms, warm median ${median(pageShare(warm, warmNav)).toFixed(0)} ms`);
  for (const [p, r] of Object.entries(served))
    console.log(`  serving ${p} (${(r.bytes / 1048576).toFixed(1)} MiB) to the running page: ${r.ms.toFixed(0)} ms, first answer after ${r.head.toFixed(0)} ms`);
  console.log(`  hot key -> focused search box (lastShowMs): ${fmt(toFocus)}`);
  console.log(`  hot key -> shown event in the page:         ${fmt(toShown)}`);
  console.log(`  page's own __tivraShowMs:                   ${pageShow.length ? `median ${median(pageShow)} ms` : 'n/a'}`);
  console.log(`  usable box -> dictionary installed (first use during the shows): ${dictMs.toFixed(0)} ms`);
  console.log(`  resident memory, page loaded with the dictionary: host ${(hostRss / 1024).toFixed(1)} MiB; host with its web view processes ${(totalRss / 1024).toFixed(1)} MiB (${pids.length} processes)`);
} finally {
  for (const s of sessions) await s.stop();
  display.stop();
}
