// Semantic-version reading and precedence.
#include "semver.h"

#include <limits>

namespace tivra::update {
namespace {

// Reads a version by peeling it from the back: build part first, then pre-release, then the three
// numbers, each piece checked before it is stored. Comparison relies on that strict reading,
// because digit strings without leading zeros can be ordered by length and then by text, with no
// conversion that could overflow.
bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isIdentChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The limit is tested before multiplying, so v never wraps: at 1844674407370955161 a further digit
// 5 still fits in 64 bits, while a 6 yields nullopt.
std::optional<uint64_t> number(std::string_view s) {
  if (!isDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Splits on dots; every part must be a non-empty run of identifier characters.
std::optional<std::vector<std::string>> identifiers(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Catches an empty input, a doubled dot and a trailing dot: for "rc." the second pass starts
    // at the end of the text and finds an empty part.
    if (part.empty()) return std::nullopt;
    for (char c : part)
      if (!isIdentChar(c)) return std::nullopt;
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

int compareIdentifier(const std::string& a, const std::string& b) {
  bool na = isDigits(a), nb = isDigits(b);
  if (na && nb) {
    // With no leading zeros the longer number is the larger one, so "9" sorts before "10", which
    // plain text order would reverse.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers sort before alphanumeric ones
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0;
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  SemVer v;
  size_t plus = text.find('+');
  // The build part must be cut off before the search for a dash, since it may hold dashes itself:
  // in "1.0.0+a-b" there is no pre-release.
  if (plus != std::string_view::npos) {
    auto b = identifiers(text.substr(plus + 1));
    if (!b) return std::nullopt;
    v.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }
  size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto p = identifiers(text.substr(dash + 1));
    if (!p) return std::nullopt;
    // Only pre-release numbers refuse leading zeros; a build part such as "001" is accepted.
    for (auto& id : *p)
      if (isDigits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    v.pre = std::move(*p);
    text = text.substr(0, dash);
  }
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = number(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return v;
}

int compareSemVer(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() || b.pre.empty()) {
    if (a.pre.empty() == b.pre.empty()) return 0;
    return a.pre.empty() ? 1 : -1;  // a pre-release comes before its release
  }
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i)
    if (int c = compareIdentifier(a.pre[i], b.pre[i])) return c;
  // All shared identifiers are equal here, so the shorter list comes first: "1.0.0-alpha" before
  // "1.0.0-alpha.1".
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

}  // namespace tivra::update
