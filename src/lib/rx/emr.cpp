// The chart (EMR) text of a prescription (see emr.h).
#include "lib/rx/emr.h"

#include <map>

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/rx/route.h"
#include "lib/rx/texts.h"
#include "lib/rx/words.h"

namespace tivra {
namespace {

// Built once, on the first call. The keys mix Latin codes with Korean route words, so a route that
// is already a Korean word, such as "국소", is looked up in the same way.
const std::map<std::string, std::string>& routeTable() {
  static const std::map<std::string, std::string> t = {
      {"PO", "경구"}, {"IV", "정맥"}, {"IM", "근육"},   {"SC", "피하"}, {"흡입", "흡입"},
      {"비강", "비강"}, {"점안", "점안"}, {"국소", "외용"}, {"질", "질"},   {"점이", "점이"}};
  return t;
}

}  // namespace

// A code that is not in the table, the empty one included, comes back unchanged, and emrText
// leaves out an empty route.
std::string emrRouteWord(const std::string& code) {
  auto it = routeTable().find(code);
  return it == routeTable().end() ? code : it->second;
}

// The route is first settled by givenRoute, with the product's name telling whether it is an
// injection, and only then turned into the chart word.
std::string emrRoute(const std::string& route, const std::string& product, const std::string& hint) {
  return emrRouteWord(givenRoute(route, injectionName(product), hint));
}

// The maximum note goes first, then the gap between number and unit: "500 mg (1회 최대 1000 mg)"
// becomes "500mg". The lookahead leaves the gap alone when more Latin letters follow the unit, so
// the start of a longer word is not taken for a unit.
std::string emrAmount(const std::string& amount) {
  static const JsRegex most = JsRegex::literal(" \\(1회 최대 [^()]*\\)", "g");
  static const JsRegex gap = JsRegex::literal("(\\d) (mL|mg|mcg|g|U|IU|정|캡슐|포|방울|흡입|퍼프)(?![A-Za-z])", "g");
  std::string s = most.replace(std::string_view(amount), std::string_view(""));
  return gap.replace(std::string_view(s), std::string_view("$1$2"));
}

std::string emrFreq(const std::string& freq, bool optional) {
  // A regular line keeps its frequency. An optional add-on counts as needed even when its
  // frequency does not say "필요시".
  if (!optional && !contains(freq, "필요시")) return freq;
  static const JsRegex perDay = JsRegex::literal("하루 (\\d+(?:\\.\\d+)?) ?(회|정|캡슐|포|mL|방울)까지");
  static const JsRegex times = JsRegex::literal("1일 (?:[\\d.]+~)?([\\d.]+)회");
  // A stated daily limit comes before the times a day, and it keeps its own unit: "6~8시간 간격 필요시
  // (하루 4회까지)" becomes "필요시 1일 최대 4회".
  if (auto m = perDay.exec(std::string_view(freq))) return "필요시 1일 최대 " + m->u8(1) + m->u8(2);
  // The lower end of a range lies outside the capture, so the upper end becomes the maximum: "1일
  // 2~3회 필요시" gives "필요시 1일 최대 3회".
  if (auto m = times.exec(std::string_view(freq))) return "필요시 1일 최대 " + m->u8(1) + "회";
  std::string rest = freq;
  // The word is cut from its old place before it is put in front, so it does not appear twice: "식후
  // 필요시" leads with "필요시" and then "식후".
  if (size_t at = rest.find("필요시"); at != std::string::npos) rest.erase(at, std::string("필요시").size());
  return collapseSpaces("필요시 " + rest);
}

std::string emrText(const RxResult& result) {
  static const JsRegex unitGap = JsRegex::literal(" (mg|g|mcg)$");
  std::vector<std::string> out;
  for (const auto& l : result.lines) {
    std::vector<std::string> parts;
    // When lineFor has set noLiquid, the drug name and its milligrams stand in for product and
    // amount. The preparation note is then skipped further down, and the no-liquid note is written
    // in its place.
    if (l.noLiquid) {
      parts.push_back(l.noLiquid->name + " " +
                      unitGap.replace(std::string_view(l.noLiquid->amount), std::string_view("$1")));
    } else {
      parts.push_back(l.product);
      parts.push_back(emrAmount(l.amountBare.value_or(l.amount)));
    }
    parts.push_back(emrFreq(l.freq, l.optional));
    if (l.days) {
      // "총 14일" loses its prefix and gains "분", giving "14일분". The comparison works on bytes: "일"
      // takes three in UTF-8, and the size test keeps the subtraction from wrapping on a shorter
      // text.
      std::string d = startsWith(*l.days, "총 ") ? l.days->substr(std::string("총 ").size()) : *l.days;
      if (d.size() >= 3 && d.compare(d.size() - 3, 3, "일") == 0) d += "분";
      parts.push_back(d);
    }
    std::string route = lineRoute(l);
    if (!route.empty()) parts.push_back("(" + emrRouteWord(route) + ")");
    if (l.prep && !l.noLiquid) parts.push_back("(" + *l.prep + ")");
    if (l.noLiquid) parts.push_back(std::string("(") + NO_LIQUID_COPY + ")");
    if (l.renalUnapplied) parts.push_back(std::string("(") + RENAL_UNAPPLIED_COPY + ")");
    if (l.intl) parts.push_back("(국내 허가 외 · " + *l.intl + ")");
    std::vector<std::string> kept;
    // Blank parts are dropped before joining, so an empty frequency leaves no double space.
    for (auto& p : parts)
      if (!jsTrim(p).empty()) kept.push_back(p);
    out.push_back(joinTexts(kept, " "));
  }
  return joinTexts(out, "\n");
}

}  // namespace tivra
