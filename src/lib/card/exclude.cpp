// Primary lines that are not candidates for a query: condition branches the query does not name,
// lines before the named drug, a title band the lab value is below, and age heads the age misses.
// Also the age ranges written at the head of a line.
#include <algorithm>
#include <cmath>
#include <set>

#include "lib/card/text.h"
#include "lib/text/jsnum.h"
#include "lib/parse/labs.h"
#include "lib/text/regex.h"

namespace tivra {

using namespace cardhero_detail;

// Bounds are in months, and a missing bound leaves its side open. The inclusive flags decide the
// edge: "2세 미만" gives max 24 exclusive, so 24 months falls outside, while "2세 이하" lets it in.
bool AgeRange::holds(double m) const {
  if (min && (minIncl ? m < *min : m <= *min)) return false;
  if (max && (maxIncl ? m > *max : m >= *max)) return false;
  return true;
}

namespace {
double monthsOf(const std::string& n, const std::string& unit) { return jsNumber(n) * (unit == "세" ? 12 : 1); }

std::optional<AgeRange> readBand(const U& t) {
  static const JsRegex word = JsRegex::literal(R"(^(\d+(?:\.\d+)?)\s*(개월|세)\s*(미만|이하|초과|이상))");
  static const JsRegex span = JsRegex::literal(R"(^(\d+(?:\.\d+)?)\s*(개월|세)?\s*[~–-]\s*(<)?\s*(\d+(?:\.\d+)?)\s*(개월|세))");
  static const JsRegex sign = JsRegex::literal(R"(^([≥><])\s*(\d+(?:\.\d+)?)\s*(개월|세))");
  AgeRange r;
  if (auto m = word.exec(std::u16string_view(t))) {
    double v = monthsOf(m->u8(1), m->u8(2));
    std::string w = m->u8(3);
    if (w == "미만") r.max = v;
    else if (w == "이하") r.max = v, r.maxIncl = true;
    else if (w == "초과") r.min = v;
    else r.min = v, r.minIncl = true;
    return r;
  }
  if (auto m = span.exec(std::u16string_view(t))) {
    // A first number without a unit borrows the second one's: "1~3세" reads as 12 to 36 months,
    // while "6개월~2세" keeps its own unit and reads as 6 to 24.
    std::string u2 = m->u8(5), u1 = m->groups[2] ? m->u8(2) : u2;
    r.min = monthsOf(m->u8(1), u1);
    r.minIncl = true;
    r.max = monthsOf(m->u8(4), u2);
    // A "<" before the upper number makes that end exclusive; otherwise both ends of a span count
    // as inside.
    r.maxIncl = !m->groups[3];
    return r;
  }
  if (auto m = sign.exec(std::u16string_view(t))) {
    double v = monthsOf(m->u8(2), m->u8(3));
    std::string s = m->u8(1);
    if (s == "≥") r.min = v, r.minIncl = true;
    else if (s == ">") r.min = v;
    else r.max = v;
    return r;
  }
  return std::nullopt;
}

struct BandRead {
  AgeRange range;
  bool afterPrefix = false;
  U rest;  // the text from the range on
};
// Tries the range at the very start first, then after a label of up to 40 characters and a colon.
// afterPrefix and rest let the caller drop that label.
std::optional<BandRead> readHead(const U& text) {
  static const JsRegex prefix = JsRegex::literal(R"(^[^:]{0,40}:\s*)");
  U t = trim(text);
  if (auto r = readBand(t)) return BandRead{*r, false, t};
  if (auto m = prefix.exec(std::u16string_view(t))) {
    U rest = t.substr(m->str().size());
    if (auto r = readBand(rest)) return BandRead{*r, true, rest};
  }
  return std::nullopt;
}

// The text before a line's first colon when the colon stands at position 1 to 60.
std::optional<U> headOf(const U& line) {
  size_t c = line.find(u':');
  if (c == U::npos || c < 1 || c > 60) return std::nullopt;
  return line.substr(0, c);
}

// Words shorter than two UTF-16 units are dropped, so the words returned are never empty and
// cardExclude can read w[0] without a length check.
std::vector<U> queryWords(const std::string& raw) {
  static const JsRegex sep = JsRegex::literal(R"([\s,·+/]+)");
  std::vector<U> out;
  for (const U& w : sep.split(lower(toU16(raw))))
    if (w.size() >= 2) out.push_back(w);
  return out;
}
}  // namespace

std::optional<AgeRange> parseAgeBand(std::string_view head) {
  auto r = readHead(toU16(head));
  if (!r) return std::nullopt;
  return r->range;
}

// Works only on a line with at least two banded segments; one band alone is no choice, so it
// returns nullopt. An age outside the written bands also gives nullopt, which differs from the
// result that asks for the age.
std::optional<AgeBandPick> pickAgeBandSegment(std::string_view line, OptNum ageMonths) {
  static const JsRegex sep = JsRegex::literal(" · ");
  std::vector<U> segs = sep.split(toU16(line));
  std::vector<std::pair<U, BandRead>> banded;
  for (const U& s : segs)
    if (auto r = readHead(s)) banded.push_back({s, *r});
  if (banded.size() < 2) return std::nullopt;
  if (!ageMonths) return AgeBandPick{{"나이"}, std::nullopt};
  // The first band that holds wins. With "1~3세 · 3~6세" both bands include 36 months, and the
  // earlier segment is returned.
  for (const auto& [seg, r] : banded)
    if (r.range.holds(*ageMonths)) return AgeBandPick{{}, toU8(r.afterPrefix ? trim(r.rest) : trim(seg))};
  return std::nullopt;
}

// Four separate checks add lines to one skipped list: branch heads, the named drug, the title's
// lab band and the patient's age. The same line may be added more than once. The caller's
// exclusions in zero are kept and only extended.
AnswerExclusion cardExclude(const Card& card, const std::vector<Drug>& drugs, std::string_view raw8,
                            const AnswerExclusion& zero) {
  std::string raw(raw8);
  std::vector<std::string> skipped;
  bool blank = trim(toU16(raw)).empty();
  std::vector<U> words = queryWords(raw);

  if (card.hero_branch && !blank) {
    U compact = noSpaces(lower(toU16(raw)));
    // Stems of drugs whose alias was typed, so that a query using the alias still keeps a branch
    // headed by the drug's own name.
    std::set<U> aliasStems;
    for (const auto& d : drugs)
      for (const auto& a : d.aliases)
        if (std::find(words.begin(), words.end(), lower(noSpaces(toU16(a)))) != words.end())
          aliasStems.insert(lower(toU16(nameStem(d.name_ko))));
    static const JsRegex headSep = JsRegex::literal(R"([\s()（）+·,/~<>≥≤—-]+)");
    static const JsRegex digitOn = JsRegex::literal(R"(\d.*$)", "s");
    bool prevSkipped = false;
    for (const auto& line8 : card.primary) {
      U line = toU16(line8);
      U t = trim(line);
      // A line opening with "+" belongs to the line above and shares its fate. The flag is left as
      // it is here, so a run of "+" lines follows the same branch.
      if (!t.empty() && t[0] == u'+') {
        if (prevSkipped) skipped.push_back(line8);
        continue;
      }
      prevSkipped = false;
      auto head = headOf(line);
      if (!head) continue;
      std::vector<U> heads;
      for (const U& w : headSep.split(lower(*head))) {
        // Cuts a head word from its first digit on, so "inr3" is compared as "inr". Pieces left
        // with one character are dropped as too short to tell branches apart.
        U cut = digitOn.replace(std::u16string_view(w), u"");
        if (cut.size() >= 2) heads.push_back(cut);
      }
      if (heads.empty()) continue;
      // Matching goes both ways: the head word may sit inside the query with its spaces removed,
      // or a query word may sit inside the head word.
      bool kept = std::any_of(heads.begin(), heads.end(), [&](const U& h) {
        return has(compact, h) || aliasStems.count(h) ||
               std::any_of(words.begin(), words.end(), [&](const U& w) { return has(h, w); });
      });
      if (!kept) {
        skipped.push_back(line8);
        prevSkipped = true;
      }
    }
  }

  ParsedQuery pq = parseQuery(raw);
  if (pq.intent != "overdose") {
    std::vector<U> stems;
    for (const U& w : words) {
      if (w[0] >= u'0' && w[0] <= u'9') continue;
      for (const auto& d : drugs) {
        U stem = toU16(nameStem(d.name_ko));
        if (stem.empty()) continue;
        bool alias = std::any_of(d.aliases.begin(), d.aliases.end(),
                                 [&](const std::string& a) { return lower(noSpaces(toU16(a))) == w; });
        // A partial name needs at least three characters: "에피네" finds "에피네프린", but a two-character
        // word must equal the stem or an alias. The stem is stored in its original case because
        // the card line is searched unlowered.
        if (alias || lower(stem) == w || (w.size() >= 3 && startsWith(lower(stem), w))) stems.push_back(stem);
      }
    }
    if (!stems.empty()) {
      for (size_t i = 0; i < card.primary.size(); ++i) {
        U line = toU16(card.primary[i]);
        bool treats = false;
        // One mention that is neither the line's subject nor in an avoid list is enough, so later
        // occurrences are tried when the first does not qualify.
        for (const U& s : stems)
          for (size_t at = line.find(s); !treats && at != U::npos; at = line.find(s, at + 1))
            treats = !isSubject(line, at, s.size()) && !inAvoidList(line, at, s.size());
        if (!treats) continue;
        // Only lines before the first one that gives the drug are dropped. If no line qualifies,
        // nothing is dropped here.
        for (size_t j = 0; j < i; ++j) skipped.push_back(card.primary[j]);
        break;
      }
    }
  }

  static const JsRegex titleBand = JsRegex::literal(R"((?:^|[\s(])([A-Za-z가-힣]+)\s*≥\s*(\d+(?:\.\d+)?))");
  static const JsRegex ecg = JsRegex::literal("ECG|EKG|심전도|T파|QRS|부정맥", "i");
  if (!blank && !ecg.test(raw))
    if (auto m = titleBand.exec(card.title)) {
      std::string key = labKey(m->u8(1));
      double bound = jsNumber(m->u8(2));
      // With "K ≥6.5" in the title and K 5.8 in the query, the whole primary list is skipped. A
      // query that mentions ECG findings bypasses this check.
      for (const auto& lv : pq.labs)
        if (labKey(lv.name) == key && lv.value < bound) {
          skipped.insert(skipped.end(), card.primary.begin(), card.primary.end());
          break;
        }
    }

  if (pq.ageMonths) {
    // From two years up, age is cut to whole years, so 30 months becomes 24 and still fits "1~2세".
    // Younger ages keep their exact months.
    double age = *pq.ageMonths >= 24 ? std::floor(*pq.ageMonths / 12.0) * 12 : *pq.ageMonths;
    std::vector<std::pair<const std::string*, AgeRange>> heads;
    for (const auto& line : card.primary)
      if (auto h = headOf(toU16(line)))
        if (auto r = readHead(*h)) heads.push_back({&line, r->range});
    bool inside = std::any_of(heads.begin(), heads.end(), [&](const auto& h) { return h.second.holds(age); });
    // Lines are dropped only if two or more heads carry a band and one of them fits; an age
    // outside the written bands therefore leaves the lines in place.
    if (heads.size() >= 2 && inside)
      for (const auto& [line, r] : heads)
        if (!r.holds(age)) skipped.push_back(*line);
  }

  if (skipped.empty()) return zero;
  AnswerExclusion out = zero;
  out.lines.insert(out.lines.end(), skipped.begin(), skipped.end());
  return out;
}

// Returns -1 when the primary list is empty or has no line left, so callers must test the index
// before using it.
int topLineIdx(const Card& card, const AnswerExclusion& ex) {
  for (size_t i = 0; i < card.primary.size(); ++i)
    if (!excludedLine(card.primary[i], ex)) return int(i);
  return -1;
}

}  // namespace tivra
