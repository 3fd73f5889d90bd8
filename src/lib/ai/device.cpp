// The AI device identifier, the Korean day and the asked day.
#include "lib/ai/device.h"

#include "lib/text/date.h"

#include <cmath>
#include <cstdio>


namespace tivra {
namespace {

// Accepts hex digits in either case, so identifiers stored in upper case still pass isUuidV4.
bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace

bool isUuidV4(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < 36; ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !hex(s[i])) return false;
  }
  // Setting bit 0x20 turns 'A' and 'B' into lower case and leaves '8' and '9' as they are, since
  // digits already carry that bit.
  char variant = static_cast<char>(s[19] | 0x20);
  return s[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

std::string newUuidV4(Random& random) {
  uint8_t b[16];
  random.fill(b, sizeof b);
  // Fixes the version and variant bits that isUuidV4 tests: 0xFF becomes 0x4F here and 0xBF in
  // byte 8.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[b[i] >> 4]);
    out.push_back(digits[b[i] & 15]);
  }
  return out;
}

// From 15:00 UTC onward the result is already the next date.
std::string kstDay(double nowMs) { return isoDate(nowMs + 9 * 3600000.0); }

std::string AiDevice::id(Storage& store, Random& random) {
  if (auto stored = store.get(kAiDeviceKey); stored && isUuidV4(*stored)) return lower(*stored);
  // Generated once per object, so later calls return the same identifier even if the store kept
  // nothing.
  if (!runId_) runId_ = newUuidV4(random);
  store.set(kAiDeviceKey, *runId_);
  return *runId_;
}

bool AiDevice::askedToday(Storage& store, double nowMs) const {
  std::string today = kstDay(nowMs);
  // An older date in either place compares unequal, so nothing has to be cleared at midnight.
  return store.get(kAiAskedKey) == today || askedDay_ == today;
}

void AiDevice::markAsked(Storage& store, double nowMs) {
  askedDay_ = kstDay(nowMs);
  store.set(kAiAskedKey, *askedDay_);
}

}  // namespace tivra
