// The core's code made ready off the page's thread. The browser compiles each of the module's
// functions on its first call, on the thread that calls it, and keeps the code with the module for
// every thread that holds it. The page head's worker, once it has handed the compiled module to the
// page, runs the page's own start-up in an instance of its own on a small data set (warm/ beside the
// page: the repository's sample set): "load", "start" and the work the start leaves for between
// events (the search index, the rehearsal of a first keystroke, the typo index, the DUR and label
// files). The page then finds those functions compiled when it gets there itself. Nothing of this
// instance reaches the page: its answers are dropped, and a failure only ends it. It stops there:
// more, run while the page starts, slows the page's own start more than it saves.
import { loadCore } from './core.js';

// A page as the worker plays it: a wide window, no frame, no host.
const ENV = {
  desktop: false, coarse: false, width: 1280, file: false, pills: null, frame: false, popup: null,
  standalone: false, manifest: false, ios: false, installable: false, keyboard: 0,
};
const FACTS = { protocol: 'http:', inlineData: false, inlineGz: false, coreUrl: null, coreSize: null, dictMeta: null, labelsMeta: null, hash: '' };
const PAGE = { hash: '', search: '', protocol: 'http:', build: '', webdriver: false };

// Runs the start-up on the set under `root` (an address ending in "/"); answers whether it loaded.
export async function warm(compiled, root) {
  const core = await loadCore({}, Promise.resolve(compiled));
  const plan = core.call('plan', FACTS);
  const files = (plan.steps || []).flat();
  await Promise.all(files.map((f) => core.fetchFile(f.key, new URL(f.path, root).href).catch(() => core.drop(f.key))));
  if (core.call('load', { source: 'files' }).error !== undefined) return false;
  core.call('server', { url: '', anonKey: '' });
  const send = (event) => core.dispatch({ ...event, env: ENV, focus: null, focusIn: [], scrollY: 0 });
  let frame = send({ type: 'start', nav: null, page: PAGE });
  for (let i = 0; frame && frame.work && i < 10000; i++) frame = send({ type: 'work', ms: 50 });
  return true;
}
