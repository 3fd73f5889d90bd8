// Patient words, finding a situation in a text, a drug's sheet rows and routing a typed text.
#include "lib/sheet/situations.h"

#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/norm.h"
#include "lib/parse/query.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

std::string squash(std::string_view text) {
  static const JsRegex ws = JsRegex::literal(R"(\s+)", "g");
  return jsLower(ws.replace(std::string(text), ""));
}

TextPatient textPatientOf(const Patient& p) {
  TextPatient t;
  if (p.ageMonths) t.ageMonths = *p.ageMonths;
  if (p.ageDays) t.ageDays = *p.ageDays;
  t.neonateWord = p.neonateWord;
  t.weightKg = p.weightKg;
  t.heightCm = p.heightCm;
  t.sex = p.sex;
  return t;
}

PatientInput inputOf(const TextPatient& t) {
  PatientInput in;
  in.ageMonths = t.ageMonths;
  in.ageDays = t.ageDays;
  in.neonateWord = t.neonateWord;
  in.weightKg = t.weightKg;
  in.heightCm = t.heightCm;
  in.sex = t.sex;
  return in;
}

// Filled by position, so this depends on the field order of TextPatient; reordering that struct
// would put values in the wrong fields.
TextPatient textPatientOf(const PatientInput& in) {
  return TextPatient{in.ageMonths, in.ageDays, in.neonateWord, in.weightKg, in.heightCm, in.sex};
}

PatientWords parsePatientWords(std::string_view text) {
  return PatientWords{textPatientOf(parsePatient(text)), jsTrim(stripPatientWords(text))};
}

std::string patientWords(const TextPatient& pt) {
  std::vector<std::string> parts;
  // Only one age phrase is written: exact days win over the newborn word, and both win over
  // months. With the newborn word and ageDays 5 the result is "생후 5일".
  if (pt.neonateWord && !pt.ageDays) parts.push_back("신생아");
  else if (pt.ageDays) parts.push_back("생후 " + jsString(*pt.ageDays) + "일");
  else if (pt.ageMonths) {
    double m = *pt.ageMonths;
    // The cast drops the fraction: 30 months gives 2.5, then 2 * 12 = 24, not 30, so it is written
    // as "30개월". 36 months becomes "3세", while 12 stays "12개월" because it is under 24.
    bool wholeYears = m == (double)(long long)(m / 12) * 12;
    if (m < 24 || !wholeYears) parts.push_back(jsString(m) + "개월");
    else parts.push_back(jsString(m / 12) + "세");
  }
  if (pt.weightKg) parts.push_back(jsString(*pt.weightKg) + "kg");
  if (pt.heightCm) parts.push_back(jsString(*pt.heightCm) + "cm");
  // Sex is added only beside another value. Alone it gives an empty string, in step with
  // hasPatient, which does not count sex either.
  if (pt.sex && !parts.empty()) parts.push_back(*pt.sex == "M" ? "남" : "여");
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

bool hasPatient(const TextPatient& pt) {
  return pt.weightKg || pt.ageMonths || pt.ageDays || pt.neonateWord || pt.heightCm;
}

const Situation* situationById(std::string_view id) {
  for (const auto& s : SITUATIONS)
    if (s.id == id) return &s;
  return nullptr;
}

namespace {
// A situation ruled out by what the text says around its words ("고혈당", "위경련", "유지수액").
bool excluded(const Situation& s, const std::u16string& t) {
  // The patterns run on squashed text, so they contain no spaces. "혈당 250" arrives as "혈당250" and
  // rules out hypoglycemia through the three-digit branch; "혈당 45" does not match it.
  static const std::vector<std::pair<std::string, JsRegex>> table = {
      {"hypoglycemia",
       JsRegex::literal(R"(고혈당|과혈당|혈당(?:이|은|수치)?(?:높|하이|상승|조절|[2-9]\d\d(?!\d))|dka|케톤|hhs|고삼투|스테로이드|인슐린)")},
      {"shock", JsRegex::literal("유지수액|수액량|수액속도")},
      {"seizure", JsRegex::literal("(?:위|장|배|복부|근육|다리|종아리)경련|경련성|발작성")},
      {"anaphylaxis", JsRegex::literal("과민성(?:대장|방광|폐렴)")},
      {"electrolytes", JsRegex::literal("저칼륨|칼륨이?(?:낮|부족|보충)")},
  };
  for (const auto& [id, re] : table)
    if (id == s.id && re.test(std::u16string_view(t))) return true;
  return false;
}

bool isLatinWord(const std::u16string& a) {
  if (a.empty()) return false;
  for (char16_t c : a)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  return true;
}
bool isLatinOrDigit(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// The Latin word stands alone in the text: no Latin letter or digit on either side.
bool wholeWord(const std::u16string& text, const std::u16string& word) {
  // The search resumes one unit further on, so a free-standing word is still found after an
  // embedded one. Hangul counts as a boundary: "cpr중" contains the whole word "cpr".
  for (size_t at = text.find(word); at != std::u16string::npos; at = text.find(word, at + 1)) {
    bool before = at > 0 && isLatinOrDigit(text[at - 1]);
    bool after = at + word.size() < text.size() && isLatinOrDigit(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// The word occurs in the squashed text, and not right after "고" or "저" unless it begins with one.
bool occursFree(const std::u16string& t, const std::u16string& a) {
  // Reads a[0], so the word must not be empty; findSituation skips words under two units first.
  // The rule keeps "혈당" from matching inside "고혈당", while "고칼륨" may follow anything.
  bool ownPrefix = a[0] == u'고' || a[0] == u'저';
  for (size_t at = t.find(a); at != std::u16string::npos; at = t.find(a, at + 1)) {
    if (ownPrefix || at == 0 || (t[at - 1] != u'고' && t[at - 1] != u'저')) return true;
  }
  return false;
}
}  // namespace

const Situation* findSituation(std::string_view text) {
  std::u16string t = toU16(squash(text));
  if (t.empty()) return nullptr;
  // An exact match is tried first and bypasses both the exclusions and the length limit. This is
  // the only way a one-letter word such as "j" is found here.
  for (const auto& s : SITUATIONS)
    for (const auto& a : s.aliases)
      if (toU16(squash(a)) == t) return &s;
  // Keeps the spaces that squash removes, because wholeWord needs them to see where a Latin word
  // begins and ends.
  std::u16string lowered = toU16(jsLower(text));
  const Situation* best = nullptr;
  size_t bestLen = 0;
  for (const auto& s : SITUATIONS) {
    if (excluded(s, t)) continue;
    for (const auto& alias : s.aliases) {
      std::u16string a = toU16(squash(alias));
      if (a.size() < 2) continue;
      // The neonate entry weighs 1 whatever its word, so a match of another situation replaces or
      // outranks it: "신생아 경련" gives the seizure sheet, whose word weighs 2.
      size_t len = s.id == "neonate" ? 1 : a.size();
      // Strictly longer is required, so between words of equal length the earlier table entry
      // wins.
      if (len <= bestLen) continue;
      bool hit = isLatinWord(a) ? wholeWord(lowered, a) : occursFree(t, a);
      if (hit) {
        best = &s;
        bestLen = len;
      }
    }
  }
  return best;
}

namespace {
// A target of two units matches only at the start of the name; from three units on it may sit
// anywhere inside.
bool prefixOrInside(const std::u16string& name, const std::u16string& target) {
  if (name.compare(0, target.size(), target) == 0) return true;
  return target.size() >= 3 && name.find(target) != std::u16string::npos;
}
const SheetProduct* productOf(const ProductMap& products, const std::string& id) {
  auto it = products.find(id);
  return it == products.end() ? nullptr : it->second;
}
}  // namespace

std::optional<DrugRows> rowsForDrug(std::string_view text, const SheetRows& rows, const ProductMap& products) {
  std::string t8 = squash(text);
  std::u16string target = toU16(t8);
  if (target.size() < 2) return std::nullopt;
  // Keys are compared with the typed form t8, not with target, so a replacement is never expanded
  // a second time. "에피" becomes "에피네프린" and is then matched as a prefix.
  for (const auto& [k, v] : DRUG_ALIASES)
    if (k == t8) target = toU16(squash(v));
  DrugRows out;
  for (const Row* r : rows) {
    bool hit = prefixOrInside(toU16(squash(r->item)), target);
    // A row also counts when the generic name of one of its products matches; ids absent from the
    // map are passed over.
    for (const auto& pid : r->products)
      if (auto* p = productOf(products, pid); !hit && p) hit = prefixOrInside(toU16(squash(p->generic)), target);
    if (hit) out.rows.push_back(r);
  }
  if (out.rows.empty()) return std::nullopt;
  // The reported name is the first non-empty generic name found by walking the matched rows and
  // their products in order. Without one, the typed text itself is returned.
  for (const Row* r : out.rows) {
    for (const auto& pid : r->products)
      if (auto* p = productOf(products, pid); p && !p->generic.empty()) {
        out.drug = p->generic;
        return out;
      }
  }
  out.drug = std::string(text);
  return out;
}

std::optional<SheetRoute> route2(std::string_view q, const SheetRows& rows, const ProductMap& products,
                                 const RouteOptions& opts) {
  std::string text = jsTrim(q);
  if (text.empty()) return std::nullopt;
  std::string sq = squash(text);
  // Compared with the entire text before patient words are taken out, so "gcs" routes to the score
  // but "gcs 10kg" does not.
  for (const auto& s : SCORE_ALIASES)
    if (s == sq) return SheetRoute{"score", text};
  PatientWords pw = parsePatientWords(text);
  if (auto order = parseOrder(text)) {
    // An order belongs to a sheet only when a sheet row computes that drug; a dose typed with any
    // other drug ("아목시실린 500mg") is an ordinary search.
    if (rowForOrder(*order, rows, products, DRUG_ALIASES)) {
      SheetRoute r{"order"};
      r.order = order;
      r.pt = pw.pt;
      return r;
    }
  }
  bool patient = hasPatient(pw.pt);
  // Patient values with nothing else open the list; without values there is nothing to route.
  if (pw.rest.empty()) {
    if (!patient) return std::nullopt;
    SheetRoute r{"list"};
    r.pt = pw.pt;
    return r;
  }
  // Needs no patient values, only one shown row belonging to the situation. It comes before the
  // drug steps, so a word that names both opens the sheet.
  if (const Situation* s = findSituation(pw.rest); s && !rowsOf(*s, rows).empty()) {
    SheetRoute r{"sheet"};
    r.situation = s;
    r.pt = pw.pt;
    return r;
  }
  // Asked only when patient values were typed. An empty std::function tests false, so leaving the
  // option out skips this step.
  if (patient && opts.legacyDrug && opts.legacyDrug(pw.rest)) return std::nullopt;
  // A drug name without patient values is left unrouted.
  if (patient) {
    if (auto d = rowsForDrug(pw.rest, rows, products)) {
      SheetRoute r{"drug"};
      r.drug = d->drug;
      r.rows = d->rows;
      r.pt = pw.pt;
      return r;
    }
  }
  return std::nullopt;
}

// Routes with default options, so the legacyDrug question is never put here.
bool sheetClaims(std::string_view q, const SheetRows& rows, const ProductMap& products) {
  auto r = route2(q, rows, products);
  return r && r->kind != "score";
}

// Builds a shorter spelling of the query and returns it only after route2 has confirmed where it
// leads; otherwise the result is nullopt.
std::optional<std::string> shortSituationQuery(std::string_view q, const SheetRows& rows, const ProductMap& products) {
  PatientWords pw = parsePatientWords(q);
  std::string words = patientWords(pw.pt);
  auto withWords = [&](const std::string& head) { return words.empty() ? head : head + " " + words; };
  std::string rest = squash(pw.rest);
  std::u16string rest16 = toU16(rest), lowered = toU16(jsLower(pw.rest));
  const Situation* found = nullptr;
  for (const auto& s : SITUATIONS)
    for (const auto& a : s.aliases)
      if (!found && squash(a) == rest) found = &s;
  for (const auto& s : SITUATIONS) {
    if (found) break;
    for (const auto& alias : s.aliases) {
      std::u16string a = toU16(squash(alias));
      // Looser than findSituation: the first table entry wins rather than the longest word, and
      // neither the exclusions nor the "고"/"저" rule apply. The route2 check on the candidate below
      // catches a choice that leads elsewhere.
      bool hit = isLatinWord(a) ? wholeWord(lowered, a) : (a.size() >= 2 && rest16.find(a) != std::u16string::npos);
      if (hit) {
        found = &s;
        break;
      }
    }
  }
  if (found && !rowsOf(*found, rows).empty()) {
    std::string cand = withWords(found->aliases.empty() ? found->title : found->aliases.front());
    auto r = route2(cand, rows, products);
    // Comparing pointers is enough, since both sides point into the SITUATIONS table.
    if (r && r->kind == "sheet" && r->situation == found) return cand;
  }
  auto whole = route2(q, rows, products);
  if (whole && whole->kind == "drug") {
    std::string cand = withWords(whole->drug);
    auto r = route2(cand, rows, products);
    if (r && r->kind == "drug") return cand;
  } else if (whole && whole->kind == "list" && !words.empty()) {
    // Only patient values were typed, so their normalized wording is the whole query.
    return words;
  }
  return std::nullopt;
}

}  // namespace tivra
