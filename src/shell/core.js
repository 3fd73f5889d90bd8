// The WebAssembly core as the shell uses it: JSON calls, and file bytes handed over into its memory.
import createTivra from './tivra.js';
import { fetchInto } from './load.js';

export function wrapCore(m) {
  const callRaw = m.cwrap('tivra_call', 'number', ['string', 'number']);
  const answerLength = m.cwrap('tivra_call_length', 'number', []);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const core = {
    module: m,
    // Calls a core entry by name with a JSON-able argument; answers the parsed JSON answer. The
    // argument goes through the module's heap, not its small stack, however long the text typed.
    call(verb, arg = {}) {
      const bytes = encoder.encode(JSON.stringify(arg));
      const at = m._malloc(bytes.length + 1);
      if (!at) return { error: 'out of memory' };
      try {
        m.HEAPU8.set(bytes, at);
        m.HEAPU8[at + bytes.length] = 0;
        const answer = callRaw(verb, at);
        return JSON.parse(decoder.decode(m.HEAPU8.subarray(answer, answer + answerLength())));
      } finally {
        m._free(at);
      }
    },
    dispatch(event) {
      return core.call('dispatch', event);
    },
    // Hands over the bytes of file `key`; the core keeps them until a call takes them.
    put(key, bytes) {
      const at = m.ccall('tivra_file_buffer', 'number', ['string', 'number'], [key, bytes.length]);
      if (!at) throw new Error(`${key}: no room in the core's memory`);
      m.HEAPU8.set(bytes, at);
    },
    putText(key, text) {
      core.put(key, encoder.encode(text));
    },
    // Fetches file `key` from `url` straight into the core's memory (see fetchInto); `pause`, when
    // given, is awaited between slices so the page stays responsive while a large file comes in. The
    // buffer keeps its place meanwhile: only another hand-over of the same key would move it.
    // `fetchFn`, when given, fetches instead of the page's own fetch (see workerFetch); `onBytes`
    // hears the bytes read so far after every chunk.
    async fetchFile(key, url, pause = null, fetchFn = globalThis.fetch, onBytes = null) {
      return fetchInto(url, (size) => {
        const at = m.ccall('tivra_file_buffer', 'number', ['string', 'number'], [key, size]);
        if (!at) throw new Error(`${key}: no room in the core's memory`);
        return (part, offset) => m.HEAPU8.set(part, at + offset);
      }, { pause, fetchFn, onBytes });
    },
    // Lets a handed-over file go: an empty text counts as no file.
    drop(key) {
      m.ccall('tivra_file_buffer', 'number', ['string', 'number'], [key, 0]);
    },
  };
  return core;
}

// Instantiates the module; `options` go to the module factory (under node: {wasmBinary}). `early`,
// the page head's compile of the module (a promise of the compiled module, or of null when it
// failed), is instantiated when it holds one; otherwise the module fetches and compiles itself.
export async function loadCore(options = {}, early = globalThis.__tivraWasm) {
  const compiled = early ? await early : null;
  if (!(compiled instanceof WebAssembly.Module)) return wrapCore(await createTivra(options));
  let failed;
  const failure = new Promise((_, reject) => { failed = reject; });
  const instantiateWasm = (imports, done) => {
    WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled), failed);
    return {};
  };
  return wrapCore(await Promise.race([createTivra({ ...options, instantiateWasm }), failure]));
}
