// Lines of a card chosen for the query: the topic line that replaces or joins the answer, the
// dose chip under it, and the line a safety rule raises. Lines are taken word for word.
#include <algorithm>
#include <set>

#include "lib/card/text.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"

namespace tivra {

using namespace cardhero_detail;

namespace {
// idx counts within its own field, so field and idx are needed together to find the line on the
// card.
struct CardLine {
  std::string field;
  int idx;
  std::string text;
};
// Primary lines come first, and the choosers below scan in this order, so on equal terms a primary
// line wins over an alternative.
std::vector<CardLine> candidateLines(const Card& card) {
  std::vector<CardLine> out;
  for (size_t i = 0; i < card.primary.size(); ++i) out.push_back({"primary", int(i), card.primary[i]});
  for (size_t i = 0; i < card.alternatives.size(); ++i) out.push_back({"alternatives", int(i), card.alternatives[i]});
  return out;
}
// A percentage is not taken as a dose, but an amount without a unit is.
bool hasDose(const std::string& line) {
  auto a = amountInText(line);
  return a && (a->unit.empty() || a->unit[0] != '%');
}
// Takes the first line with a dose, or the first line if none has one. The list must not be empty,
// because front() is read at once.
LinePick pickAmong(const std::vector<const CardLine*>& lines, const char* why, bool replace) {
  const CardLine* pick = lines.front();
  for (auto* l : lines)
    if (hasDose(l->text)) {
      pick = l;
      break;
    }
  LinePick p;
  p.field = pick->field;
  p.idx = pick->idx;
  p.line = pick->text;
  p.why = why;
  p.replace = replace;
  return p;
}

// names are compared whole and without regard to case against the query's lab name, while written
// goes unescaped into a regex that is run on card lines and is case-sensitive.
struct Lab {
  const char* key;
  std::vector<const char*> names;
  const char* written;  // regex alternation of the spellings in lines
};
const std::vector<Lab>& labs() {
  static const std::vector<Lab> table = {
      {"K", {"K", "칼륨", "포타슘"}, "K|칼륨"}, {"INR", {"INR"}, "INR"},
      {"NA", {"Na", "나트륨"}, "Na|나트륨"},   {"BST", {"혈당", "BST"}, "혈당|BST"},
      {"MG", {"Mg", "마그네슘"}, "Mg|마그네슘"}, {"CA", {"Ca", "칼슘"}, "Ca|칼슘"},
  };
  return table;
}
const Lab* labOf(const std::string& name) {
  U n = lower(toU16(name));
  for (const auto& l : labs())
    for (const char* q : l.names)
      if (lower(toU16(q)) == n) return &l;
  return nullptr;
}
// The value falls in the first band the line writes for this lab ("K 2.5~2.9", "K >5.0").
bool inBand(const Lab& lab, const std::string& line, double v) {
  // Groups 1 and 2 hold a "low~high" span, groups 3 and 4 a sign with one bound. The lab name must
  // open the line or follow a space, bracket, dot or dash, so a "K" ending a longer word does not
  // count.
  auto re = JsRegex::literal(std::string(R"((?:^|[\s(·—-])(?:)") + lab.written +
                             R"()\s*(?:(\d+(?:\.\d+)?)\s*~\s*(\d+(?:\.\d+)?)|([<>≤≥])\s*(\d+(?:\.\d+)?)))");
  auto m = re.exec(line);
  if (!m) return false;
  // Both ends of a span are inside: for "K 2.5~2.9" the values 2.5 and 2.9 match and 3.0 does not.
  if (m->groups[1]) return v >= jsNumber(m->u8(1)) && v <= jsNumber(m->u8(2));
  double b = jsNumber(m->u8(4));
  std::string sign = m->u8(3);
  return (sign == "<" || sign == "≤") ? v < b : v > b;
}
// Query words go into a regex in anchorLine, so signs such as "+" or "(" must be escaped to match
// literally.
std::string escapeRe(const std::string& s) {
  static const JsRegex special = JsRegex::literal(R"([.*+?^${}()|[\]\\\/])", "g");
  return special.replace(s, "\\$&");
}
std::vector<std::string> split(const std::string& s, const char* pattern) {
  JsRegex re = JsRegex::literal(pattern);
  std::vector<std::string> out;
  for (const U& w : re.split(toU16(s)))
    if (!w.empty()) out.push_back(toU8(w));
  return out;
}
// An empty word counts as not found; a plain find would report it in every line.
bool lineHas(const std::string& line, const std::string& w) { return !w.empty() && line.find(w) != std::string::npos; }
}  // namespace

// Tries four reasons in order and returns at the first that yields a line: a negated finding,
// shared topics, a term word opening a line, then a lab band. Each is held back when the current
// answer already covers it.
std::optional<LinePick> anchorLine(const Card& card, const std::vector<Drug>& drugs, std::string_view raw,
                                   const std::vector<LabValue>& qLabs, const std::vector<std::string>& termWords) {
  std::vector<CardLine> lines = candidateLines(card);
  if (lines.empty()) return std::nullopt;
  // The current answer is taken as the line with the first drug mention, or the first primary line
  // when no drug is mentioned.
  std::string answer = card.primary.empty() ? "" : card.primary[0];
  if (auto m = firstDrugMention(card, drugs)) answer = m->line;
  std::vector<std::string> words = split(std::string(raw), R"(\s+)");
  static const std::set<std::string> neg = {"없음", "없어요", "없고", "없이", "없는", "없다", "음성", "아님"};

  // Starts at 1 because a negation is read together with the word before it. "맥박 없음" searches for
  // "맥박" followed by "없", so a line with "맥박 없으면" is found despite the different ending.
  for (size_t i = 1; i < words.size(); ++i) {
    if (!neg.count(words[i])) continue;
    const std::string& w = words[i - 1];
    if (u16Length(w) < 2 || (w[0] >= '0' && w[0] <= '9')) continue;
    JsRegex re = JsRegex::literal(escapeRe(w) + R"(\s*없)");
    std::vector<const CardLine*> hits;
    for (const auto& l : lines)
      if (re.test(l.text)) hits.push_back(&l);
    if (hits.empty() || re.test(answer)) continue;
    // When several lines match the negation, a lab value from the query picks the one whose band
    // it falls in; without such a line, pickAmong decides.
    for (auto* h : hits)
      for (const auto& lv : qLabs)
        if (const Lab* lab = labOf(lv.name); lab && inBand(*lab, h->text, lv.value)) return pickAmong({h}, "neg", true);
    return pickAmong(hits, "neg", true);
  }

  // These words say little about which line is meant, so they must not count towards the two
  // topics required below.
  static const std::set<std::string> generic = {
      "소아", "성인", "노인", "고령", "고령자", "영아", "신생아", "주사", "주", "정", "시럽", "약", "처방", "용량", "치료",
      "환자", "증상", "응급", "병동", "입원", "중독", "과다복용", "금기", "kg", "세", "개월", "시간", "분", "급성", "만성",
      "중증", "경증", "투여", "iv", "im", "po", "sc"};
  std::vector<U> stems;
  for (const auto& d : drugs)
    if (auto s = toU16(nameStem(d.name_ko)); !s.empty()) stems.push_back(s);
  std::vector<std::string> topics;
  for (const auto& w0 : words) {
    std::string w = toU8(lower(toU16(w0)));
    U w16 = toU16(w);
    if (w16.size() < 2 || (w16[0] >= u'0' && w16[0] <= u'9') || neg.count(w) || generic.count(w) || labOf(w)) continue;
    bool drugWord = std::any_of(stems.begin(), stems.end(), [&](const U& s) {
      // The prefix test runs both ways, so a shortened drug name and a name with a particle
      // attached are both kept out of the topics.
      return s == w16 || startsWith(s, w16) || startsWith(w16, s);
    });
    if (drugWord || std::find(topics.begin(), topics.end(), w) != topics.end()) continue;
    topics.push_back(w);
  }
  std::string title = toU8(lower(toU16(card.title)));
  std::vector<std::string> fresh;
  for (const auto& t : topics)
    if (!lineHas(title, t)) fresh.push_back(t);
  std::string answerLower = toU8(lower(toU16(answer)));
  bool answerTopical = std::any_of(topics.begin(), topics.end(), [&](const std::string& t) { return lineHas(answerLower, t); });
  // Needs two topics, at least one of them absent from the title, and an answer that names none of
  // them. Otherwise the current answer stands.
  if (topics.size() >= 2 && !fresh.empty() && !answerTopical) {
    size_t bestCount = 0;
    std::vector<const CardLine*> best;
    for (const auto& l : lines) {
      std::string low = toU8(lower(toU16(l.text)));
      if (!std::any_of(fresh.begin(), fresh.end(), [&](const std::string& f) { return lineHas(low, f); })) continue;
      size_t n = std::count_if(topics.begin(), topics.end(), [&](const std::string& t) { return lineHas(low, t); });
      // A higher count clears the earlier lines, so best holds only the lines tied at the top. On
      // a card titled "경련", the query "임신 경련" gives a line naming both words 2, while a line with
      // only "임신" gets 1 and is not enough.
      if (n > bestCount) bestCount = n, best.clear();
      if (n == bestCount) best.push_back(&l);
    }
    if (bestCount >= 2) return pickAmong(best, "topic", true);
  }

  static const JsRegex hangulWord = JsRegex::literal("^[가-힣]{4,}$");
  std::vector<std::string> seen;
  for (const auto& term : termWords)
    for (const auto& w : split(term, R"(\s+)")) {
      if (!hangulWord.test(w) || lineHas(card.title, w) || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
      seen.push_back(w);
      std::vector<const CardLine*> hits;
      for (const auto& l : lines)
        if (l.text.rfind(w, 0) == 0) hits.push_back(&l);
      // Here the word must open the line, not just occur in it, and an answer that already opens
      // with it is left alone.
      if (!hits.empty() && answer.rfind(w, 0) != 0) return pickAmong(hits, "topic", true);
    }

  for (const auto& lv : qLabs) {
    const Lab* lab = labOf(lv.name);
    if (!lab) continue;
    const CardLine* hit = nullptr;
    for (const auto& l : lines)
      if (!hit && inBand(*lab, l.text, lv.value)) hit = &l;
    if (!hit || inBand(*lab, answer, lv.value)) continue;
    // The new line replaces the answer only when the answer itself opens with a number for the
    // same lab. With K 2.7, an answer opening "K >5.0" gives way to a "K 2.5~2.9" line; a
    // different kind of answer gets replace as false.
    JsRegex sameLab = JsRegex::literal(std::string(R"(^\s*(?:)") + lab->written + R"()\s*[<>≤≥]?\s*\d)");
    return pickAmong({hit}, "lab", sameLab.test(answer));
  }
  return std::nullopt;
}

namespace {
// text is what is searched in a line and name is what the chip shows; several spellings can share
// one name.
struct KnownName {
  std::string name;
  U text;
};
// Drug stems and extra answer names, without the excluded drugs.
std::vector<KnownName> knownNames(const std::vector<Drug>& drugs, const AnswerExclusion& ex) {
  std::vector<KnownName> out;
  for (const auto& d : drugs) {
    std::string s = nameStem(d.name_ko);
    if (u16Length(s) >= 2 && !ex.drugs.count(d.id)) out.push_back({s, toU16(s)});
  }
  for (const auto& x : extraNames()) {
    if (x.drugId && ex.drugs.count(x.drugId)) continue;
    if (x.patterns.empty()) out.push_back({x.name, toU16(x.name)});
    for (const char* p : x.patterns) out.push_back({x.name, toU16(p)});
  }
  return out;
}
// name points into the vector passed to firstKnown, so that vector must outlive the result and
// stay unchanged.
struct Found {
  size_t pos;
  const KnownName* name;
};
std::optional<Found> firstKnown(const U& line, size_t from, const std::vector<KnownName>& names) {
  std::optional<Found> best;
  for (const auto& n : names) {
    size_t at = line.find(n.text, from);
    // Only a strictly earlier position replaces the best, so on a tie the entry listed first
    // stays. Drug stems are listed before the extra names.
    if (at != U::npos && (!best || at < best->pos)) best = Found{at, &n};
  }
  return best;
}
std::optional<std::string> doseAfter(const std::string& line, size_t pos) {
  // The search starts at the name's position, so an amount written before the drug is not credited
  // to it. pos is a UTF-16 index, not a byte offset.
  auto a = amountInText(line, pos);
  if (!a || (!a->unit.empty() && a->unit[0] == '%')) return std::nullopt;
  return a->big + " " + a->unit;
}
LinePick chip(const CardLine& l, const std::string& name, const std::string& amount, const char* by) {
  LinePick p;
  p.field = l.field;
  p.idx = l.idx;
  p.line = l.text;
  p.name = name;
  p.amount = amount;
  p.by = by;
  return p;
}
}  // namespace

// The first pass looks for a drug the query names, even if a dose is already shown. The second
// takes the first known drug with an amount, and runs only when the shown text has no dose.
std::optional<LinePick> doseChip(const Card& card, const std::vector<Drug>& drugs, const std::vector<std::string>& tokens,
                                 const DoseChipShown& shown, const AnswerExclusion& ex) {
  std::vector<CardLine> lines;
  for (const auto& l : candidateLines(card))
    if (!excludedLine(l.text, ex)) lines.push_back(l);
  std::set<std::string> excludedNames;
  for (const auto& d : drugs)
    if (ex.drugs.count(d.id)) excludedNames.insert(nameStem(d.name_ko));
  static const JsRegex hangulOnly = JsRegex::literal("^[가-힣]{2,}$");
  std::vector<std::string> names;
  auto add = [&](const std::string& n) {
    if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  static const std::set<std::string> poisonWords = {"과다복용", "과량복용", "과량", "과다", "중독", "음독", "od"};
  bool poisoning = false;
  for (const auto& t0 : tokens) {
    U t = lower(toU16(t0));
    poisoning = poisoning || poisonWords.count(toU8(t));
    if (t.size() < 2 || (t[0] >= u'0' && t[0] <= u'9')) continue;
    for (const auto& d : drugs) {
      U stem = toU16(nameStem(d.name_ko));
      bool aliasHit = std::any_of(d.aliases.begin(), d.aliases.end(), [&](const std::string& a) {
        return lower(noSpaces(toU16(a))) == t;
      });
      bool stemHit = stem.size() >= 2 && (startsWith(stem, t) || startsWith(t, stem));
      if (!aliasHit && !stemHit) continue;
      add(toU8(stem));
      // Hangul aliases are added beside the stem because a card line may use either spelling;
      // aliases in other scripts are not searched for.
      for (const auto& a : d.aliases)
        if (hangulOnly.test(a)) add(a);
    }
    for (const auto& x : extraNames())
      if (has(lower(noSpaces(toU16(x.name))), t)) add(x.name);
  }
  std::vector<KnownName> known = knownNames(drugs, ex);
  bool shownHasName = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return lineHas(shown.text, n); });
  // If the shown text already names one of the query's drugs, a chip for it would repeat the
  // answer, so this pass is skipped.
  if (!names.empty() && !shownHasName) {
    for (const auto& l : lines) {
      U line = toU16(l.text);
      for (const auto& n : names) {
        if (excludedNames.count(n)) continue;
        U n16 = toU16(n);
        size_t at = line.find(n16);
        if (at == U::npos || inAvoidList(line, at, n16.size())) continue;
        size_t colonBefore = line.rfind(u':', at);
        size_t colonAfter = line.find(u':', at + n16.size());
        // In a poisoning query, a name before the line's first colon is the substance taken, not
        // the treatment. For "A: B 150 mg" with A in the query, the chip shows B and its amount,
        // searched from the colon on.
        if (poisoning && colonBefore == U::npos && colonAfter != U::npos) {
          auto treat = firstKnown(line, colonAfter, known);
          if (!treat) continue;
          auto amount = doseAfter(l.text, treat->pos);
          if (!amount) continue;
          return chip(l, treat->name->name, *amount, "query");
        }
        if (auto amount = doseAfter(l.text, at)) return chip(l, n, *amount, "query");
      }
    }
  }
  if (shown.hasDose) return std::nullopt;
  for (const auto& l : lines) {
    // Skips the primary line already on display, so the chip does not repeat it.
    if (l.field == "primary" && shown.lineIdx && l.idx == *shown.lineIdx) continue;
    U line = toU16(l.text);
    auto first = firstKnown(line, 0, known);
    if (!first) continue;
    // While a hero drug is pending, an alternatives line counts only if its first known drug is
    // that same one. Primary lines are not held to this.
    if (shown.pendingHero && l.field == "alternatives" && first->name->name != *shown.pendingHero) continue;
    if (auto amount = doseAfter(l.text, first->pos)) return chip(l, first->name->name, *amount, "first");
  }
  return std::nullopt;
}

// An unknown field name falls back to primary, and the returned field says so. Without a target,
// or when no line contains its text, nothing is raised.
std::optional<LinePick> raisedLine(const Card& card, const std::optional<RaiseTarget>& target, const AnswerExclusion& ex) {
  if (!target) return std::nullopt;
  std::string field = target->field;
  const Texts* lines = &card.primary;
  if (field == "alternatives") lines = &card.alternatives;
  else if (field == "pediatric") lines = &card.pediatric;
  else if (field == "cautions") lines = &card.cautions;
  else field = "primary";
  static const JsRegex warn = JsRegex::literal("피할|쓰지 않|금기|금지|주지 않|하지 말");
  for (size_t i = 0; i < lines->size(); ++i) {
    const std::string& l = (*lines)[i];
    if (!lineHas(l, target->contains)) continue;
    // The first line containing the text decides: if it is excluded or warns against use, the
    // search ends with no result instead of trying later lines. Only its first 50 UTF-16 units are
    // checked for a warning, so one written further on does not block it.
    if (warn.test(toU16(l).substr(0, 50)) || excludedLine(l, ex)) return std::nullopt;
    LinePick p;
    p.field = field;
    p.idx = int(i);
    p.line = l;
    return p;
  }
  return std::nullopt;
}

}  // namespace tivra
