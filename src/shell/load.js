// Fetching the data files. Each loader answers the JSON text's bytes; the core parses them
// (a parse failure comes back from the core's "load" call, naming the file).

export const NO_GUNZIP = '이 브라우저는 내장 데이터를 풀 수 없습니다 — Chrome 또는 Edge 최신 버전으로 여세요';

// Base64 text of gzip-compressed JSON -> the JSON text's bytes.
export async function gunzipJson(b64) {
  if (typeof globalThis.DecompressionStream !== 'function') throw new Error(NO_GUNZIP);
  const bin = atob(b64);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The listener fetchInto's `onBytes` takes for `onProgress(fraction of size, at most 1)`; none when
// the size is unknown (0).
export function progressOf(size, onProgress) {
  return size > 0 ? (got) => onProgress(Math.min(1, got / size)) : null;
}

// The size of an answer's body as it will be read, when the answer says it (no content coding).
function bodySize(res) {
  if (res.headers.get('content-encoding')) return null;
  const n = Number(res.headers.get('content-length'));
  return res.headers.has('content-length') && Number.isSafeInteger(n) && n >= 0 ? n : null;
}

// Fetches `url` into a buffer that `alloc(size)` makes, answering write(part, offset) for it: when
// the answer says its size, each chunk is written as it arrives (no second copy of a large file in
// the page); otherwise the chunks are gathered and written at the end. With `pause`, it is awaited
// after about every sliceBytes read, so that a large file never holds the page for long; `onBytes`,
// when given, hears the number of bytes read so far after every chunk. Fails with
// "<url>: <status>" when the answer is not a success, and when the body differs from its announced size.
export async function fetchInto(url, alloc, { pause = null, sliceBytes = 1 << 20, fetchFn = globalThis.fetch, onBytes = null } = {}) {
  const res = await fetchFn(url);
  if (!res.ok) throw new Error(`${url}: ${res.status}`);
  const size = bodySize(res);
  if (!res.body || typeof res.body.getReader !== 'function') {
    const all = new Uint8Array(await res.arrayBuffer());
    alloc(all.length)(all, 0);
    onBytes?.(all.length);
    return all.length;
  }
  const reader = res.body.getReader();
  const write = size === null ? null : alloc(size);
  const chunks = [];
  let got = 0;
  let sinceBreak = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (!write) {
      chunks.push(value);
      got += value.length;
      onBytes?.(got);
      sinceBreak += value.length;
      if (pause && sinceBreak >= sliceBytes) {
        sinceBreak = 0;
        await pause();
      }
      continue;
    }
    if (got + value.length > size) throw new Error(`${url}: longer than announced`);
    // a large chunk is written a slice at a time too (memory touched for the first time is slow)
    for (let i = 0; i < value.length; i += sliceBytes) {
      const part = value.subarray(i, Math.min(value.length, i + sliceBytes));
      write(part, got);
      got += part.length;
      sinceBreak += part.length;
      if (pause && sinceBreak >= sliceBytes) {
        sinceBreak = 0;
        await pause();
      }
    }
    onBytes?.(got);
  }
  if (write) {
    if (got !== size) throw new Error(`${url}: shorter than announced`);
    return got;
  }
  await copyInSlices(chunks, alloc(got), pause ?? (async () => {}), sliceBytes);
  return got;
}

// The reader of a worker (workerFetch): fetches one address, answers its status and headers, then
// the body's chunks (handed over, not copied), then its end; a failure answers an error.
const READER_SOURCE = `onmessage = async (e) => {
  try {
    const res = await fetch(e.data);
    const headers = {};
    for (const k of ['content-length', 'content-encoding']) if (res.headers.has(k)) headers[k] = res.headers.get(k);
    postMessage({ status: res.status, headers });
    if (res.ok && res.body) {
      const reader = res.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        postMessage({ chunk: value }, [value.buffer]);
      }
    } else if (res.ok) {
      const all = new Uint8Array(await res.arrayBuffer());
      postMessage({ chunk: all }, [all.buffer]);
    }
    postMessage({ end: true });
  } catch (err) {
    postMessage({ error: String((err && err.message) || err) });
  }
};`;

// A fetch for large files whose body a worker reads: the browser's reading of a large body then
// never holds the page (what reaches the page is the chunks, handed over). Answers a Response as
// the page's own fetch does; where no worker starts, or it fails before the answer, the page's own
// fetch reads the file.
export function workerFetch(win = globalThis) {
  return (url) => {
    let worker;
    try {
      const src = win.URL.createObjectURL(new win.Blob([READER_SOURCE], { type: 'text/javascript' }));
      worker = new win.Worker(src);
      win.URL.revokeObjectURL(src);
    } catch {
      return win.fetch(url);
    }
    return new Promise((resolve) => {
      let body = null;
      const stop = () => worker.terminate();
      const failed = (why) => {
        stop();
        if (body) body.error(new Error(`${url}: ${why}`));
        else resolve(win.fetch(url));
      };
      worker.onerror = (e) => {
        if (e && typeof e.preventDefault === 'function') e.preventDefault();
        failed('read failed');
      };
      worker.onmessage = ({ data }) => {
        if (data.error !== undefined) failed(data.error);
        else if (data.chunk) body.enqueue(data.chunk);
        else if (data.end) {
          stop();
          body.close();
        } else if (!body) {
          const stream = new win.ReadableStream({ start: (c) => { body = c; } });
          resolve(new win.Response(data.status === 204 ? null : stream, { status: data.status, headers: data.headers }));
        }
      };
      worker.postMessage(new win.URL(url, win.location.href).href);
    });
  };
}

// Writes chunks one after another through write(part, offset), awaiting pause() after about every
// sliceBytes written.
export async function copyInSlices(chunks, write, pause, sliceBytes = 1 << 20) {
  let done = 0;
  let sinceBreak = 0;
  for (const c of chunks) {
    for (let i = 0; i < c.length; i += sliceBytes) {
      const part = c.subarray(i, Math.min(c.length, i + sliceBytes));
      write(part, done);
      done += part.length;
      sinceBreak += part.length;
      if (sinceBreak >= sliceBytes) {
        sinceBreak = 0;
        await pause();
      }
    }
  }
}
