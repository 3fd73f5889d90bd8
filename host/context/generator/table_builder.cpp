// Building the embedded-file table.
#include "context/generator/table_builder.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include <brotli/encode.h>
#include <sodium.h>

namespace tivra::host {

// Turns a list of plain files into the tables that a perfect-hash lookup reads: compressed streams
// end to end in one blob, one entry per file, displacement pairs, and integrity texts for the
// scripts. build_table drives the rest: it sorts the files, looks for a hash key under which
// place_all gives each file a slot of its own, then compresses and lays out the streams by slot.
// Lookups must compute key_hashes and chd_index exactly as the builder does, or stored slots no
// longer match their keys.
bool is_script_module(const std::string& key) {
  auto ends = [&](const char* s) {
    std::string e(s);
    return key.size() >= e.size() && key.compare(key.size() - e.size(), e.size(), e) == 0;
  };
  return ends(".js") || ends(".mjs");
}

std::string script_hash_text(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The 32 digest bytes become 44 base64 characters; ENCODED_LEN also counts the closing NUL, so
  // b64 can be appended as a C string. The total is 8 + 44 + 1 = 53.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

std::string brotli_compress(const std::string& plain, int quality) {
  size_t cap = BrotliEncoderMaxCompressedSize(plain.size());
  if (cap == 0) cap = plain.size() + 1024;
  std::string out(cap, '\0');
  size_t size = cap;
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const uint8_t*>(plain.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  // size went in as the room in out and came back as the bytes written; the entry sizes and blob
  // offsets rely on this cut.
  out.resize(size);
  return out;
}

// CHD: buckets of about five keys, the largest first, each given the first displacement pair
// that sends all its keys to free slots.
static bool place_all(const std::vector<KeyHashes>& hashes, size_t bucket_count, std::vector<Displacement>& disps,
                      std::vector<int>& slot_of_key) {
  uint32_t n = uint32_t(hashes.size());
  std::vector<std::vector<uint32_t>> buckets(bucket_count);
  for (uint32_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
  std::vector<size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets need several free slots at once, which gets harder as the table fills. The
  // stable sort keeps equal buckets in index order, so the same input gives the same table.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });
  std::vector<int> taken(n, -1);
  disps.assign(bucket_count, Displacement{0, 0});
  slot_of_key.assign(n, -1);
  std::vector<uint32_t> slots;
  for (size_t b : order) {
    if (buckets[b].empty()) continue;
    bool placed = false;
    // Indexes are taken modulo n, so larger values would only repeat. d1 separates keys that d2
    // alone cannot: with n = 10, keys (f1, f2) of (3, 4) and (5, 14) collide for every d2 at d1 =
    // 0, but land on 7 and 9 at d1 = 1, d2 = 0.
    for (uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        Displacement d{d1, d2};
        slots.clear();
        bool ok = true;
        for (uint32_t k : buckets[b]) {
          uint32_t s = chd_index(hashes[k], d, n);
          // taken is written only once the whole bucket fits, so clashes within the bucket need
          // the search in slots.
          if (taken[s] >= 0 || std::find(slots.begin(), slots.end(), s) != slots.end()) {
            ok = false;
            break;
          }
          slots.push_back(s);
        }
        if (!ok) continue;
        for (size_t j = 0; j < slots.size(); ++j) {
          taken[slots[j]] = int(buckets[b][j]);
          slot_of_key[buckets[b][j]] = int(slots[j]);
        }
        disps[b] = d;
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

BuiltTable build_table(std::vector<SourceFile> files, int quality) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  BuiltTable t;
  size_t n = files.size();
  // Rounds up: 11 files give 3 buckets.
  size_t bucket_count = (n + 4) / 5;
  std::vector<int> slot_of_key;
  t.hash_key = kEmbedHashKey;
  if (n > 0) {
    // the fixed key almost always works; the next keys in order keep the build reproducible
    for (uint64_t attempt = 0;; ++attempt) {
      t.hash_key = kEmbedHashKey + attempt;
      std::vector<KeyHashes> hashes;
      for (const auto& f : files) hashes.push_back(key_hashes(f.key, t.hash_key));
      if (place_all(hashes, bucket_count, t.disps, slot_of_key)) break;
      // Two files with the same key hash alike under any hash key, so duplicates also end here,
      // after every attempt has failed.
      if (attempt > 1000) throw std::runtime_error("no perfect hash found");
    }
  }
  t.keys.assign(n, "");
  t.entries.assign(n, EmbeddedEntry{nullptr, 0, 0, 0});
  std::vector<std::string> streams(n);
  for (size_t i = 0; i < n; ++i) {
    size_t slot = size_t(slot_of_key[i]);
    t.keys[slot] = files[i].key;
    streams[slot] = brotli_compress(files[i].plain, quality);
    t.entries[slot].plain_size = uint32_t(files[i].plain.size());
    if (is_script_module(files[i].key)) t.hash_texts.push_back(script_hash_text(files[i].plain));
  }
  for (size_t s = 0; s < n; ++s) {
    t.entries[s].offset = uint32_t(t.blob.size());
    t.entries[s].size = uint32_t(streams[s].size());
    t.blob += streams[s];
  }
  // Pointers are taken only now that no string will be assigned or moved again. Moving the table
  // keeps the vectors' storage and so the pointers; a copy's would still point into the old table.
  for (size_t s = 0; s < n; ++s) t.entries[s].key = t.keys[s].c_str();
  for (const auto& h : t.hash_texts) t.hashes.push_back(ScriptHash{0, h.c_str()});
  return t;
}

EmbeddedFiles BuiltTable::view() const {
  EmbeddedFiles f;
  f.files.hash_key = hash_key;
  f.files.disps = disps.data();
  f.files.disp_count = disps.size();
  f.files.entries = entries.data();
  f.files.entry_count = entries.size();
  f.files.blob = reinterpret_cast<const uint8_t*>(blob.data());
  f.hashes = hashes.data();
  f.hash_count = hashes.size();
  f.pages.hash_key = hash_key;
  return f;
}

}  // namespace tivra::host
