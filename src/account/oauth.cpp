// Sign-in returns in the address and the marker of a flow this browser started.
#include "account/oauth.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "lib/data/json.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra::account {
namespace {

// Reads sign-in results out of the page's address, strips them from it, and keeps a timestamp
// marking a flow this browser began. readAuthReturn checks the fragment first and looks at the
// query only when the fragment holds no sign-in key; both go through params, which splits on "&"
// and decodes names and values. cleanAuthUrl uses the same fragment test, so a fragment read as a
// return is also the one removed. decode turns "+" into a space and leaves a malformed escape as
// it stands, so "a%20b+%4" becomes "a b %4".
std::string decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') out += ' ';
    else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += s[i];
  }
  return out;
}

using Params = std::vector<std::pair<std::string, std::string>>;
// Empty parts are skipped and a part without "=" gets an empty value: "a=1&&b" gives a="1" and
// b="". Duplicates stay in order, and param returns the first.
Params params(std::string_view text) {
  Params out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t amp = text.find('&', at);
    std::string_view part = text.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at);
    if (!part.empty()) {
      size_t eq = part.find('=');
      out.push_back({decode(part.substr(0, eq)), eq == std::string_view::npos ? "" : decode(part.substr(eq + 1))});
    }
    if (amp == std::string_view::npos) break;
    at = amp + 1;
  }
  return out;
}
std::optional<std::string> param(const Params& p, std::string_view key) {
  for (const auto& [k, v] : p)
    if (k == key) return v;
  return std::nullopt;
}

// The key must follow "#" or "&" directly, so "#type=signup&access_token=x" matches while an
// ordinary anchor such as "#my_error=1" does not.
bool signInFragment(std::string_view hash) {
  static const JsRegex re = JsRegex::literal("^#(?:[^#]*&)?(access_token|refresh_token|error|error_code)=");
  return re.test(hash);
}

// The error code travels in the code field, cut to 60 UTF-16 units because it comes from the
// address.
AuthReturn errorReturn(const std::string& code) { return AuthReturn{"error", "", "", u16Slice(code, 0, 60), std::nullopt}; }

}  // namespace

std::optional<AuthReturn> readAuthReturn(std::string_view search, std::string_view hash) {
  if (signInFragment(hash)) {
    Params p = params(hash.substr(1));
    if (auto e = param(p, "error_code")) return errorReturn(*e);
    if (auto e = param(p, "error")) return errorReturn(*e);
    auto at = param(p, "access_token"), rt = param(p, "refresh_token"), type = param(p, "type");
    // Both tokens must be present and non-empty, and the type must be one of these two. Anything
    // else gives "ignore", which differs from none: the fragment was a sign-in return but is not
    // to be adopted.
    if (at && rt && !at->empty() && !rt->empty() && (type == "signup" || type == "magiclink"))
      return AuthReturn{"session", *at, *rt, "", param(p, "expires_in")};
    return AuthReturn{"ignore", "", "", "", std::nullopt};
  }
  Params q = params(search.empty() || search[0] != '?' ? search : search.substr(1));
  if (auto e = param(q, "error_code")) return errorReturn(*e);
  if (auto e = param(q, "error")) return errorReturn(*e);
  static const JsRegex code = JsRegex::literal("^[A-Za-z0-9._~-]{8,200}$");
  // A value outside this form counts as no return at all.
  if (auto c = param(q, "code"); c && code.test(*c)) return AuthReturn{"code", "", "", *c, std::nullopt};
  return std::nullopt;
}

std::string cleanAuthUrl(std::string_view pathname, std::string_view search, std::string_view hash) {
  std::string_view q = search.empty() || search[0] != '?' ? search : search.substr(1);
  std::string kept;
  size_t at = 0;
  while (at <= q.size() && !q.empty()) {
    size_t amp = q.find('&', at);
    std::string_view part = q.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at);
    // Names are compared decoded, so "c%6Fde" is dropped like "code", while kept parts are copied
    // undecoded: "?tab=a&code=abcdefgh&x=1" becomes "?tab=a&x=1".
    std::string key = decode(part.substr(0, part.find('=')));
    if (!part.empty() && key != "code" && key != "error" && key != "error_code" && key != "error_description")
      kept += (kept.empty() ? "" : "&") + std::string(part);
    if (amp == std::string_view::npos) break;
    at = amp + 1;
  }
  std::string out(pathname);
  if (!kept.empty()) out += "?" + kept;
  if (!hash.empty() && !signInFragment(hash)) out += hash;
  return out;
}

void markAuthPending(Storage& store, double nowMs) { store.set(kAuthPendingKey, json::number(nowMs)); }

bool authPending(Storage& store, double nowMs) {
  auto v = store.get(kAuthPendingKey);
  if (!v) return false;
  char* end = nullptr;
  double at = std::strtod(v->c_str(), &end);
  // The whole value must parse as a number. A time up to one minute ahead is tolerated for small
  // clock shifts; one further ahead is refused, since it would otherwise outlast the week.
  return end && *end == 0 && at <= nowMs + 60'000 && nowMs - at < kAuthPendingMs;
}

void clearAuthPending(Storage& store) { store.remove(kAuthPendingKey); }

}  // namespace tivra::account
