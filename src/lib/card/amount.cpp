// Amounts written in card sentences, daily totals split into single doses, and the daily fluid
// volume that leads a maintenance-fluid card.
#include <cmath>

#include "lib/calc/round.h"
#include "lib/card/text.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"

namespace tivra {

using namespace cardhero_detail;

namespace {
// Group 1 is the number or range, group 2 the unit, group 3 an optional per-time tail: "10
// mg/kg/일" splits into 10, mg/kg and /일. Longer units stand before their shorter beginnings, so
// mg/kg is tried before mg. The closing lookaheads refuse a unit that runs on into further
// letters.
const JsRegex& amountRe() {
  static const JsRegex re = JsRegex::literal(
      R"((\d+(?:[.,]\d+)?(?:\s*[~–-]\s*\d+(?:[.,]\d+)?)?)\s*)"
      R"((mg\/kg\/h|mcg\/kg\/min|mcg\/kg|µg\/kg|mg\/kg|mL\/kg|mEq\/kg|mmol\/kg|kcal\/kg|units\/kg|IU\/kg|U\/kg|g\/kg|)"
      R"(mcg\/min|mg\/min|mg\/h|mL\/h|mg|mcg|µg|g|mL|L|units|IU|U|단위|J|mEq|mmol|%))"
      R"((?:(\/(?:일|day|d|24h|24시간|회|dose|주|week|시간|hr|h|분|min))(?![A-Za-z])|(?![A-Za-z가-힣])))",
      "g");
  return re;
}
bool isPercent(const TextAmount& a) { return !a.unit.empty() && a.unit[0] == '%'; }

bool perDayTail(const std::string& unit) {
  static const JsRegex re = JsRegex::literal(R"(\/(?:일|day|d|24h|24시간)$)");
  return re.test(unit);
}
}  // namespace

// Returns the first amount that is not a percentage, and a percentage when nothing else is found:
// "5% 500 mL" gives 500 mL. The from argument, start and end count UTF-16 units, not bytes of the
// UTF-8 input.
std::optional<TextAmount> amountInText(std::string_view line8, size_t from) {
  static const JsRegex threshold = JsRegex::literal(R"([<>≤≥]\s*$)");
  static const JsRegex ws = JsRegex::literal(R"(\s+)", "g");
  U line = toU16(line8);
  std::optional<TextAmount> first;
  for (size_t at = from; at <= line.size();) {
    auto m = amountRe().exec(std::u16string_view(line), at);
    if (!m) break;
    // Moves on by at least one unit, which guarantees that the loop ends.
    at = m->index + std::max<size_t>(1, m->str().size());
    // A number right after a comparison sign is a limit, not a dose, so "<30 mg" is passed over.
    if (threshold.test(std::u16string_view(line).substr(0, m->index))) continue;
    TextAmount a;
    a.big = toU8(ws.replace(std::u16string_view(*m->groups[1]), u""));
    a.unit = m->u8(2) + m->u8(3);
    a.start = m->index;
    a.end = m->index + m->str().size();
    if (!isPercent(a)) return a;
    if (!first) first = a;
  }
  return first;
}

std::optional<int> dailySplit(std::string_view text8) {
  static const JsRegex half = JsRegex::literal("반은|절반");
  static const JsRegex bun = JsRegex::literal(R"(분([1-9])(?!\d))");
  static const JsRegex split = JsRegex::literal(R"(([1-9])\s*회\s*(?:로)?\s*(?:균등)?\s*(?:분할|나눠\s*투여|나누어\s*투여))");
  static const JsRegex div = JsRegex::literal(R"(÷([1-9])(?!\d))");
  static const JsRegex qh = JsRegex::literal(R"((?<![A-Za-z0-9_])q\s*(\d{1,2})\s*h(?![A-Za-z0-9_]))", "i");
  static const JsRegex once = JsRegex::literal(R"((?:1일|하루|\/일)\s*1회)");
  std::string text(text8);
  // Wording about halves means the parts may be unequal, so no count is given even if one follows.
  if (half.test(text)) return std::nullopt;
  // Written counts come before the interval: "분3", "3회 분할" and "÷3" each give 3, and the first
  // pattern that matches decides.
  for (const JsRegex* re : {&bun, &split, &div})
    if (auto m = re->exec(text)) return std::stoi(m->u8(1));
  if (auto m = qh.exec(text)) {
    int h = std::stoi(m->u8(1));
    // q8h gives 3. The test for h above 0 guards the remainder against division by zero, and an
    // interval that does not divide 24, such as q5h, falls through to the once-daily test.
    if (h > 0 && 24 % h == 0) return 24 / h;
  }
  if (once.test(text)) return 1;
  return std::nullopt;
}

// One sign is enough: a per-day unit, a daily-total phrase anywhere in the label, or such a phrase
// at the very start of the note.
bool isDailyRow(const WeightDose& row) {
  static const JsRegex label = JsRegex::literal(R"((?:하루|1일)\s*(?:총량|총용량|용량)|총량 \(하루\))");
  static const JsRegex note = JsRegex::literal(R"(^(?:하루|1일)\s*(?:총량|총용량))");
  return perDayTail(row.unit) || label.test(row.label) || (row.note && note.test(*row.note));
}

// The daily test comes first so that "q8h" on a row already given per dose does not divide it
// again. The label outranks the note.
std::optional<int> dailyRowSplit(const WeightDose& row) {
  if (!isDailyRow(row)) return std::nullopt;
  if (auto n = dailySplit(row.label)) return n;
  return row.note ? dailySplit(*row.note) : std::nullopt;
}

// Removes the same endings that perDayTail recognises, so the two patterns must change together:
// "mg/kg/일" becomes "mg/kg".
std::string unitPerDose(std::string_view unit) {
  static const JsRegex re = JsRegex::literal(R"(\/(?:일|day|d|24h|24시간)$)");
  return re.replace(std::string(unit), "");
}

// 3 gives "8시간마다 · 1일 3회"; 5 does not divide 24 and gives "1일 5회" without an interval.
std::string splitFreqText(int n) {
  if (n == 1) return "1일 1회";
  if (n > 0 && 24 % n == 0) return std::to_string(24 / n) + "시간마다 · 1일 " + std::to_string(n) + "회";
  return "1일 " + std::to_string(n) + "회";
}

// Turns a daily amount with a split into a single dose: "30~60 mg/kg/일 분3" gives "10~20", unit
// "mg/kg" and n 3, with the original kept in daily. Without a per-day unit or a split it returns
// nullopt.
std::optional<PerDoseText> perDoseInText(std::string_view line8, size_t from) {
  static const JsRegex clauseEnd = JsRegex::literal(R"([+·,;])");
  static const JsRegex paren = JsRegex::literal(R"(\([^)]*\))", "g");
  static const JsRegex keep = JsRegex::literal(R"(분할|나눠|분\d|q\d+h)");
  static const JsRegex rangeSign = JsRegex::literal(R"(\s*[~–-]\s*)");
  auto a = amountInText(line8, from);
  if (!a || !perDayTail(a->unit)) return std::nullopt;
  U line = toU16(line8);
  // The split is looked for only behind the amount and up to the next separator, so that a count
  // belonging to a later part of the line is not applied to this amount.
  U clause = line.substr(a->end);
  if (auto m = clauseEnd.exec(std::u16string_view(clause))) clause = clause.substr(0, m->index);
  // A bracket without split wording is blanked, as its numbers belong to something else; "(분3)" is
  // kept.
  clause = paren.replace(std::u16string_view(clause), [&](const RegexMatch& m) {
    return keep.test(std::u16string_view(m.str())) ? m.str() : U(u" ");
  });
  auto n = dailySplit(toU8(clause));
  if (!n) return std::nullopt;
  std::vector<U> ends = rangeSign.split(toU16(a->big));
  // A comma is read as a thousands mark and removed, so "1,000" becomes 1000.
  auto number = [](const U& s) {
    std::string t;
    for (char c : toU8(s))
      if (c != ',') t += c;
    return jsNumber(t);
  };
  double lo = number(ends.front()), hi = number(ends.back());
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  Pair per = splitDaily(Pair{lo, hi}, *n);
  PerDoseText out;
  out.big = ends.size() > 1 ? jsString(per.first) + "~" + jsString(per.second) : jsString(per.first);
  out.unit = unitPerDose(a->unit);
  out.n = *n;
  out.freq = splitFreqText(*n);
  out.daily = a->big + " " + a->unit;
  return out;
}

// Drops the parts of a note that merely state the daily total or its split: "1일 총용량 · 3회 분할 · 최대 2
// g" leaves "최대 2 g". Parts split at a comma are also joined again with the middle dot.
std::string dailyNoteRest(std::string_view note) {
  static const JsRegex sep = JsRegex::literal(R"( · |, )");
  static const JsRegex numParen = JsRegex::literal(R"(\(\s*\d+(?:\.\d+)?(?:\s*[~–-]\s*\d+(?:\.\d+)?)?\s*\))", "g");
  static const std::vector<JsRegex> drop = {
      JsRegex::literal(R"(^(?:1일|하루)\s*(?:총용량|총량|용량))"),
      JsRegex::literal(R"(^(?:하루)?\s*\d+\s*회\s*(?:로)?\s*(?:분할|나눠))"),
      JsRegex::literal(R"(^mg\/kg\/일)"),
      JsRegex::literal(R"(^하루 용량\s*÷)"),
  };
  std::string out;
  for (const U& part : sep.split(toU16(note))) {
    // Bracketed numbers go first, so a part made of nothing else becomes empty and is skipped.
    U p = trim(numParen.replace(std::u16string_view(part), u""));
    if (p.empty()) continue;
    bool dropped = false;
    for (const auto& re : drop) dropped = dropped || re.test(std::u16string_view(p));
    if (!dropped) out += (out.empty() ? "" : " · ") + toU8(p);
  }
  return out;
}

std::optional<VolumeLead> volumeLead(const Card& card, const std::vector<Drug>& drugs) {
  static const JsRegex volume = JsRegex::literal(R"((\d+(?:\s*~\s*\d+)?)\s*mL\/kg\/일)");
  static const JsRegex ws = JsRegex::literal(R"(\s+)", "g");
  static const JsRegex holliday = JsRegex::literal("holliday", "i");
  static const JsRegex runs = JsRegex::literal(R"((?<!\d)\d+(?!\d)(?!\s*kg)(?=\s*(?:mL|\+|\(|$)))", "g");
  if (card.primary.empty()) return std::nullopt;
  auto m = volume.exec(card.primary[0]);
  if (!m) return std::nullopt;
  // A drug named ahead of the volume makes the line that drug's dose, so it must not lead the card
  // as a fluid volume.
  if (auto mention = firstDrugMention(card, drugs); mention && mention->lineIdx == 0 && mention->pos < m->index)
    return std::nullopt;
  VolumeLead lead;
  lead.adult = {toU8(ws.replace(std::u16string_view(*m->groups[1]), u"")), 0};
  for (size_t i = 0; i < card.primary.size(); ++i) {
    U line = toU16(card.primary[i]);
    size_t at = line.find(u"mL/kg/일");
    if (at == U::npos || !holliday.test(std::u16string_view(line))) continue;
    // Starts eight units before the unit text to catch the number in front of it without the rest
    // of the sentence; near the start of the line it takes the whole line.
    U from = line.substr(at >= 8 ? at - 8 : 0);
    std::string nums;
    // Numbers followed by kg are weights and are left out: "100 mL/kg/일 (10 kg) + 50 + 20 mL"
    // gives "100/50/20".
    for (const auto& r : runs.matchAll(from)) nums += (nums.empty() ? "" : "/") + r.u8();
    if (!nums.empty()) lead.child = VolumeLead::Part{nums, int(i)};
    break;
  }
  return lead;
}

}  // namespace tivra
