// Benchmark of the desktop host under Xvfb: the time from the hot key to the focused search box
// (lastShowMs; also the page's own __tivraShowMs from the shown event) and the resident memory of
// the host and of its web view's processes with the page loaded.
// Run: node bench/host_bench.mjs [rounds]   (needs build/tivra-host and build/web)
import { readdirSync, readFileSync } from 'node:fs';

import { session, startDisplay, waitFor } from '../tests/e2e/host_lib.mjs';

const rounds = Number(process.argv[2] ?? 30);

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

const display = await startDisplay();
const s = session(display.display);
try {
  const host = s.start();
  const win = await s.window();
  await s.pageReady();
  // let the page finish its start (data, search index) before measuring
  const hasSearch = await s.evaluate(`
    const end = Date.now() + 8000;
    while (!document.querySelector('#q') && Date.now() < end) await new Promise(r => setTimeout(r, 50));
    return !!document.querySelector('#q');`);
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
    // the page puts the focus in its search box on the shown event (when its controller does so)
    if (hasSearch) r = await waitFor('the focused search box', async () => { const b = await read(); return b.focus.length ? b : null; }, 1000, 5).catch(() => r);
    toShown.push(r.shown[0] - t0);
    if (r.focus.length) toFocus.push(r.focus[0] - t0);
    if (typeof r.ms === 'number') pageShow.push(r.ms);
  }

  const pids = tree(host.pid);
  const hostRss = rssKiB(host.pid);
  const totalRss = pids.reduce((n, p) => n + rssKiB(p), 0);
  const fmt = (xs) => (xs.length ? `median ${median(xs).toFixed(1)} ms, p90 ${pct(xs, 0.9).toFixed(1)} ms (${xs.length} shows)` : 'n/a (the page did not focus a search box #q on show)');
  console.log(`host_bench: ${rounds} hot-key shows under Xvfb`);
  console.log(`  hot key -> focused search box (lastShowMs): ${fmt(toFocus)}`);
  console.log(`  hot key -> shown event in the page:         ${fmt(toShown)}`);
  console.log(`  page's own __tivraShowMs:                   ${pageShow.length ? `median ${median(pageShow)} ms` : 'n/a'}`);
  console.log(`  resident memory, page loaded: host ${(hostRss / 1024).toFixed(1)} MiB; host with its web view processes ${(totalRss / 1024).toFixed(1)} MiB (${pids.length} processes)`);
} finally {
  await s.stop();
  display.stop();
}
