// Fuzz target: the minisign signature reader. The input is a minisign signature text (four lines),
// a NUL byte and the data it signs; the text is checked, base64-encoded as release descriptions
// carry it, against a fixed key (made from a fixed seed, so that committed seeds hold signatures
// that verify), and the whole input is also read as base64.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

#include "update/minisign.h"

namespace {
// Base64 of the public-key text of the fuzz key: key id "TIVRAFUZ", key pair from a fixed seed.
std::string fuzzPublicKey() {
  if (sodium_init() < 0) return {};
  unsigned char seed[crypto_sign_SEEDBYTES] = "tivra fuzz key, not a secret";
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed);
  std::string raw = "EdTIVRAFUZ" + std::string(reinterpret_cast<const char*>(pk), sizeof pk);
  return tivra::update::encodeBase64("untrusted comment: minisign public key TIVRAFUZ\n" +
                                     tivra::update::encodeBase64(raw) + "\n");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string key = fuzzPublicKey();
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t nul = in.find('\0');
  std::string_view sig = in.substr(0, nul), body = nul == std::string_view::npos ? "" : in.substr(nul + 1);
  (void)tivra::update::verifyMinisign(body, tivra::update::encodeBase64(sig), key);
  (void)tivra::update::verifyMinisign(body, sig, key);
  std::string out;
  (void)tivra::update::decodeBase64(in, out);
  return 0;
}
