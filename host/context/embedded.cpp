// Lookup in the embedded files' perfect-hash map.
#include "context/embedded.h"

#include <cstring>

namespace tivra::host {

// Finds an embedded file by key with a single probe. Two seeded hashes give three 32-bit values;
// one picks a displacement, which together with them gives the entry's index.
static uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

static uint64_t hash64(std::string_view key, uint64_t seed) {
  uint64_t h = 0xcbf29ce484222325ULL ^ mix(seed);
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return mix(h ^ key.size());
}

KeyHashes key_hashes(std::string_view key, uint64_t hash_key) {
  uint64_t a = hash64(key, hash_key);
  uint64_t b = hash64(key, hash_key ^ 0x9e3779b97f4a7c15ULL);
  return KeyHashes{uint32_t(a >> 32), uint32_t(a), uint32_t(b)};
}

const EmbeddedEntry* PerfectHashMap::find(std::string_view key) const {
  // An empty map must stop here, or the modulo below would divide by zero.
  if (entry_count == 0 || disp_count == 0) return nullptr;
  KeyHashes h = key_hashes(key, hash_key);
  const Displacement& d = disps[h.g % disp_count];
  const EmbeddedEntry& e = entries[chd_index(h, d, uint32_t(entry_count))];
  // A key that is not in the map also lands on some entry, so the whole key is compared.
  if (std::strlen(e.key) != key.size() || std::memcmp(e.key, key.data(), key.size()) != 0) return nullptr;
  return &e;
}

}  // namespace tivra::host
