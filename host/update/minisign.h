// Minisign signature checks (Ed25519, plain "Ed" and BLAKE2b-512 prehashed "ED" forms) with libsodium.
// Keys and signatures arrive as the base64 form of their minisign texts, as the update settings
// and release descriptions carry them.
#pragma once
#include <string>
#include <string_view>

#include "outcome.h"

namespace tivra::update {

inline constexpr const char* kInvalidMinisign = "Invalid encoding in minisign data";
inline constexpr const char* kWrongKey = "The signature was created with a different key than the one provided";
inline constexpr const char* kSignatureFailed = "The signature verification failed";

// Checks data against signature (base64 of a minisign signature text) with publicKey (base64 of a
// minisign public-key text): the key id must match, the signature must hold over the data (or its
// BLAKE2b-512 hash for "ED"), and the global signature must hold over the signature and its
// trusted comment.
Status verifyMinisign(std::string_view data, std::string_view signature, std::string_view publicKey);

// Standard base64 with padding; nullopt-like false on malformed text (surrounding blanks ignored).
bool decodeBase64(std::string_view text, std::string& out);
std::string encodeBase64(std::string_view bytes);

}  // namespace tivra::update
