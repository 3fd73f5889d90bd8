// The clock's rules read from the sheet's lines, and the cycle bar and epinephrine state at a moment.
#include "lib/codelog/time_rules.h"

#include <algorithm>
#include <cmath>

#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// Reads timing rules out of the Korean wording of the sheet's lines and works out from the log
// where the current cycle and the epinephrine interval stand. timeRules and amioMax extract
// numbers through the patterns below; cycleInfo and epiInfo combine such numbers with the log's
// latest events and the given time. Rules are in minutes, while log times are in milliseconds,
// hence the factor 60000.
bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Gives nothing when the text is absent, does not match or yields no finite number, so callers can
// chain fallbacks.
std::optional<double> numberOf(const JsRegex& re, const OptText& text, size_t group = 1) {
  if (!text) return std::nullopt;
  auto m = re.exec(*text);
  if (!m) return std::nullopt;
  double n = jsNumber(m->u8(group));
  return std::isfinite(n) ? std::optional(n) : std::nullopt;
}

const JsRegex& reCycle() {
  static const JsRegex r = JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*분\\s*CPR\\s*후\\s*리듬\\s*확인");
  return r;
}
const JsRegex& reSwap() {
  static const JsRegex r = JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*분마다\\s*압박자\\s*교대");
  return r;
}
const JsRegex& reEvery() {
  static const JsRegex r = JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*[–-]\\s*(\\d+(?:\\.\\d+)?)\\s*분마다");
  return r;
}
const JsRegex& reOnceMore() {
  static const JsRegex r = JsRegex::literal("(\\d+(?:\\.\\d+)?)\\s*분\\s*뒤\\s*1회\\s*더");
  return r;
}
// Captures both ends of the range, but timeRules reads only group 1: "2차 (5–10분)" sets a mark at
// minute 5.
const JsRegex& reSecond() {
  static const JsRegex r = JsRegex::literal("2차\\s*\\(\\s*(\\d+(?:\\.\\d+)?)\\s*[–-]\\s*(\\d+(?:\\.\\d+)?)\\s*분\\s*\\)");
  return r;
}

// Keeps one mark per minute. A later line for the same minute adds its row id once, and the first
// label stays.
void addMark(std::vector<TimeMark>& marks, double minute, const std::string& label, const std::string& rowId) {
  for (TimeMark& m : marks)
    if (m.minute == minute) {
      if (std::find(m.rowIds.begin(), m.rowIds.end(), rowId) == m.rowIds.end()) m.rowIds.push_back(rowId);
      return;
    }
  marks.push_back({minute, label, {rowId}});
}
}  // namespace

bool isEpiLine(const PrepLine& l) { return startsWith(l.item, "에피네프린") && l.route != "ETT"; }
bool isAmioLine(const PrepLine& l) { return startsWith(l.item, "아미오다론"); }

std::optional<int> amioMax(const std::vector<PrepLine>& lines) {
  static const JsRegex times = JsRegex::literal("최대\\s*(\\d+)\\s*회");
  static const JsRegex nth = JsRegex::literal("(\\d+)\\s*차", "g");
  std::optional<int> best;
  auto take = [&](double n) {
    // Keeps the largest count found, so lines named "1차" and "2차" together give 2.
    if (std::isfinite(n) && n > 0 && (!best || n > *best)) best = static_cast<int>(n);
  };
  for (const PrepLine& l : lines) {
    if (!isAmioLine(l)) continue;
    if (auto n = numberOf(times, l.repeat)) take(*n);
    for (const RegexMatch& m : nth.matchAll(toU16(l.item))) take(jsNumber(m.u8(1)));
  }
  return best;
}

// Without a known maximum the answer is false, however many doses were recorded.
bool amioDone(const CodeLog& log, std::optional<int> max) { return max && countOf(log, "amio") >= *max; }

TimeRules timeRules(const std::vector<PrepLine>& lines) {
  TimeRules r;
  for (const PrepLine& l : lines)
    if (!r.cycleMin && l.kind == "energy") r.cycleMin = numberOf(reCycle(), l.repeat);
  // The compressor change interval is only a fallback, so this loop runs after all energy lines
  // have been tried.
  for (const PrepLine& l : lines)
    if (!r.cycleMin) r.cycleMin = numberOf(reSwap(), l.text);
  for (const PrepLine& l : lines) {
    if (r.epi || !isEpiLine(l) || !l.repeat) continue;
    if (auto m = reEvery().exec(*l.repeat)) {
      double a = jsNumber(m->u8(1)), b = jsNumber(m->u8(2));
      if (std::isfinite(a) && std::isfinite(b)) r.epi = EpiInterval{a, b};
    }
  }
  for (const PrepLine& l : lines) {
    auto once = numberOf(reOnceMore(), l.repeat);
    // The line's text is searched only when its repeat wording gives no number.
    if (!once) once = numberOf(reOnceMore(), l.text);
    if (once) addMark(r.marks, *once, l.item, l.rowId);
    if (auto second = numberOf(reSecond(), l.note)) addMark(r.marks, *second, "2차 약", l.rowId);
  }
  std::stable_sort(r.marks.begin(), r.marks.end(), [](const TimeMark& a, const TimeMark& b) { return a.minute < b.minute; });
  return r;
}

CycleInfo cycleInfo(const CodeLog& log, double now, double cycleMin) {
  CycleInfo c;
  const CodeEvent* shock = lastOf(log, "shock");
  c.fromShock = shock != nullptr;
  // The latest shock restarts the cycle. Without a shock the clock's start counts, and without a
  // clock the elapsed time is zero.
  double base = shock ? shock->at : log.startedAt.value_or(now);
  double cycle = cycleMin * 60000;
  double elapsed = std::max(0.0, now - base);
  // Written as a negation so that NaN is caught along with zero and negative lengths, before the
  // division.
  if (!(cycle > 0)) return c;
  double pos = std::fmod(elapsed, cycle);
  // Counts from 1. With a 2-minute cycle, 250000 ms elapsed gives position 10000, cycle 3 and
  // 110000 ms left.
  c.n = static_cast<int>(std::floor(elapsed / cycle)) + 1;
  c.leftMs = cycle - pos;
  c.frac = pos / cycle;
  return c;
}

std::string cycleText(const CycleInfo& c, double cycleMin) {
  std::string m = format::num(cycleMin);
  std::string left = clockText(c.leftMs) + " 남음";
  if (c.fromShock)
    return (c.n == 1 ? "충격 뒤 첫 " + m + "분" : "충격 뒤 " + std::to_string(c.n) + "번째 " + m + "분") + " · " + left;
  return m + "분 주기 " + std::to_string(c.n) + "번째 · " + left;
}

EpiState epiInfo(const CodeLog& log, double now, const std::optional<EpiInterval>& rule) {
  EpiState s;
  const CodeEvent* last = lastOf(log, "epi");
  if (!last) return s;
  s.sinceMs = std::max(0.0, now - last->at);
  s.level = "ok";
  if (!rule) return s;
  // The upper limit is tested first because a time past it is past the lower one too. For 3–5
  // minutes, "due" begins at 180000 ms and "late" at 300000 ms.
  if (s.sinceMs >= rule->to * 60000) s.level = "late";
  else if (s.sinceMs >= rule->from * 60000) s.level = "due";
  return s;
}

}  // namespace tivra
