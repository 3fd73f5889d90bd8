// Deep links and share links.
#include "lib/links/links.h"

#include <cmath>

#include "lib/server/url.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// Reads deep links from an address and builds the share links that lead back to them. Percent
// escapes are turned into bytes first and checked as UTF-8 afterwards, and the fragment takes
// precedence over the query string. Text that cannot be decoded gives no link when it is the
// query, but is merely skipped when it is a side parameter.
int hexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length; 0 marks a byte that cannot start a character,
    // such as a stray continuation byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    unsigned cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Each length has a minimum value, which rejects overlong forms: C0 80 decodes to 0 in two
    // bytes, below 0x80.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}
// Returns at least one piece, even for empty input, so parts[0] in readDeepLink exists. Empty
// pieces are kept: "a&&b" gives "a", "" and "b".
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t i = 0;
  for (;;) {
    size_t j = s.find(sep, i);
    out.emplace_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return out;
    i = j + 1;
  }
}
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

std::optional<std::string> decodeFormText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both hex digits must lie inside the text, so a trailing "%4" fails.
      if (i + 2 >= text.size()) return std::nullopt;
      int h = hexVal(text[i + 1]), l = hexVal(text[i + 2]);
      if (h < 0 || l < 0) return std::nullopt;
      out += static_cast<char>(h * 16 + l);
      i += 2;
    } else {
      out += c;
    }
  }
  // The check waits for the end because one character can span several escapes, as in "%EC%95%BD".
  if (!validUtf8(out)) return std::nullopt;
  return out;
}

std::optional<DeepLink> readDeepLink(std::string_view hash, std::string_view search) {
  DeepLink link;
  if (lowerAscii(hash) == "#signup") {
    link.signup = true;
    link.fragment = true;
    return link;
  }
  std::optional<std::string> raw;
  if (hash.rfind("#q=", 0) == 0) {
    auto parts = split(hash.substr(3), '&');
    raw = parts[0];
    link.fragment = true;
    for (size_t i = 1; i < parts.size(); ++i) {
      size_t eq = parts[i].find('=');
      if (eq == std::string::npos) continue;
      std::string key = parts[i].substr(0, eq);
      auto value = decodeFormText(parts[i].substr(eq + 1));
      // A parameter that fails to decode is dropped and the query still opens. Among repeated
      // names the last decodable value wins.
      if (!value) continue;
      if (key == "open") link.open = value;
      else if (key == "cr") link.cr = value;
      else if (key == "egfr") link.egfr = value;
      else if (key == "days") link.days = value;
    }
  } else if (hash.empty() || hash == "#") {
    std::string_view s = search.rfind("?", 0) == 0 ? search.substr(1) : search;
    for (const std::string& p : split(s, '&')) {
      size_t eq = p.find('=');
      if (eq != std::string::npos && p.substr(0, eq) == "q") {
        raw = p.substr(eq + 1);
        // Here the first "q" wins, unlike the repeated fragment parameters.
        break;
      }
    }
  }
  // Any other fragment also ends here: "#top" with "?q=x" gives no link, because the query string
  // is read only when the fragment is empty or a bare "#".
  if (!raw) return std::nullopt;
  auto text = decodeFormText(*raw);
  if (!text) return std::nullopt;
  // Trimming comes before the cut, so leading blanks do not use up the 80 units.
  link.query = u16Slice(jsTrim(*text), 0, 80);
  return link;
}

std::string searchWithoutQ(std::string_view search) {
  std::string_view s = search.rfind("?", 0) == 0 ? search.substr(1) : search;
  std::string out;
  for (const std::string& p : split(s, '&')) {
    // Kept parameters are copied without decoding: "?a=1&q=x&b=2" becomes "?a=1&b=2". Empty pieces
    // disappear too.
    if (p.empty() || p == "q" || p.rfind("q=", 0) == 0) continue;
    out += (out.empty() ? "?" : "&") + p;
  }
  return out;
}

std::string sharePrefix(std::optional<double> ageMonths, std::optional<double> weightKg) {
  std::string out;
  // Ages round down: 23.9 months gives "23개월" and 30 months gives "2세". Negative or non-finite
  // values are left out.
  if (ageMonths && std::isfinite(*ageMonths) && *ageMonths >= 0)
    out = *ageMonths < 24 ? jsPlainString(std::floor(*ageMonths)) + "개월" : jsPlainString(std::floor(*ageMonths / 12)) + "세";
  // 12.3456 becomes 12346 after scaling and rounding, and is written as "12.346kg".
  if (weightKg && std::isfinite(*weightKg) && *weightKg > 0)
    out += (out.empty() ? "" : " ") + jsPlainString(jsRound(*weightKg * 1000) / 1000) + "kg";
  return out;
}

std::string shareUrl(std::string_view base, std::string_view query, const std::vector<std::pair<std::string, std::string>>& params) {
  if (query.empty()) return std::string(base);
  std::string url = std::string(base) + "#q=" + encodeUriComponent(query);
  // Only the query is encoded here; names and values go in as given, so they must already be fit
  // for an address.
  for (const auto& [k, v] : params) url += "&" + k + "=" + v;
  return url;
}

}  // namespace tivra
