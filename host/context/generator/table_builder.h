// Builds the embedded-file table from plain files: brotli streams, the CHD perfect hash from
// a fixed hash key, plain sizes and the SHA-256 hashes of the script modules.
#pragma once
#include <string>
#include <vector>

#include "context/embedded.h"

namespace tivra::host {

inline constexpr uint64_t kEmbedHashKey = 0x5469767261'0001ULL;

struct SourceFile {
  std::string key;    // "/index.html"
  std::string plain;  // the file's bytes
};

// The table and the storage it points into.
struct BuiltTable {
  uint64_t hash_key = 0;
  std::vector<Displacement> disps;
  std::vector<std::string> keys;       // by entry index
  std::vector<EmbeddedEntry> entries;  // keys point into `keys`
  std::string blob;
  std::vector<std::string> hash_texts;
  std::vector<ScriptHash> hashes;
  BuiltTable() = default;
  BuiltTable(const BuiltTable&) = delete;
  BuiltTable& operator=(const BuiltTable&) = delete;
  BuiltTable(BuiltTable&&) = default;
  BuiltTable& operator=(BuiltTable&&) = default;
  EmbeddedFiles view() const;  // valid while this table lives
};

// A script module: ".js" or ".mjs" (source maps and everything else have no hash).
bool is_script_module(const std::string& key);
// "'sha256-" + base64 of the SHA-256 of bytes + "'": 53 characters.
std::string script_hash_text(const std::string& bytes);
std::string brotli_compress(const std::string& plain, int quality = 11);
// Builds the table; files are taken in key order whatever order they come in.
BuiltTable build_table(std::vector<SourceFile> files, int quality = 11);

}  // namespace tivra::host
