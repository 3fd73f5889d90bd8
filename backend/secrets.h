// The backend's secrets: its Ed25519 signing key (read from a key file, or made there on first
// start), signed tokens (JWT, EdDSA), password hashes (Argon2id), random codes and tokens.
#pragma once
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace tivra::backend {

// Once, before anything else: starts libsodium; false when it cannot.
bool initSecrets();

class Signer {
 public:
  // Reads the key file (the 32-byte seed in hex); when absent, makes a new seed and writes it with
  // owner-only permissions. Throws std::runtime_error when the file is unreadable or malformed.
  static Signer fromFile(const std::string& path);
  // A token of the claims: base64url({"alg":"EdDSA","typ":"JWT"}) "." base64url(claims) "." signature.
  std::string sign(std::string_view claimsJson) const;
  // The claims of a token this key signed; false for any other form, algorithm or signature.
  bool verify(std::string_view token, rapidjson::Document& claims) const;

 private:
  unsigned char pk_[32];
  unsigned char sk_[64];
};

std::string base64Url(std::string_view bytes);
// `bytes` random bytes as base64url.
std::string randomToken(size_t bytes = 32);
// A random UUID version 4, lower case.
std::string newUuid();
// Six random decimal digits.
std::string sixDigitCode();
// SHA-256 as lower-case hex (what the database keeps of refresh tokens and mailed codes).
std::string sha256Hex(std::string_view text);
// Constant-time equality of two texts.
bool sameText(std::string_view a, std::string_view b);

// Argon2id (libsodium's interactive limits); at most two hashes run at once.
std::string hashPassword(std::string_view password);
bool checkPassword(const std::string& hash, std::string_view password);

}  // namespace tivra::backend
