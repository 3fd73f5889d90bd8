// The WebAssembly core as the shell uses it: JSON calls, and file bytes handed over into its memory.
import createTivra from './tivra.js';
import { copyInSlices } from './load.js';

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
    // Hands over a file that came in chunks, a slice at a time with `pause()` awaited between
    // slices, so the page stays responsive while a large file goes in. The buffer keeps its place
    // meanwhile: only another hand-over of the same key would move it.
    async putChunks(key, chunks, pause) {
      const size = chunks.reduce((n, c) => n + c.length, 0);
      const at = m.ccall('tivra_file_buffer', 'number', ['string', 'number'], [key, size]);
      if (!at) throw new Error(`${key}: no room in the core's memory`);
      await copyInSlices(chunks, (part, offset) => m.HEAPU8.set(part, at + offset), pause);
    },
  };
  return core;
}

// Instantiates the module; `options` go to the module factory (under node: {wasmBinary}).
export async function loadCore(options = {}) {
  return wrapCore(await createTivra(options));
}
