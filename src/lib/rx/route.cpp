// The route a prescription line's product is given by (see route.h).
#include "lib/rx/route.h"

#include <vector>

#include "lib/rx/words.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra {
namespace {

bool parenteral(const std::string& code) {
  return contains(code, "IV") || contains(code, "IM") || contains(code, "SC");
}

std::vector<std::string> routeCodes(const std::string& route) {
  std::vector<std::string> codes;
  size_t start = 0;
  while (start <= route.size()) {
    size_t slash = route.find('/', start);
    std::string part = jsTrim(route.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (!part.empty()) codes.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return codes;
}

}  // namespace

bool injectionName(const std::string& product) {
  static const JsRegex injectable = JsRegex::literal("주사|주(?= |\\(|\\d|$)|바이알|앰플");
  return injectable.test(product);
}

std::string namedInjectionRoute(const std::string& words) {
  static const JsRegex im = JsRegex::literal("근육 ?주사|근주|\\bIM\\b");
  static const JsRegex iv = JsRegex::literal("정맥 ?주사|정주|\\bIV\\b");
  static const JsRegex sc = JsRegex::literal("피하 ?주사|\\bSC\\b");
  if (im.test(words)) return "IM";
  if (iv.test(words)) return "IV";
  if (sc.test(words)) return "SC";
  return "";
}

std::string givenRoute(const std::string& drugRoute, bool injection, const std::string& words) {
  std::vector<std::string> codes = routeCodes(drugRoute);
  if (codes.empty()) return "";
  if (injection)
    if (std::string named = namedInjectionRoute(words); !named.empty()) return named;
  for (const std::string& c : codes)
    if (parenteral(c) == injection) return c;
  return codes[0];
}

std::string lineRoute(const RxLine& l) {
  if (!l.givenRoute.empty()) return l.givenRoute;
  return givenRoute(l.route, injectionName(l.product), l.context.value_or("") + " " + l.freq);
}

bool isOralRoute(const std::string& code) { return contains(code, "PO") || contains(code, "경구"); }

}  // namespace tivra
