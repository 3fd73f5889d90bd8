// Drug names in card lines: the name stem, the extra answer names, subject and avoid-list tests,
// and the first drug a card's primary lines give as a treatment.
#include <algorithm>

#include "lib/card/text.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/norm.h"
#include "lib/text/regex.h"

namespace tivra {
namespace cardhero_detail {

// Finds the drug that a card's primary lines give first as a treatment. mentionEntries builds a
// table of names with search patterns from the card's weight rows, the drug list and extraNames,
// in that order. firstDrugMention then walks the primary lines and takes the earliest pattern hit
// in the first line that has one. For entries backed by a drug record, isSubject and inAvoidList
// reject hits that are not treatments. Positions and lengths are UTF-16 units, so a line must be
// converted before its offsets are used.
U trim(const U& s) { return toU16(jsTrim(toU8(s))); }
U lower(const U& s) { return toU16(jsLower(toU8(s))); }
U noSpaces(const U& s) {
  static const JsRegex ws = JsRegex::literal(R"(\s+)", "g");
  return ws.replace(std::u16string_view(s), u"");
}

bool excludedLine(const std::string& line, const AnswerExclusion& ex) {
  for (const auto& t : ex.lines)
    if (!t.empty() && line.find(t) != std::string::npos) return true;
  return false;
}

// Skips only spaces and tabs after the name, then looks for a plus sign or colon. For "와파린 + 아스피린"
// with pos 0 and len 3, the scan stops at index 4 on the plus sign and gives true.
bool isSubject(const U& line, size_t pos, size_t len) {
  size_t i = pos + len;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return i < line.size() && (line[i] == u'+' || line[i] == u':');
}

bool inAvoidList(const U& line, size_t pos, size_t len) {
  static const JsRegex headRe = JsRegex::literal(R"((?:피할|피해야 할|금기|쓰지 않을|무효인)\s*약$)");
  static const JsRegex afterRe = JsRegex::literal(R"(^\s*(?:\([^)]*\))?\s*(?:금기|무효|쓰지 않|피함))");
  static const std::vector<U> inside = {u"피할 약", u"피할", u"피하고", u"금기", u"쓰지 않", u"악화시키", u"무효", u"금지", u"주지 않"};
  U before = line.substr(0, pos);
  // The last colon before the name splits the text: what stands left of it is tested as a heading,
  // which must end in an avoid phrase plus "약".
  size_t colon = before.rfind(u':');
  if (colon != U::npos && headRe.test(std::u16string_view(trim(before.substr(0, colon))))) return true;
  // Only text after that colon is searched for avoid words, so a warning in an earlier clause does
  // not reject a drug named after the colon.
  U seg = colon == U::npos ? before : before.substr(colon + 1);
  for (const auto& w : inside)
    if (has(seg, w)) return true;
  // The min keeps the start inside the view, because substr throws when it begins past the end.
  // The pattern lets one bracketed remark stand between the name and the avoid word.
  return afterRe.test(std::u16string_view(line).substr(std::min(line.size(), pos + len)));
}

// An empty pattern list means the name itself is searched. Entries with patterns are found only by
// those, so "황산마그네슘 (Mg 부하)" is matched by "Mg 부하".
const std::vector<ExtraName>& extraNames() {
  static const std::vector<ExtraName> names = {
      {"비타민 K", nullptr, {}},
      {"트라넥삼산", nullptr, {}},
      {"메로페넴", nullptr, {}},
      {"하이드로코티손", "inj_hydrocortisone", {}},
      {"보란건조살무사항독소주", nullptr, {}},
      {"옥시토신", nullptr, {}},
      {"디곡신 Fab", nullptr, {"디곡신 Fab", "Fab 바이알"}},
      {"생리식염수", nullptr, {}},
      {"쿠에티아핀", nullptr, {}},
      {"이카티반트", nullptr, {}},
      {"세페핌", nullptr, {}},
      {"피페라실린", nullptr, {}},
      {"NaHCO3", "inj_sodium_bicarbonate", {"NaHCO3", "NaHCO₃"}},
      {"황산마그네슘 (Mg 부하)", "inj_magnesium", {"Mg 부하"}},
  };
  return names;
}

// Gives null for a missing or unknown id. The result points into the caller's vector and is valid
// only while that vector is unchanged.
const Drug* drugById(const std::vector<Drug>& drugs, const OptText& id) {
  if (!id) return nullptr;
  for (const auto& d : drugs)
    if (d.id == *id) return &d;
  return nullptr;
}

}  // namespace cardhero_detail

using namespace cardhero_detail;

// Cuts the text at its first opening bracket, then returns the first word that passes the filters,
// or an empty string. "소아 아세트아미노펜 (경구)" loses the bracket, skips "소아" as a stop word and gives
// "아세트아미노펜".
std::string nameStem(std::string_view text) {
  static const JsRegex cut = JsRegex::literal(R"(\s*\(.*$)", "s");
  static const JsRegex ws = JsRegex::literal(R"(\s+)");
  static const std::vector<U> stop = {u"성인", u"소아", u"비분획", u"영아", u"유아", u"신생아", u"초기", u"유지",
                                      u"기준", u"하루", u"경구", u"정맥", u"주사", u"근주", u"정주", u"볼루스",
                                      u"지속", u"속효", u"용액", u"시럽", u"주입", u"감량", u"상한", u"고정",
                                      u"일시", u"투여", u"시작", u"증량", u"보충", u"차", u"회"};
  U t = trim(cut.replace(std::u16string_view(toU16(text)), u""));
  for (const U& w : ws.split(t)) {
    if (w.empty()) continue;
    int letters = 0;
    for (char16_t c : w)
      if ((c >= u'가' && c <= u'힣') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) ++letters;
    // Only full Hangul syllables and ASCII letters count. "5mg" has two letters but is still
    // skipped for its leading digit.
    if (letters < 2 || (w[0] >= u'0' && w[0] <= u'9')) continue;
    if (std::find(stop.begin(), stop.end(), w) != stop.end()) continue;
    return w.size() >= 2 ? toU8(w) : "";
  }
  return "";
}

namespace {
struct Entry {
  std::string name;
  std::vector<U> patterns;
  OptText drugId;
  // Turns on the subject and avoid-list tests for this entry in firstDrugMention.
  bool isDrug = false;
};

// The order of the three sources matters: a name already listed is not added again, so a weight
// row's entry wins over the drug list, and both win over the extra names.
std::vector<Entry> mentionEntries(const Card& card, const std::vector<Drug>& drugs) {
  std::vector<Entry> out;
  auto listed = [&](const std::string& n) {
    return std::any_of(out.begin(), out.end(), [&](const Entry& e) { return e.name == n; });
  };
  for (const auto& row : card.weight_doses) {
    const Drug* d = drugById(drugs, row.drug);
    std::string stem = nameStem(d ? d->name_ko : row.label);
    Entry e;
    e.name = stem.empty() ? row.label : stem;
    e.drugId = row.drug;
    e.isDrug = d != nullptr;
    if (u16Length(stem) >= 2) e.patterns.push_back(toU16(stem));
    // A row without bands and with a single per-kilogram figure can also be found by its dose
    // text, such as "10 mg/kg". A range gives no such pattern, and present() must be checked
    // before the bounds are read.
    if (row.bands.empty() && row.per_kg.present() && *row.per_kg.lo == *row.per_kg.hi) {
      U perKg = toU16(jsString(*row.per_kg.lo) + " " + row.unit + "/kg");
      if (perKg.size() >= 2) e.patterns.push_back(perKg);
    }
    if (e.patterns.empty() || listed(e.name)) continue;
    out.push_back(e);
  }
  for (const auto& d : drugs) {
    std::string stem = nameStem(d.name_ko);
    if (u16Length(stem) < 2 || listed(stem)) continue;
    out.push_back(Entry{stem, {toU16(stem)}, d.id, true});
  }
  for (const auto& x : extraNames()) {
    if (listed(x.name)) continue;
    // Extra names stay non-drug entries even when they carry a drug id, so their hits skip the
    // subject and avoid-list tests.
    Entry e{x.name, {}, x.drugId ? OptText(x.drugId) : std::nullopt, false};
    if (x.patterns.empty()) e.patterns.push_back(toU16(x.name));
    for (const char* p : x.patterns) e.patterns.push_back(toU16(p));
    out.push_back(e);
  }
  return out;
}
}  // namespace

std::optional<DrugMention> firstDrugMention(const Card& card, const std::vector<Drug>& drugs, const AnswerExclusion& ex) {
  std::vector<Entry> entries = mentionEntries(card, drugs);
  for (size_t li = 0; li < card.primary.size(); ++li) {
    const std::string& line8 = card.primary[li];
    if (excludedLine(line8, ex)) continue;
    U line = toU16(line8);
    std::optional<size_t> best;
    const Entry* bestEntry = nullptr;
    for (const auto& e : entries) {
      if (e.drugId && ex.drugs.count(*e.drugId)) continue;
      for (const U& p : e.patterns) {
        // A rejected hit does not end the search: it resumes one unit further on, so a drug named
        // first as a subject can still count at a later place in the line.
        size_t at = line.find(p);
        while (e.isDrug && at != U::npos && (isSubject(line, at, p.size()) || inAvoidList(line, at, p.size())))
          at = line.find(p, at + 1);
        // The strict comparison leaves a tie with the earlier entry, which keeps the source order
        // of mentionEntries.
        if (at != U::npos && (!best || at < *best)) {
          best = at;
          bestEntry = &e;
        }
      }
    }
    if (best) return DrugMention{int(li), *best, bestEntry->name, bestEntry->drugId, line8};
  }
  return std::nullopt;
}

}  // namespace tivra
