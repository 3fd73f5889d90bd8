// Layers outside the application root (the sheet's row sheet and big view, the code band): the core
// puts HTML into them and takes them down; their clicks and sideways touches go back as events.
import { pathOf } from './listen.js';

export function createLayers(doc, send) {
  const layers = new Map();

  function make(id) {
    const el = doc.createElement('div');
    el.id = id;
    el.addEventListener('click', (e) => {
      const frame = send({ type: 'click', path: pathOf(e.target, el) });
      if (frame && frame.prevent) e.preventDefault();
    });
    let startX = null;
    el.addEventListener('touchstart', (e) => {
      startX = e.touches && e.touches.length ? e.touches[0].clientX : null;
    }, { passive: true });
    el.addEventListener('touchend', (e) => {
      if (startX === null || !e.changedTouches || !e.changedTouches.length) return;
      const dx = e.changedTouches[0].clientX - startX;
      startX = null;
      send({ type: 'swipe', dx, path: pathOf(e.target, el) });
    });
    doc.body.appendChild(el);
    return el;
  }

  // html null or absent takes the layer down.
  function put(id, html) {
    let el = layers.get(id);
    if (html === null || html === undefined) {
      if (el) el.remove();
      layers.delete(id);
      return;
    }
    if (!el) {
      el = make(id);
      layers.set(id, el);
    }
    el.innerHTML = html;
  }

  return { put };
}
