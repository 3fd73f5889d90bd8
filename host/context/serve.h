// Serving the embedded files to the web view: request path to file with the fallbacks,
// decompression and the content type.
#pragma once
#include <string>
#include <string_view>

#include "context/embedded.h"
#include "platform/platform.h"

namespace tivra::host {

// The file a request path reaches: the path, path + ".html", path + "/index.html", then
// "/index.html"; a missing file under "/data/" reaches nothing. The query and fragment play no part.
const EmbeddedEntry* resolve_request(const PerfectHashMap& files, std::string_view request_path);
// Content type by the file's extension.
std::string content_type_for(std::string_view key);
// Files of more plain bytes than this are served through a reader, decompressed as they are read.
inline constexpr size_t kStreamedFileBytes = 256 * 1024;
// The answer to a request: 200 with the plain bytes (a large file with a reader of them), 404
// when nothing is reached, 500 when a file served whole does not decompress (a large file's
// reader fails its read instead).
ServedFile serve_embedded(const EmbeddedFiles& files, std::string_view request_path);
// Decompresses one brotli stream of known plain size; false on a damaged stream.
bool brotli_decompress(std::string_view stream, size_t plain_size, std::string& out);

}  // namespace tivra::host
