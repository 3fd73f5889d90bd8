// In-memory stand-ins for device storage, the clock and random bytes.
#include "app/memory_env.h"

namespace tivra {

// Keeps values in a map that can be searched by string view, and makes repeatable bytes from a
// 64-bit state.
std::optional<std::string> MemoryStorage::get(std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void MemoryStorage::set(std::string_view key, std::string_view value) {
  values.insert_or_assign(std::string(key), std::string(value));
}

void MemoryStorage::remove(std::string_view key) {
  auto it = values.find(key);
  if (it != values.end()) values.erase(it);
}

// The state must not be 0, which these shifts would keep at 0 forever; the constructor turns seed
// 0 into 1. Each byte is the top eight bits of the product.
void SeededRandom::fill(uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    out[i] = static_cast<uint8_t>((state * 0x2545F4914F6CDD1DULL) >> 56);
  }
}

}  // namespace tivra
