// Measures the page from inside, installed before any of its scripts (bench/page_bench.mjs): when
// the search box became usable, every main-thread task over 50 ms, and for every input event in the
// search box when the list changed and when the next frame was done. Results in window.__bench.
(() => {
  const b = (window.__bench = { long: [], inputs: [], usable: null, memories: [] });
  // The WebAssembly memories the page's modules export, for the heap size.
  const keep = (r) => {
    const inst = r && (r.instance || r);
    for (const v of Object.values((inst && inst.exports) || {})) if (v instanceof WebAssembly.Memory) b.memories.push(v);
    return r;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const f = WebAssembly[name];
    if (f) WebAssembly[name] = (...a) => f.apply(WebAssembly, a).then(keep);
  }
  b.heap = () => b.memories.reduce((n, m) => n + m.buffer.byteLength, 0);
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) b.long.push({ start: e.startTime, ms: e.duration });
  }).observe({ type: 'longtask', buffered: true });

  // Calls fn(time) once the frame that follows has been drawn: a message posted from the
  // animation-frame callback arrives after the frame's style, layout and paint.
  const afterFrame = (fn) => requestAnimationFrame((begin) => {
    const atRaf = performance.now();
    const c = new MessageChannel();
    c.port1.onmessage = () => fn({ begin, atRaf, done: performance.now() });
    c.port2.postMessage(0);
  });

  let current = null;
  const watch = () => {
    const q = document.getElementById('q');
    const side = document.getElementById('side');
    if (!q || !side || q.disabled) return false;
    afterFrame((f) => { b.usable = f.done; });
    new MutationObserver(() => {
      if (current && current.list === null) current.list = performance.now();
    }).observe(side, { subtree: true, childList: true, characterData: true, attributes: true });
    // capture on the window: before the page's own listeners; bubble on the window: after them
    window.addEventListener('input', (e) => {
      if (e.target !== q) return;
      const s = { value: q.value, composing: !!e.isComposing, ts: e.timeStamp, at: performance.now(), list: null };
      current = s;
      b.inputs.push(s);
      afterFrame((f) => Object.assign(s, { begin: f.begin, atRaf: f.atRaf, frame: f.done }));
    }, true);
    window.addEventListener('input', (e) => {
      if (e.target === q && current) current.handled = performance.now();
    });
    return true;
  };
  const start = () => {
    if (watch()) return;
    const mo = new MutationObserver(() => { if (watch()) mo.disconnect(); });
    mo.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
  };
  if (document.documentElement) start();
  else document.addEventListener('readystatechange', start, { once: true });
})();
