// The core's code made ready off the page's thread. The browser compiles each of the module's
// functions on its first call, on the thread that calls it, and keeps the code with the module,
// for every thread that holds it. The page head's worker, once it has handed the compiled module
// to the page, runs the page's own start-up calls and a few keystrokes on a small data set of its
// own (warm/ beside the page, the repository's sample set) in an instance of its own, while the
// page still downloads its data: the page then finds most of its first calls compiled. Nothing
// of this instance reaches the page; its answers are dropped, and any failure only ends it.
import { loadCore } from './core.js';

// A page as the worker plays it: a wide window, no frame, no host.
const ENV = {
  desktop: false, coarse: false, width: 1280, file: false, pills: null, frame: false, popup: null,
  standalone: false, manifest: false, ios: false, installable: false, keyboard: 0,
};
const BOX = [{ tag: 'input', id: 'q', cls: '', data: {} }];
// What a doctor types first: a Korean name as the input method composes it, a name in Latin
// letters, a weight and an age with a name, a symptom.
const TYPED = ['ㅇ', '아', '아ㅁ', '아모', '아목', '아목ㅅ', '아목시', 'a', 'am', 'amox', '20kg 아목시', '5세 해열', '두드러기', ''];

// Answers what it did: {loaded, dict} (the data set was loaded; the dictionary was taken in).
export async function warm(compiled, root) {
  const core = await loadCore({}, Promise.resolve(compiled));
  const plan = core.call('plan', { protocol: 'http:', inlineData: false, inlineGz: false, coreUrl: null, coreSize: null, dictMeta: null, labelsMeta: null, hash: '' });
  const at = (path) => new URL(path, root).href;
  const files = (plan.steps || []).flat();
  await Promise.all(files.map((f) => core.fetchFile(f.key, at(f.path)).catch(() => core.drop(f.key))));
  if (core.call('load', { source: 'files' }).error !== undefined) return { loaded: false, dict: false };
  core.call('server', { url: '', anonKey: '' });
  const send = (event) => core.dispatch({ ...event, env: ENV, focus: null, focusIn: [], scrollY: 0 });
  const work = (frame) => {
    for (let i = 0; frame && frame.work && i < 1000; i++) frame = send({ type: 'work', ms: 50 });
  };
  const type = () => {
    for (const value of TYPED) send({ type: 'input', value, composing: /[ㄱ-ㅎ]$/.test(value), path: BOX });
  };
  work(send({ type: 'start', nav: null, page: { hash: '', search: '', protocol: 'http:', build: '', webdriver: false } }));
  send({ type: 'click', path: BOX });
  type();
  work(send({ type: 'work', ms: 50 }));
  type();
  const got = await Promise.all([
    core.fetchFile('dict', at(plan.dictUrl || './dict.json')).then(() => true, () => false),
    core.fetchFile('oldNames', at(plan.oldNamesUrl || './brands_extra.json')).catch(() => core.drop('oldNames')),
  ]);
  if (got[0]) work(core.call('takeDict').frame);
  type();
  return { loaded: true, dict: got[0] };
}
