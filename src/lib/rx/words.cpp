// Small text helpers of the prescription texts (see words.h).
#include "lib/rx/words.h"

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra {

std::string joinTexts(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string joinPresent(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string collapseSpaces(std::string_view s) {
  static const JsRegex ws = JsRegex::literal("\\s+", "g");
  return jsTrim(ws.replace(s, std::string_view(" ")));
}

std::string stripTrailingParen(std::string_view name) {
  static const JsRegex tail = JsRegex::literal("\\s*\\([^()]*\\)\\s*$");
  return tail.replace(name, std::string_view(""));
}

std::string before(std::string_view s, std::string_view sep) {
  size_t at = s.find(sep);
  return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

}  // namespace tivra
