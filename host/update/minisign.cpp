// Minisign verification over libsodium.
#include "minisign.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <sodium.h>

namespace tivra::update {
namespace {

// Decides whether data carries a valid signature of a given minisign key, and converts base64 both
// ways. verifyMinisign has readPublicKey and readSignature unpack the two texts, which are base64
// around lines that hold base64 again. It then compares the key ids and makes two Ed25519 checks,
// one over the data and one over the signature with its trusted comment. Malformed input, a
// different key and a failed check give three different error texts. A struct filled by a reader
// is complete only when that reader returned true.
constexpr size_t kKeyIdBytes = 8;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The text's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines(std::string_view text) {
  // Blank lines in the middle are kept and trailing ones dropped, so "a\n\nb\n\n" gives three
  // lines and the readers can insist on an exact count.
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!out.empty() && trim(out.back()).empty()) out.pop_back();
  return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void initSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A failure only concerns the random source, which verification does not use.
    if (sodium_init() < 0) return;
  });
}

struct PublicKey {
  unsigned char keyId[kKeyIdBytes];
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
};

bool readPublicKey(std::string_view encoded, PublicKey& pk) {
  std::string text, raw;
  if (!decodeBase64(encoded, text)) return false;
  auto ls = lines(text);
  // The key line is the last line; an untrusted comment may precede it.
  if (ls.empty() || ls.size() > 2) return false;
  if (ls.size() == 2 && !startsWith(ls[0], "untrusted comment:")) return false;
  // The decoded key line is 42 bytes: 2 for the algorithm, 8 for the key id, 32 for the key. The
  // size test must precede the memcpy calls, which read at fixed offsets.
  if (!decodeBase64(trim(ls.back()), raw) || raw.size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES ||
      raw.compare(0, 2, "Ed") != 0)
    return false;
  std::memcpy(pk.keyId, raw.data() + 2, kKeyIdBytes);
  std::memcpy(pk.key, raw.data() + 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES);
  return true;
}

struct Signature {
  bool prehashed = false;
  unsigned char keyId[kKeyIdBytes];
  unsigned char sig[crypto_sign_BYTES];
  std::string trustedComment;  // the text after "trusted comment: "
  unsigned char globalSig[crypto_sign_BYTES];
};

bool readSignature(std::string_view encoded, Signature& s) {
  std::string text, raw, global;
  if (!decodeBase64(encoded, text)) return false;
  auto ls = lines(text);
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (ls.size() != 4 || !startsWith(ls[0], "untrusted comment:") || !startsWith(ls[2], kTrusted)) return false;
  if (!decodeBase64(trim(ls[1]), raw) || raw.size() != 2 + kKeyIdBytes + crypto_sign_BYTES) return false;
  if (raw.compare(0, 2, "Ed") == 0) s.prehashed = false;
  else if (raw.compare(0, 2, "ED") == 0) s.prehashed = true;
  else return false;
  if (!decodeBase64(trim(ls[3]), global) || global.size() != crypto_sign_BYTES) return false;
  std::memcpy(s.keyId, raw.data() + 2, kKeyIdBytes);
  std::memcpy(s.sig, raw.data() + 2 + kKeyIdBytes, crypto_sign_BYTES);
  // Kept untrimmed, since the global signature covers these exact characters; lines has taken off
  // nothing but the line end.
  s.trustedComment = std::string(ls[2].substr(kTrusted.size()));
  std::memcpy(s.globalSig, global.data(), crypto_sign_BYTES);
  return true;
}

bool ed25519(const unsigned char* sig, const void* msg, size_t len, const unsigned char* key) {
  return crypto_sign_verify_detached(sig, static_cast<const unsigned char*>(msg), len, key) == 0;
}

}  // namespace

bool decodeBase64(std::string_view text, std::string& out) {
  initSodium();
  text = trim(text);
  // Room for the largest result: 56 characters give 56 / 4 * 3 + 3 = 45 bytes, enough for the 42
  // they can decode to. The added 3 cover lengths that are not a multiple of 4.
  out.assign(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  // With end given, sodium can report success although it stopped at a foreign character;
  // comparing end with the end of the text is what rejects such input.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return false;
  out.resize(len);
  return true;
}

std::string encodeBase64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

Status verifyMinisign(std::string_view data, std::string_view signature, std::string_view publicKey) {
  initSodium();
  PublicKey pk;
  Signature s;
  if (!readPublicKey(publicKey, pk) || !readSignature(signature, s)) return Err{kInvalidMinisign};
  if (std::memcmp(pk.keyId, s.keyId, kKeyIdBytes) != 0) return Err{kWrongKey};
  bool good;
  if (s.prehashed) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    // No key and a 64-byte output make this BLAKE2b-512; the signature then covers the hash
    // instead of the data.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    good = ed25519(s.sig, hash, sizeof hash, pk.key);
  } else {
    good = ed25519(s.sig, data.data(), data.size(), pk.key);
  }
  if (!good) return Err{kSignatureFailed};
  // The 64 raw signature bytes come first, then the comment text. This ties the comment to this
  // one signature, so a changed comment fails the check.
  std::string global(reinterpret_cast<const char*>(s.sig), crypto_sign_BYTES);
  global += s.trustedComment;
  if (!ed25519(s.globalSig, global.data(), global.size(), pk.key)) return Err{kSignatureFailed};
  return Ok();
}

}  // namespace tivra::update
