// Test signing keys and minisign signatures made with libsodium at test time.
#pragma once
#include <cstring>
#include <string>

#include <sodium.h>

#include "update/minisign.h"

namespace tivra::update::testing {

struct SigningKey {
  unsigned char keyId[8];
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];

  SigningKey() {
    if (sodium_init() < 0) abort();
    crypto_sign_keypair(pk, sk);
    randombytes_buf(keyId, sizeof keyId);
  }

  // Base64 of the two-line public-key text, as the update settings hold it.
  std::string publicKey() const {
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(keyId), 8);
    raw.append(reinterpret_cast<const char*>(pk), sizeof pk);
    return encodeBase64("untrusted comment: minisign public key TEST\n" + encodeBase64(raw) + "\n");
  }

  std::string rawSign(const std::string& msg) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), sk);
    return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
  }

  // Base64 of the four-line signature text; prehashed signs the BLAKE2b-512 hash ("ED").
  std::string sign(const std::string& data, bool prehashed = true,
                   const std::string& trusted = "timestamp:1700000000\tfile:tivra.pkg") const {
    std::string msg = data;
    if (prehashed) {
      unsigned char h[crypto_generichash_BYTES_MAX];
      crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      msg.assign(reinterpret_cast<const char*>(h), sizeof h);
    }
    std::string sig = rawSign(msg);
    std::string line = prehashed ? "ED" : "Ed";
    line.append(reinterpret_cast<const char*>(keyId), 8);
    line += sig;
    std::string global = rawSign(sig + trusted);
    return encodeBase64("untrusted comment: signature from tivra test key\n" + encodeBase64(line) +
                        "\ntrusted comment: " + trusted + "\n" + encodeBase64(global) + "\n");
  }
};

}  // namespace tivra::update::testing
