// The host's injected bridge object, run in the top frame of every page of the host's windows
// before the page's own scripts: commands with JSON arguments, host events, the page's own window.
// The back end fills in the window's label and the per-process token that marks calls from here.
(() => {
  'use strict';
  if (window.top !== window || window.__TIVRA_HOST__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tivra;
  if (!handler) return;
  const token = '@@BRIDGE_TOKEN@@';
  const label = '@@WINDOW_LABEL@@';
  const post = handler.postMessage.bind(handler);

  // A command: answers its JSON result, or fails with the command's failure text.
  const invoke = (cmd, args) => {
    let text;
    try {
      text = JSON.stringify({ token, cmd: String(cmd), args: args === undefined || args === null ? {} : args });
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return Promise.resolve(post(text)).then(
      (reply) => (typeof reply === 'string' ? JSON.parse(reply) : reply),
      (err) => { throw (err && err.message !== undefined) ? String(err.message) : String(err); });
  };

  // Host events: the host calls the dispatcher below; handlers get {event, id, payload}.
  const listeners = new Map();
  let nextId = 1;
  const listen = (event, fn) => invoke('plugin:event|listen', { event: String(event) }).then(() => {
    const id = nextId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, fn);
    return () => { const m = listeners.get(event); if (m) m.delete(id); };
  });
  const dispatch = (event, payload) => {
    const m = listeners.get(event);
    if (!m) return;
    for (const [id, h] of [...m]) {
      try { h({ event, id, payload }); } catch (e) { console.error(e); }
    }
  };
  Object.defineProperty(window, '__TIVRA_HOST_EVENT__', { value: dispatch });

  // The page's own window.
  const op = (name, extra) => invoke('plugin:window|' + name, Object.assign({ label }, extra || {}));
  const current = Object.freeze({
    label,
    hide: () => op('hide'),
    show: () => op('show'),
    minimize: () => op('minimize'),
    setFocus: () => op('set_focus'),
    setAlwaysOnTop: (value) => op('set_always_on_top', { value }),
    isAlwaysOnTop: () => op('is_always_on_top'),
    startDragging: () => op('start_dragging'),
    isVisible: () => op('is_visible'),
    isFocused: () => op('is_focused'),
    isMinimized: () => op('is_minimized'),
    isMaximized: () => op('is_maximized'),
    scaleFactor: () => op('scale_factor'),
    innerSize: () => op('inner_size'),
    outerSize: () => op('outer_size'),
    outerPosition: () => op('outer_position'),
    title: () => op('title'),
  });

  const bridge = Object.freeze({ command: invoke, listen, window: current });
  Object.defineProperty(window, '__TIVRA_HOST__', { value: bridge, enumerable: true });
})();
