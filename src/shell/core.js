// The WebAssembly core as the shell uses it: JSON calls, and file bytes handed over into its memory.
import createTivra from './tivra.js';

export function wrapCore(m) {
  const callRaw = m.cwrap('tivra_call', 'number', ['string', 'string']);
  const core = {
    module: m,
    // Calls a core entry by name with a JSON-able argument; answers the parsed JSON answer.
    call(verb, arg = {}) {
      return JSON.parse(m.UTF8ToString(callRaw(verb, JSON.stringify(arg))));
    },
    dispatch(event) {
      return core.call('dispatch', event);
    },
    // Hands over the bytes of file `key`; the core keeps them until a call takes them.
    put(key, bytes) {
      const at = m.ccall('tivra_file_buffer', 'number', ['string', 'number'], [key, bytes.length]);
      m.HEAPU8.set(bytes, at);
    },
    putText(key, text) {
      core.put(key, new TextEncoder().encode(text));
    },
  };
  return core;
}

// Instantiates the module; `options` go to the module factory (under node: {wasmBinary}).
export async function loadCore(options = {}) {
  return wrapCore(await createTivra(options));
}
