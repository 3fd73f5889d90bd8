// First use: runs queued work at the page's first user input, or once it has been idle
// 15 seconds, or at once when something is waiting for it.

const INPUTS = ['pointerdown', 'keydown', 'focusin', 'wheel', 'touchstart'];

// `urgent()` is asked once, when the first function is queued: true fires first use at once.
export function createFirstUse(win, urgent) {
  let fired = false;
  let armed = false;
  let queue = [];

  const run = (fn) => {
    try {
      const r = fn();
      if (r && typeof r.catch === 'function') r.catch(() => {});
    } catch {
      // one failing function does not stop the others
    }
  };
  const fire = () => {
    if (fired) return;
    fired = true;
    const fns = queue;
    queue = [];
    fns.forEach(run);
  };

  return function onFirstUse(fn) {
    if (fired) {
      run(fn);
      return;
    }
    queue.push(fn);
    if (armed) return;
    armed = true;
    for (const type of INPUTS) win.addEventListener(type, fire, { capture: true, passive: true, once: true });
    if (urgent()) {
      fire();
      return;
    }
    win.setTimeout(() => {
      if (typeof win.requestIdleCallback === 'function') win.requestIdleCallback(fire, { timeout: 5000 });
      else fire();
    }, 15000);
  };
}
