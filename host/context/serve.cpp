// Serving the embedded files.
#include "context/serve.h"

#include <brotli/decode.h>

#include "context/brotli_reader.h"

namespace tivra::host {

// Answers a request path from the embedded files. resolve_request cuts and decodes the path and
// tries the fallbacks in turn; serve_embedded then either decompresses the entry into the body or,
// for a large one, attaches a reader. Damage in a small file shows at once as a 500, while a large
// file's answer is already made before its stream is read.
static std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    // "%41" becomes 4 * 16 + 1 = 65, 'A'. A cut or malformed escape such as "%4" or "%zz" is
    // copied unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

const EmbeddedEntry* resolve_request(const PerfectHashMap& files, std::string_view request_path) {
  // Cutting comes before decoding, so an escaped "%3F" stays part of the file name instead of
  // starting a query.
  std::string_view p = request_path.substr(0, request_path.find_first_of("?#"));
  std::string path = percent_decode(p);
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  if (auto e = files.find(path)) return e;
  if (auto e = files.find(path + ".html")) return e;
  // "/docs" and "/docs/" both lead to "/docs/index.html", and "/" leads to "/index.html" without a
  // double slash.
  std::string dir = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  if (auto e = files.find(dir + "/index.html")) return e;
  // a data file that is missing must say so, so that the page can name it
  if (path.rfind("/data/", 0) == 0) return nullptr;
  return files.find("/index.html");
}

std::string content_type_for(std::string_view key) {
  // The last dot counts, so "/app.js.map" is typed as "map". Comparison is case-sensitive: "PNG"
  // falls through to the octet-stream default.
  auto dot = key.find_last_of('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
  if (ext == "html" || ext == "htm") return "text/html";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "json" || ext == "map") return "application/json";
  if (ext == "wasm") return "application/wasm";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "txt") return "text/plain";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "ico") return "image/x-icon";
  if (ext == "webmanifest") return "application/manifest+json";
  return "application/octet-stream";
}

bool brotli_decompress(std::string_view stream, size_t plain_size, std::string& out) {
  out.resize(plain_size);
  // Goes in as the room in out and comes back as the bytes written; a stream that yields fewer
  // bytes than promised counts as damaged too.
  size_t decoded = plain_size;
  auto r = BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()), &decoded,
                                   reinterpret_cast<uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != plain_size) {
    out.clear();
    return false;
  }
  return true;
}

ServedFile serve_embedded(const EmbeddedFiles& files, std::string_view request_path) {
  ServedFile f;
  const EmbeddedEntry* e = resolve_request(files.files, request_path);
  if (!e) {
    f.status = 404;
    f.content_type = "text/plain";
    f.body = "not found";
    f.size = f.body.size();
    return f;
  }
  f.content_type = content_type_for(e->key);
  f.size = e->plain_size;
  // A file of exactly 262144 bytes is still decompressed whole.
  if (e->plain_size > kStreamedFileBytes) {
    f.reader = std::make_shared<BrotliReader>(files.files.bytes(*e), e->plain_size);
    return f;
  }
  if (!brotli_decompress(files.files.bytes(*e), e->plain_size, f.body)) {
    f.status = 500;
    // Type and size were already set for the file itself, so both must be replaced to describe the
    // error text.
    f.content_type = "text/plain";
    f.body = "damaged file";
    f.size = f.body.size();
    return f;
  }
  return f;
}

}  // namespace tivra::host
