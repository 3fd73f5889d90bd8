// Carries out the core's frames: region contents, then effects (shapes in src/app/protocol.h).

export function createRunner(core, doc = document, win = window) {
  const timers = new Map();

  function apply(frame) {
    if (!frame || typeof frame !== 'object') return;
    for (const r of frame.regions || []) {
      const el = doc.getElementById(r.id);
      if (el) el.innerHTML = r.html;
    }
    for (const e of frame.effects || []) run(e);
  }

  function send(event) {
    apply(core.dispatch(event));
  }

  function run(e) {
    switch (e.kind) {
      case 'setTimer': {
        win.clearTimeout(timers.get(e.name));
        timers.set(e.name, win.setTimeout(() => {
          timers.delete(e.name);
          send({ type: 'timer', name: e.name });
        }, e.ms));
        break;
      }
      case 'clearTimer':
        win.clearTimeout(timers.get(e.name));
        timers.delete(e.name);
        break;
      case 'focus': {
        const el = doc.getElementById(e.id);
        if (el) {
          el.focus();
          if (e.select && typeof el.select === 'function') el.select();
        }
        break;
      }
      default:
        break;
    }
  }

  return { apply, send };
}
