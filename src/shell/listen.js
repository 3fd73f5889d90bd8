// The page's delegated listeners: every key, click, input, change, toggle and copy becomes one
// event for the core, carrying the target's data-* chain; the frame says whether to suppress the default.

// The target and its ancestors up to the application root, nearest first.
export function pathOf(target, root) {
  const path = [];
  for (let el = target; el && el.nodeType === 1; el = el.parentElement) {
    path.push(nodeOf(el));
    if (el === root) break;
  }
  return path;
}

export function nodeOf(el) {
  return {
    tag: el.tagName.toLowerCase(),
    id: el.id || '',
    cls: typeof el.className === 'string' ? el.className : '',
    data: { ...el.dataset },
    editable: !!el.isContentEditable,
  };
}

export function listen(runner, doc = document, win = window) {
  const root = doc.getElementById('app');
  const send = (e, event) => {
    const frame = runner.send({ ...event, path: pathOf(e.target, root) });
    if (frame && frame.prevent) e.preventDefault();
    return frame;
  };

  doc.addEventListener('keydown', (e) => {
    send(e, {
      type: 'key', key: e.key, code: e.code, keyCode: e.keyCode, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey,
      meta: e.metaKey, composing: e.isComposing,
    });
  }, true);
  root.addEventListener('click', (e) => send(e, { type: 'click' }));
  root.addEventListener('input', (e) => send(e, { type: 'input', value: String(e.target.value ?? ''), composing: !!e.isComposing }));
  root.addEventListener('change', (e) => send(e, { type: 'change', value: String(e.target.value ?? ''), checked: !!e.target.checked }));
  root.addEventListener('toggle', (e) => send(e, { type: 'toggle', open: !!e.target.open }), true);
  // Fields marked by the core: report leaving them, select their text on entry; marked buttons
  // leave the focus where it is when pressed with the mouse.
  root.addEventListener('focusout', (e) => {
    if (!e.target.dataset || !('reportBlur' in e.target.dataset)) return;
    runner.send({ type: 'blur', path: pathOf(e.target, root), to: e.relatedTarget ? nodeOf(e.relatedTarget) : null });
  });
  root.addEventListener('focusin', (e) => {
    if (e.target.dataset && 'selectFocus' in e.target.dataset && typeof e.target.select === 'function') e.target.select();
  });
  root.addEventListener('mousedown', (e) => {
    if (e.target.closest && e.target.closest('[data-keep-focus]')) e.preventDefault();
  });
  doc.addEventListener('copy', (e) => {
    if (!e.clipboardData) return;
    const sel = String(win.getSelection ? win.getSelection() : '');
    const frame = runner.send({ type: 'copy', selection: sel });
    const text = runner.takeClipboardText();
    if (frame && frame.prevent && text !== null) {
      e.clipboardData.setData('text/plain', text);
      e.preventDefault();
    }
  });
  // Scrolling reaches the core at most once per animation frame.
  const perFrame = (event) => {
    let pending = 0;
    return () => {
      if (pending) win.cancelAnimationFrame(pending);
      pending = win.requestAnimationFrame(() => {
        pending = 0;
        runner.send(event);
      });
    };
  };
  doc.addEventListener('scroll', perFrame({ type: 'scroll' }), { capture: true, passive: true });
  // The on-screen keyboard comes and goes with the visual viewport.
  if (win.visualViewport) {
    const viewport = perFrame({ type: 'viewport' });
    win.visualViewport.addEventListener('resize', viewport);
    win.visualViewport.addEventListener('scroll', viewport);
  }
  win.addEventListener('focus', () => runner.send({ type: 'focus', what: 'window' }));
  // A new window size, once per frame: the core may switch between the one-screen and wide layouts.
  let resizing = false;
  win.addEventListener('resize', () => {
    if (resizing) return;
    resizing = true;
    const next = win.requestAnimationFrame ? (f) => win.requestAnimationFrame(f) : (f) => win.setTimeout(f, 16);
    next(() => {
      resizing = false;
      runner.send({ type: 'resize' });
    });
  });
  win.addEventListener('popstate', (e) => runner.send({ type: 'pop', state: e.state ?? null }));
  // A press on the brand, and while the core follows it, the mouse's moves and release.
  const brand = (what, e) => {
    const frame = runner.send({ type: 'brand', what, x: e.screenX, y: e.screenY, button: e.button, buttons: e.buttons });
    if (frame && frame.prevent) e.preventDefault();
  };
  root.addEventListener('mousedown', (e) => {
    if (e.target.closest && e.target.closest('.brand')) brand('down', e);
  });
  doc.addEventListener('mousemove', (e) => runner.tracking?.() && brand('move', e));
  doc.addEventListener('mouseup', (e) => runner.tracking?.() && brand('up', e));
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'visible') runner.send({ type: 'focus', what: 'visible' });
    else runner.send({ type: 'hidden' });
  });
}
