// The readable parts of a signed token: base64url decoding and the JSON claims of its middle part.
// Nothing here checks a signature: only the backend can.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace tivra {

// base64url ("-" as "+", "_" as "/", padded with "=" to a multiple of four) to bytes; none when the
// text holds other characters or cannot be base64.
std::optional<std::string> base64UrlDecode(std::string_view text);

// The claims of a token of exactly three parts: its middle part decoded and parsed as a JSON object.
// False (and out untouched or null) when the token does not decode to an object.
bool tokenClaims(std::string_view token, rapidjson::Document& out);

}  // namespace tivra
