// Dosage forms of a product (see forms.h).
#include "lib/pick/forms.h"

#include <cmath>

#include "lib/pick/names.h"
#include "lib/regex.h"

namespace tivra {

namespace {
bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool positive(const std::optional<double>& v) { return v && *v > 0; }
bool hasCapsuleWord(std::string_view s) { return has(s, "캡슐") || has(s, "캅셀"); }
const std::string& formText(const Product& p) {
  static const std::string none;
  return p.form ? *p.form : none;
}
}  // namespace

bool isInjectableId(std::string_view drugId) { return drugId.substr(0, 4) == "inj_"; }

bool isOralDrug(const Drug& d) { return !isInjectableId(d.id) && (has(d.route, "PO") || has(d.route, "경구")); }

bool isSolidOral(const Product& p) { return positive(p.unit_mg) && !p.mg_per_ml && !p.mg_per_g; }

bool isCapsule(const Product& p) {
  std::string bare = bareName(p.name);
  if (hasCapsuleWord(bare)) return true;
  static const JsRegex tablet = JsRegex::literal(R"(정(?:\d|$))");
  if (tablet.test(bare)) return false;
  static const JsRegex shape = JsRegex::literal(R"(캡슐\s*(?:모양|형))", "g");
  return hasCapsuleWord(shape.replace(formText(p), ""));
}

bool isSustainedRelease(const Product& p) {
  static const JsRegex words = JsRegex::literal(
      "서방|이알정|이알캡슐|씨알|에스알|엑스알|엑스엘|(?<![A-Za-z])(?:ER|SR|CR|XR|XL|MR)(?![A-Za-z])");
  return words.test(p.name) || has(formText(p), "서방");
}

bool isChewableOrDispersible(const Product& p) {
  static const JsRegex paren = JsRegex::literal(R"(\([^)]*\))", "g");
  static const JsRegex nameWords = JsRegex::literal(
      "츄어블|츄정|츄잉|저작|씹|구강붕해|붕해정|오디티|ODT|분산정|현탁정|발포|과립|세립|건조시럽|시럽용|필름(?!코팅)|산$|산\\d",
      "i");
  static const JsRegex formWords =
      JsRegex::literal("츄어블|씹어|구강붕해|혀 위|녹여|분산정|과립제|세립제|산제", "i");
  std::string name = paren.replace(p.name, "");
  if (nameWords.test(name)) return true;
  return !hasCapsuleWord(p.name) && formWords.test(formText(p));
}

bool formFitsAge(const Product& p, std::optional<double> age) {
  if (!age) return true;
  if (positive(p.mg_per_ml) || positive(p.units_per_ml)) return true;
  if (positive(p.mg_per_g)) return true;  // granules by weight are measured, not swallowed whole
  bool solidName = has(p.name, "정") || hasCapsuleWord(p.name);
  if (!isSolidOral(p) && !solidName) return true;
  if (*age < SR_MIN_MONTHS && isSustainedRelease(p)) return false;
  if (*age < SWALLOW_MIN_MONTHS && !isChewableOrDispersible(p)) return false;
  return true;
}

std::string solidUnit(const Product& p, std::string_view drugId) {
  std::string bare = bareName(p.name);
  if (isInjectableId(drugId)) {
    const std::string* unit = p.ampules.empty() ? nullptr : &p.ampules.front().unit;
    if (unit && *unit == "프리필드") return "시린지";
    if (unit && !unit->empty()) return *unit;
    if (has(bare, "앰플") || has(bare, "앰풀")) return "앰플";
    return "바이알";
  }
  if (isCapsule(p)) return "캡슐";
  static const JsRegex powder = JsRegex::literal(R"(산$|산\d|과립|세립|분말)");
  if (powder.test(bare)) return "포";
  return "정";
}

CountMode countMode(const Product& p) {
  if (p.whole_only) return CountMode::single;
  return isCapsule(p) ? CountMode::whole : CountMode::tabs;
}

std::optional<std::string> clavRatio(const Product& p) {
  std::string names = p.name + " " + (p.display ? *p.display : "");
  static const JsRegex r14 = JsRegex::literal(R"(14\s*:\s*1|(?<![A-Za-z])ES(?![A-Za-z])|이에스)", "i");
  static const JsRegex r7 = JsRegex::literal(R"((?<!\d)7\s*:\s*1|듀오)");
  static const JsRegex r4 = JsRegex::literal(R"((?<!\d)4\s*:\s*1)");
  static const JsRegex r2 = JsRegex::literal(R"((?<!\d)2\s*:\s*1)");
  if (r14.test(names)) return "14:1";
  if (r7.test(names)) return "7:1";
  if (r4.test(names)) return "4:1";
  if (r2.test(names)) return "2:1";
  if (positive(p.mg_per_ml)) {
    if (*p.mg_per_ml >= 100) return "14:1";
    if (*p.mg_per_ml >= 35) return "7:1";
    return "4:1";
  }
  if (positive(p.unit_mg)) {
    double u = *p.unit_mg;
    if (u >= 800 || std::fabs(u - 437.5) <= 1) return "7:1";
    if (u >= 450) return "4:1";
    return "2:1";
  }
  return std::nullopt;
}

}  // namespace tivra
