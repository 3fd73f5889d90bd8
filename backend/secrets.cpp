// Keys, tokens and hashes over libsodium.
#include "secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <semaphore>
#include <sstream>
#include <stdexcept>

#include <sodium.h>

#include "lib/data/json.h"
#include "lib/server/token.h"

namespace tivra::backend {
namespace {

// At most two password hashes run at once, because each one takes a large block of memory by
// design. Further requests wait in acquire.
std::counting_semaphore<2> hashing(2);

// sodium_bin2hex also writes a closing NUL, so 16 bytes need room for 33 characters, and the last
// is then removed.
std::string hex(const unsigned char* p, size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), p, n);
  out.pop_back();
  return out;
}

// sign puts this in front of every token; verify accepts only the same "alg".
const std::string kHeader = R"({"alg":"EdDSA","typ":"JWT"})";

}  // namespace

// sodium_init returns 1 when the library is already set up, so only a negative result is a
// failure.
bool initSecrets() { return sodium_init() >= 0; }

// The key pair follows entirely from the seed in the file, so tokens signed before a restart still
// verify after it. Replacing the file invalidates them.
Signer Signer::fromFile(const std::string& path) {
  unsigned char seed[crypto_sign_SEEDBYTES];
  std::ifstream in(path);
  if (in) {
    std::string text;
    std::getline(in, text);
    size_t len = 0;
    // Shorter hex also decodes without an error, so the length is checked too: 32 bytes take
    // exactly 64 digits.
    if (sodium_hex2bin(seed, sizeof seed, text.data(), text.size(), nullptr, &len, nullptr) != 0 || len != sizeof seed)
      throw std::runtime_error("the key file " + path + " does not hold a 32-byte key in hex");
  } else {
    randombytes_buf(seed, sizeof seed);
    // O_EXCL refuses a file that already exists. If the key is there but could not be opened for
    // reading, this fails instead of overwriting it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the key file " + path);
    std::string text = hex(seed, sizeof seed) + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write the key file " + path);
  }
  Signer s;
  crypto_sign_seed_keypair(s.pk_, s.sk_, seed);
  // Clears the seed from the stack; unlike a plain memset, this call is not optimized away.
  sodium_memzero(seed, sizeof seed);
  return s;
}

std::string base64Url(std::string_view bytes) {
  size_t cap = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string out(cap, '\0');
  sodium_bin2base64(out.data(), cap, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The capacity includes the closing NUL, so the string is cut to its real length. One byte gives
  // two characters, with no padding.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

// The signature covers the encoded text "header.claims", not the raw JSON, so verify can check the
// received characters as they are.
std::string Signer::sign(std::string_view claimsJson) const {
  std::string input = base64Url(kHeader) + "." + base64Url(claimsJson);
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(input.data()), input.size(), sk_);
  return input + "." + base64Url(std::string_view(reinterpret_cast<const char*>(sig), sizeof sig));
}

// claims are filled only once the signature holds.
bool Signer::verify(std::string_view token, rapidjson::Document& claims) const {
  size_t a = token.find('.');
  size_t b = a == std::string_view::npos ? a : token.find('.', a + 1);
  // Exactly two dots are required: "a.b" and "a.b.c.d" are both refused.
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos) return false;
  auto header = base64UrlDecode(token.substr(0, a));
  if (!header) return false;
  rapidjson::Document h;
  if (!json::parse(*header, h) || !h.IsObject() || json::str(h, "alg") != "EdDSA") return false;
  auto sig = base64UrlDecode(token.substr(b + 1));
  // The library reads a fixed number of signature bytes, so a shorter one must be refused before
  // the call.
  if (!sig || sig->size() != crypto_sign_BYTES) return false;
  std::string_view signedPart = token.substr(0, b);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                  reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), pk_) != 0)
    return false;
  return tokenClaims(token, claims);
}

// The size is in random bytes, not characters: 32 bytes give a text of 43.
std::string randomToken(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return base64Url(raw);
}

std::string newUuid() {
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // Sets the version digit to 4 and, on the next line, the variant bits: 0xAB becomes 0x4B, and
  // 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  std::string h = hex(b, sizeof b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string sixDigitCode() {
  char buf[8];
  // randombytes_uniform gives 0 to 999999 with equal chance, and the padding keeps six digits: 42
  // becomes "000042".
  std::snprintf(buf, sizeof buf, "%06u", randombytes_uniform(1000000));
  return buf;
}

// No salt is used, so equal texts give equal hashes and a stored hash can be looked up.
std::string sha256Hex(std::string_view text) {
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return hex(out, sizeof out);
}

bool sameText(std::string_view a, std::string_view b) {
  // With equal lengths the comparison takes the same time wherever the texts differ; the length
  // itself is compared openly.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The result holds its own salt and cost settings, so it differs on each call, and checkPassword
// needs nothing else.
std::string hashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  hashing.acquire();
  int rc = crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                             crypto_pwhash_MEMLIMIT_INTERACTIVE);
  // Released before the result is checked, so the throw below cannot keep a slot occupied.
  hashing.release();
  if (rc != 0) throw std::runtime_error("out of memory while hashing a password");
  return out;
}

// A hash that cannot be read gives false, just like a wrong password.
bool checkPassword(const std::string& hash, std::string_view password) {
  hashing.acquire();
  int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
  hashing.release();
  return rc == 0;
}

}  // namespace tivra::backend
