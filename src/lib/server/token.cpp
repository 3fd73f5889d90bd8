// base64url and token claims.
#include "lib/server/token.h"

#include <vector>

#include "lib/data/json.h"

namespace tivra {
namespace {

// Decodes the middle part of a three-part dotted token and parses it as a JSON object. tokenClaims
// runs the steps in order and gives false at the first that fails; the other two parts are not
// looked at. sextet takes the standard alphabet, so base64UrlDecode first maps the URL characters
// to it.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Empty parts are kept: "a..b" gives three parts and an empty text gives one.
std::vector<std::string_view> splitDots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (true) {
    size_t dot = s.find('.', at);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(at));
      return parts;
    }
    parts.push_back(s.substr(at, dot - at));
    at = dot + 1;
  }
}

}  // namespace

std::optional<std::string> base64UrlDecode(std::string_view text) {
  std::string b64(text);
  for (char& c : b64) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  while (b64.size() % 4) b64.push_back('=');
  // Trailing padding: at most two, and never a whole group of it.
  size_t pad = 0;
  while (pad < b64.size() && b64[b64.size() - 1 - pad] == '=') ++pad;
  // A single leftover character would need three padding signs, yet its six bits cannot fill a
  // byte, so "A" gives none.
  if (pad > 2) return std::nullopt;
  std::string out;
  out.reserve(b64.size() / 4 * 3);
  unsigned buf = 0;
  int bits = 0;
  for (size_t i = 0; i < b64.size() - pad; ++i) {
    int v = sextet(b64[i]);
    if (v < 0) return std::nullopt;
    buf = (buf << 6) | static_cast<unsigned>(v);
    bits += 6;
    // A byte is taken once eight bits are waiting. Two characters bring 12 bits, which give one
    // byte, and the last four are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xFF));
    }
  }
  return out;
}

bool tokenClaims(std::string_view token, rapidjson::Document& out) {
  auto parts = splitDots(token);
  if (parts.size() != 3) return false;
  auto bytes = base64UrlDecode(parts[1]);
  if (!bytes) return false;
  rapidjson::Document doc;
  if (!json::parse(*bytes, doc) || !doc.IsObject()) return false;
  // Swapped in only after every check, so a failure leaves out as it was.
  out.Swap(doc);
  return true;
}

}  // namespace tivra
