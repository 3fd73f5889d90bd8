// Dosage forms of a product (see forms.h).
#include "lib/pick/forms.h"

#include <cmath>

#include "lib/pick/names.h"
#include "lib/text/regex.h"

namespace tivra {

namespace {
bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool positive(const std::optional<double>& v) { return v && *v > 0; }
bool hasCapsuleWord(std::string_view s) { return has(s, "캡슐") || has(s, "캅셀"); }
// Returns a reference into the product, or to a lasting empty string when the form is absent, so
// callers can search it without a check.
const std::string& formText(const Product& p) {
  static const std::string none;
  return p.form ? *p.form : none;
}
}  // namespace

bool isInjectableId(std::string_view drugId) { return drugId.substr(0, 4) == "inj_"; }

bool isOralDrug(const Drug& d) { return !isInjectableId(d.id) && (has(d.route, "PO") || has(d.route, "경구")); }

// Once this is true unit_mg is present and above zero; the pickers rely on that when they divide
// by it.
bool isSolidOral(const Product& p) { return positive(p.unit_mg) && !positive(p.mg_per_ml) && !positive(p.mg_per_g); }

bool isCapsule(const Product& p) {
  // The name is decisive and the form text is read only if the name shows neither a capsule word
  // nor a tablet ending.
  std::string bare = bareName(p.name);
  if (hasCapsuleWord(bare)) return true;
  // "정" followed by a digit or at the end: a tablet.
  for (size_t i = bare.find("정"); i != std::string::npos; i = bare.find("정", i + 1)) {
    // Positions are bytes, and "정" takes several, so its size is added instead of 1 to reach the
    // next character.
    size_t next = i + std::string_view("정").size();
    if (next == bare.size() || (bare[next] >= '0' && bare[next] <= '9')) return false;
  }
  const std::string& form = formText(p);
  if (!hasCapsuleWord(form)) return false;
  static const JsRegex shape = JsRegex::literal(R"(캡슐\s*(?:모양|형))", "g");
  // Phrases for a capsule shape are removed first, since they describe tablets too: "캡슐형 정제" has
  // no capsule word left and is not a capsule.
  return hasCapsuleWord(shape.replace(form, ""));
}

namespace {
bool isLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One of the words, standing alone: not joined to other Latin letters ("SR정" yes, "DERMA" no).
bool hasLatinWord(std::string_view s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    for (size_t i = s.find(w); i != std::string_view::npos; i = s.find(w, i + 1)) {
      // A digit or a Korean syllable ends a word, so "SR100" matches. The search is case-sensitive
      // and the listed words are in capitals.
      bool before = i > 0 && isLatin(s[i - 1]);
      bool after = i + w.size() < s.size() && isLatin(s[i + w.size()]);
      if (!before && !after) return true;
    }
  return false;
}

bool hasAny(std::string_view s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (has(s, w)) return true;
  return false;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  // Only A to Z change; the bytes of Korean characters lie outside that range and stay intact.
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// "산" at the end or before a digit (powders: "...산", "...산5").
bool powderWord(std::string_view s) {
  constexpr std::string_view san = "산";
  for (size_t i = s.find(san); i != std::string_view::npos; i = s.find(san, i + 1)) {
    size_t next = i + san.size();
    if (next == s.size() || (s[next] >= '0' && s[next] <= '9')) return true;
  }
  return false;
}

// "필름" (an oral film) but not "필름코팅".
bool oralFilm(std::string_view s) {
  for (size_t i = s.find("필름"); i != std::string_view::npos; i = s.find("필름", i + 1))
    if (s.substr(i + std::string_view("필름").size(), std::string_view("코팅").size()) != "코팅") return true;
  return false;
}
}  // namespace

bool isSustainedRelease(const Product& p) {
  // A sign in either the name or the form text is enough; Latin abbreviations are sought only in
  // the name, as whole words.
  return hasAny(p.name, {"서방", "이알정", "이알캡슐", "씨알", "에스알", "엑스알", "엑스엘"}) ||
         hasLatinWord(p.name, {"ER", "SR", "CR", "XR", "XL", "MR"}) || has(formText(p), "서방");
}

bool isChewableOrDispersible(const Product& p) {
  static const JsRegex paren = JsRegex::literal(R"(\([^)]*\))", "g");
  // Text in brackets is removed so that an ingredient ending in "산" there does not make a tablet a
  // powder. It also brings a "산" before the bracket to the end, where powderWord finds it.
  std::string name = p.name.find('(') == std::string::npos ? p.name : paren.replace(p.name, "");
  std::string lower = asciiLower(name);
  if (hasAny(lower, {"츄어블", "츄정", "츄잉", "저작", "씹", "구강붕해", "붕해정", "오디티", "odt", "분산정", "현탁정",
                     "발포", "과립", "세립", "건조시럽", "시럽용"}) ||
      oralFilm(name) || powderWord(name))
    return true;
  // The form text is not consulted for a name with a capsule word: a capsule described as holding
  // granules would otherwise count as granules.
  return !hasCapsuleWord(p.name) &&
         hasAny(formText(p), {"츄어블", "씹어", "구강붕해", "혀 위", "녹여", "분산정", "과립제", "세립제", "산제"});
}

bool formFitsAge(const Product& p, std::optional<double> age) {
  if (!age) return true;
  if (positive(p.mg_per_ml) || positive(p.units_per_ml)) return true;
  if (positive(p.mg_per_g)) return true;  // granules by weight are measured, not swallowed whole
  // The name is checked too because a tablet may lack unit_mg, and isSolidOral alone would let it
  // pass for any age.
  bool solidName = has(p.name, "정") || hasCapsuleWord(p.name);
  if (!isSolidOral(p) && !solidName) return true;
  // Sustained release is tested before chewability, so a chewable sustained-release product is
  // still refused below SR_MIN_MONTHS.
  if (*age < SR_MIN_MONTHS && isSustainedRelease(p)) return false;
  if (*age < SWALLOW_MIN_MONTHS && !isChewableOrDispersible(p)) return false;
  return true;
}

std::string solidUnit(const Product& p, std::string_view drugId) {
  std::string bare = bareName(p.name);
  if (isInjectableId(drugId)) {
    // The first ampule's unit is preferred, with a prefilled one reported as a syringe; the name
    // is searched only if that unit is absent or empty.
    const std::string* unit = p.ampules.empty() ? nullptr : &p.ampules.front().unit;
    if (unit && *unit == "프리필드") return "시린지";
    if (unit && !unit->empty()) return *unit;
    if (has(bare, "앰플") || has(bare, "앰풀")) return "앰플";
    return "바이알";
  }
  // The capsule test precedes the powder test, so a capsule with a granule word in its name is
  // still counted in capsules.
  if (isCapsule(p)) return "캡슐";
  static const JsRegex powder = JsRegex::literal(R"(산$|산\d|과립|세립|분말)");
  if (powder.test(bare)) return "포";
  return "정";
}

CountMode countMode(const Product& p) {
  // Comes before the form, so a whole_only capsule is limited to one unit, not merely to whole
  // ones.
  if (p.whole_only) return CountMode::single;
  return isCapsule(p) ? CountMode::whole : CountMode::tabs;
}

std::optional<std::string> clavRatio(const Product& p) {
  std::string names = p.name + " " + (p.display ? *p.display : "");
  // A ratio written in the names outranks one inferred from strength. The lookarounds require ES
  // to stand apart from other Latin letters, and in the patterns below they keep the end of "14:1"
  // from reading as "4:1".
  static const JsRegex r14 = JsRegex::literal(R"(14\s*:\s*1|(?<![A-Za-z])ES(?![A-Za-z])|이에스)", "i");
  static const JsRegex r7 = JsRegex::literal(R"((?<!\d)7\s*:\s*1|듀오)");
  static const JsRegex r4 = JsRegex::literal(R"((?<!\d)4\s*:\s*1)");
  static const JsRegex r2 = JsRegex::literal(R"((?<!\d)2\s*:\s*1)");
  if (r14.test(names)) return "14:1";
  if (r7.test(names)) return "7:1";
  if (r4.test(names)) return "4:1";
  if (r2.test(names)) return "2:1";
  // Without a written ratio the concentration decides: 100 mg/mL gives 14:1, 50 gives 7:1 and 25
  // gives 4:1. The checks run from the highest threshold down, so their order matters.
  if (positive(p.mg_per_ml)) {
    if (*p.mg_per_ml >= 100) return "14:1";
    if (*p.mg_per_ml >= 35) return "7:1";
    return "4:1";
  }
  if (positive(p.unit_mg)) {
    double u = *p.unit_mg;
    // The 437.5 mg strength is singled out because it lies below 450 and would otherwise fall to
    // 2:1. Of the others, 1000 mg gives 7:1, 625 gives 4:1 and 375 gives 2:1.
    if (u >= 800 || std::fabs(u - 437.5) <= 1) return "7:1";
    if (u >= 450) return "4:1";
    return "2:1";
  }
  return std::nullopt;
}

}  // namespace tivra
