// What only the browser can do for the AI dialog: fit the free box (its placeholder by measuring, its
// height to the text) and publish the foot's height, land the conversation's scroll, keep Tab inside
// the dialog, and find a quoted line on its screen by the words the core gives.

const MAX_BOX = 168;

// The long placeholder when it fits the box's inner width (less 2 pixels), else the short one.
export function fitFreePlaceholder(root, long, short, doc = document, win = window) {
  const box = root.querySelector('textarea[data-ai-in]');
  if (!box || (box.placeholder !== long && box.placeholder !== short)) return;
  const cs = win.getComputedStyle(box);
  const ctx = doc.createElement('canvas').getContext('2d');
  if (!ctx) return;
  ctx.font = `${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
  const inner = box.clientWidth - parseFloat(cs.paddingLeft || '0') - parseFloat(cs.paddingRight || '0');
  box.placeholder = ctx.measureText(long).width <= inner - 2 ? long : short;
}

function fitBox(root, win) {
  const box = root.querySelector('textarea[data-ai-in]');
  if (!box) return;
  const cs = win.getComputedStyle(box);
  const border = parseFloat(cs.borderTopWidth || '0') + parseFloat(cs.borderBottomWidth || '0');
  box.style.height = 'auto';
  box.style.height = `${Math.min(box.scrollHeight + border, MAX_BOX)}px`;
  box.style.overflowY = box.scrollHeight + border > MAX_BOX ? 'auto' : 'hidden';
}

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), textarea:not([disabled]), [tabindex="0"]';

// Scores every readable block of the article by the words it holds; the best (at least 2 words,
// the shorter text on a tie) is opened, scrolled to the middle and flashed.
export function findLine(article, words) {
  const blocks = article.querySelectorAll('li, p, td, dd, dt, summary, .ans, tr, h3, h4');
  let best = null;
  let bestScore = 0;
  let bestLen = Infinity;
  for (const el of blocks) {
    if (el.closest('[data-ai-box]')) continue;
    const text = el.textContent || '';
    let score = 0;
    for (const w of words) if (text.includes(w)) score++;
    if (score < 2) continue;
    if (score > bestScore || (score === bestScore && text.length < bestLen)) {
      best = el;
      bestScore = score;
      bestLen = text.length;
    }
  }
  return best;
}

export function runChatEffect(e, doc, win) {
  const root = doc.getElementById('aichat');
  switch (e.kind) {
    case 'chatFit': {
      if (e.clear) {
        doc.documentElement.style.removeProperty('--aic-foot-h');
        return true;
      }
      if (!root) return true;
      if (e.long) fitFreePlaceholder(root, e.long, e.short, doc, win);
      fitBox(root, win);
      const foot = root.querySelector('.aic-foot');
      if (foot) doc.documentElement.style.setProperty('--aic-foot-h', `${Math.ceil(foot.getBoundingClientRect().height)}px`);
      return true;
    }
    case 'chatLand': {
      const body = root && root.querySelector('[data-ai-scroll]');
      if (!body || e.mode === 'keep') return true;
      body.scrollTop = body.scrollHeight;
      if (e.mode === 'answer') {
        const last = body.querySelector('.ai-turn:last-child');
        if (last && last.offsetHeight > body.clientHeight) {
          const pad = parseFloat(win.getComputedStyle(body).paddingTop || '0');
          body.scrollTop = last.offsetTop - body.offsetTop - pad;
        }
      }
      return true;
    }
    case 'cycleFocus': {
      const scope = doc.querySelector(e.sel);
      if (!scope) return true;
      const all = [...scope.querySelectorAll(FOCUSABLE)].filter((el) => el.getClientRects().length);
      if (!all.length) return true;
      const at = all.indexOf(doc.activeElement);
      const next = e.back ? (at <= 0 ? all.length - 1 : at - 1) : (at < 0 || at === all.length - 1 ? 0 : at + 1);
      all[next].focus();
      return true;
    }
    case 'findLine': {
      const go = () => {
        const article = doc.querySelector(e.sel);
        if (!article) return;
        const el = findLine(article, e.words || []) || article;
        for (let p = el; p && p !== doc.body; p = p.parentElement) if (p.tagName === 'DETAILS' && !p.open) p.open = true;
        el.scrollIntoView({ block: 'center', behavior: 'smooth' });
        el.classList.add('flash');
        win.setTimeout(() => el.classList.remove('flash'), e.ms || 1600);
      };
      if (e.later) win.requestAnimationFrame(go);
      else go();
      return true;
    }
    default:
      return false;
  }
}
