// The embedded web files: a perfect-hash map from a file's absolute path to its brotli stream,
// the SHA-256 hashes of the script modules, and the (empty) per-page hash map.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tivra::host {

struct EmbeddedEntry {
  const char* key;      // "/index.html"
  uint32_t offset;      // of the brotli stream in the map's blob
  uint32_t size;        // compressed bytes
  uint32_t plain_size;  // bytes after decompression
};

struct Displacement {
  uint32_t d1, d2;
};

// CHD perfect hash: a key hashes to a bucket (one displacement pair) and two values that
// with the pair give one entry index; the stored key confirms the match.
struct PerfectHashMap {
  uint64_t hash_key = 0;
  const Displacement* disps = nullptr;
  size_t disp_count = 0;
  const EmbeddedEntry* entries = nullptr;
  size_t entry_count = 0;
  const uint8_t* blob = nullptr;

  const EmbeddedEntry* find(std::string_view key) const;  // exact key; no allocation
  std::string_view bytes(const EmbeddedEntry& e) const {
    return {reinterpret_cast<const char*>(blob) + e.offset, e.size};
  }
};

struct ScriptHash {
  uint8_t kind;      // 0: script
  const char* text;  // 'sha256-<base64>' with the single quotes
};

struct EmbeddedFiles {
  PerfectHashMap files;
  const ScriptHash* hashes = nullptr;
  size_t hash_count = 0;
  PerfectHashMap pages;
};

// The three hash values of a key under the map's hash key.
struct KeyHashes {
  uint32_t g, f1, f2;
};
KeyHashes key_hashes(std::string_view key, uint64_t hash_key);
// The entry index of a key with hashes h and displacement pair d in a map of n entries.
inline uint32_t chd_index(const KeyHashes& h, const Displacement& d, uint32_t n) {
  return uint32_t((uint64_t(d.d2) + uint64_t(h.f1) * d.d1 + h.f2) % n);
}

// The program's own embedded files (the generated table).
const EmbeddedFiles& program_embedded_files();

}  // namespace tivra::host
