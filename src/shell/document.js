// What only the browser can do in an open document: open the folds around a place and scroll it under
// the sticky index, report where sections stand, mark index buttons, fit tables to their width and
// measure the sticky offset. The core decides; these carry out and measure.

// One line per brand row: every name shown, then names (never the shown product's) hidden from the
// end with their separators while the row is wider than its box; the "more" button counts them.
export function fitBrandRow(row) {
  const items = [...row.children];
  const more = row.querySelector('.br-more');
  const base = Number(row.dataset.more) || 0;
  for (const el of items) el.hidden = false;
  const label = (n) => { if (more) more.textContent = n ? `외 ${n}` : '전체'; };
  label(base);
  const names = items.filter((el) => el.tagName === 'BUTTON' && el !== more);
  let n = 0;
  for (let i = names.length - 1; i >= 0 && row.scrollWidth > row.clientWidth + 1; i--) {
    names[i].hidden = true;
    const sep = names[i].previousElementSibling;
    if (sep && sep.classList.contains('br-sep')) sep.hidden = true;
    label(base + ++n);
  }
  return n > 0;
}

// Opens every closed fold around el, and el itself when it is one.
export function openAround(el) {
  for (let p = el; p && p.tagName !== 'BODY'; p = p.parentElement) if (p.tagName === 'DETAILS' && !p.open) p.open = true;
}

// The nearest ancestor that scrolls vertically and can scroll, else the window.
export function scrollerOf(el, win) {
  for (let p = el.parentElement; p && p.tagName !== 'BODY' && p.tagName !== 'HTML'; p = p.parentElement) {
    const y = win.getComputedStyle(p).overflowY;
    if ((y === 'auto' || y === 'scroll') && p.scrollHeight > p.clientHeight) return p;
  }
  return win;
}

// Scrolls el to just under the bottom of the element `under` (else the top of the view), in at
// most two passes: the second corrects for the index sticking after the first.
export function scrollUnder(el, under, gap, win) {
  const scroller = scrollerOf(el, win);
  for (let pass = 0; pass < 2; pass++) {
    const top = scroller === win ? 0 : scroller.getBoundingClientRect().top;
    const edge = under ? under.getBoundingClientRect().bottom : top;
    const d = el.getBoundingClientRect().top - edge - gap;
    if (Math.abs(d) < 1) break;
    if (scroller === win) win.scrollBy(0, d);
    else scroller.scrollTop += d;
  }
}

export function runDocumentEffect(e, doc, win, send) {
  switch (e.kind) {
    case 'gotoSection': {
      const el = doc.querySelector(e.sel);
      if (!el) return true;
      openAround(el);
      if (e.openFirst) {
        const first = el.querySelector('details:not([open])');
        if (first) first.open = true;
      }
      scrollUnder(el, e.under ? doc.querySelector(e.under) : null, e.gap ?? 2, win);
      return true;
    }
    case 'reveal': {
      const el = doc.querySelector(e.sel);
      if (!el) return true;
      openAround(el.parentElement);
      el.scrollIntoView({ block: e.block || 'nearest', behavior: e.smooth ? 'smooth' : 'auto' });
      return true;
    }
    case 'mark':
      for (const el of doc.querySelectorAll(e.sel))
        el.classList.toggle(e.cls, (e.keys || []).some((k) => el.dataset[k] === e.value));
      return true;
    case 'fit':
      for (const el of doc.querySelectorAll(e.sel)) {
        if (e.always) {
          el.classList.add(e.cls);
          continue;
        }
        if (!el.getClientRects().length) continue; // hidden: left until it is shown
        el.classList.remove(e.cls);
        const wrap = el.parentElement;
        el.classList.toggle(e.cls, !!wrap && wrap.scrollWidth > wrap.clientWidth + 1);
      }
      return true;
    case 'fitBrands': {
      let hidden = false;
      for (const row of doc.querySelectorAll(e.sel)) hidden = fitBrandRow(row) || hidden;
      send({ type: 'measured', what: 'brands', overflow: hidden });
      return true;
    }
    case 'stickyTop': {
      const target = doc.querySelector(e.sel);
      if (!target) return true;
      let px = 0;
      for (const s of e.from || []) {
        const el = doc.querySelector(s);
        if (el && win.getComputedStyle(el).position === 'sticky') {
          px = el.getBoundingClientRect().height;
          break;
        }
      }
      target.style.setProperty(e.prop, `${px}px`);
      return true;
    }
    case 'positions': {
      const edgeEl = e.edge ? doc.querySelector(e.edge) : null;
      const items = [...doc.querySelectorAll(e.sel)].map((el) => ({ id: el.id, top: el.getBoundingClientRect().top }));
      send({ type: 'positions', what: e.what, items, edge: edgeEl ? edgeEl.getBoundingClientRect().bottom : null });
      return true;
    }
    default:
      return false;
  }
}
