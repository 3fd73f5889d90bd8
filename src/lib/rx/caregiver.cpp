// The caregiver leaflet (see caregiver.h).
#include "lib/rx/caregiver.h"

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/rx/words.h"

namespace tivra {
namespace {

// An empty search text returns early, because find would match it at position 0 and the
// replacement would be put in front of the string.
std::string replaceFirst(std::string s, const std::string& what, const std::string& with) {
  if (what.empty()) return s;
  size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
  return s;
}
// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at each position and
// the loop would not end.
std::string replaceAll(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

const Drug* findDrug(const std::vector<Drug>& drugs, const std::string& id) {
  for (const auto& d : drugs)
    if (d.id == id) return &d;
  return nullptr;
}

// Takes amountBare before amount and drops the " (1회 최대 …)" note. The "처음 A, 이후 B" form is the one
// lineFor writes for a different first dose: "처음 10 mL, 이후 5 mL" becomes "처음에 10 mL, 그다음부터 한 번에 5
// mL".
std::string doseWords(const RxLine& l) {
  static const JsRegex most = JsRegex::literal(" \\(1회 최대 [^()]*\\)", "g");
  static const JsRegex firstThen = JsRegex::literal("^처음 (.+), 이후 (.+)$");
  std::string a = most.replace(std::string_view(l.amountBare.value_or(l.amount)), std::string_view(""));
  if (auto m = firstThen.exec(std::string_view(a))) return "처음에 " + m->u8(1) + ", 그다음부터 한 번에 " + m->u8(2);
  return "한 번에 " + a;
}

}  // namespace

std::string plainFreq(const std::string& freq) {
  struct Rule {
    JsRegex re;
    std::string (*plain)(const RegexMatch&);
  };
  // The patterns are anchored at both ends, so a rule applies only when it describes the whole
  // frequency, and the first match wins. Extra words such as a timing stop a match, which is why
  // caregiverText takes the timing out first. Group 2 is tested before use because the daily limit
  // in brackets is optional.
  static const std::vector<Rule> rules = {
      {JsRegex::literal("^(\\S+)시간 간격 필요시(?: \\(하루 (\\S+)회까지\\))?$"),
       [](const RegexMatch& m) {
         return "필요할 때 " + m.u8(1) + "시간 간격으로" + (m.groups[2] ? ", 하루 " + m.u8(2) + "번까지" : "");
       }},
      {JsRegex::literal("^(\\S+)시간 간격(?: \\(하루 (\\S+)회까지\\))?$"),
       [](const RegexMatch& m) {
         return m.u8(1) + "시간 간격으로" + (m.groups[2] ? ", 하루 " + m.u8(2) + "번까지" : "");
       }},
      {JsRegex::literal("^1일 (\\S+)회$"), [](const RegexMatch& m) { return "하루 " + m.u8(1) + "번"; }},
      {JsRegex::literal("^1일 (\\S+)회 필요시$"),
       [](const RegexMatch& m) { return "필요할 때, 하루 " + m.u8(1) + "번까지"; }},
      {JsRegex::literal("^1회$"), [](const RegexMatch&) { return std::string("1번"); }},
      {JsRegex::literal("^1회, (\\S+)일 뒤 1회 더$"),
       [](const RegexMatch& m) { return "1번, " + m.u8(1) + "일 뒤에 1번 더"; }},
      {JsRegex::literal("^격일$"), [](const RegexMatch&) { return std::string("이틀에 한 번"); }},
      {JsRegex::literal("^주 1회$"), [](const RegexMatch&) { return std::string("일주일에 한 번"); }},
      {JsRegex::literal("^월 1회$"), [](const RegexMatch&) { return std::string("한 달에 한 번"); }},
      {JsRegex::literal("^(\\S+)일마다$"), [](const RegexMatch& m) { return m.u8(1) + "일에 한 번"; }},
  };
  for (const auto& r : rules)
    if (auto m = r.re.exec(std::string_view(freq))) return r.plain(*m);
  // Wording that no rule covers keeps its text and only has "회" after a digit turned into "번": "1일
  // 2회 (하루 최대 300 mg)" becomes "1일 2번 (하루 최대 300 mg)".
  static const JsRegex times = JsRegex::literal("(\\d)회", "g");
  return times.replace(std::string_view(freq), std::string_view("$1번"));
}

std::string caregiverText(const RxResult& result, const std::vector<Drug>& drugs) {
  // Returning before the heading is built keeps an empty prescription from giving a leaflet with a
  // heading only.
  if (result.lines.empty()) return "";
  std::vector<std::string> out{CAREGIVER_HEAD + replaceAll(result.patient, " (나이로 추정)", "")};
  static const JsRegex parens = JsRegex::literal("\\([^()]*\\)", "g");
  static const JsRegex timesWord = JsRegex::literal("1일 (\\S+?)회", "g");
  for (const auto& l : result.lines) {
    // freqOf writes an infusion as "2시간에 걸쳐". Such a line reads "2시간 동안" and then the amount, and
    // it takes no class, timing or days.
    if (contains(l.freq, "시간에 걸쳐")) {
      out.push_back("• " + l.product + ": " + replaceFirst(l.freq, "에 걸쳐", " 동안") + " " + l.amount);
    } else {
      std::string freq = l.freq;
      // freqOf has already put the timing into the frequency, either after it ("1일 3회 식후") or
      // before "필요시" ("식후 필요시"). Both places are cleared so that the anchored rules of plainFreq
      // can match; the timing is added again below as its own part.
      if (l.timing) {
        freq = replaceFirst(freq, " " + *l.timing, "");
        freq = replaceFirst(freq, *l.timing + " ", "");
      }
      // The class is shown without its bracketed parts. It stays empty when the drug is not found
      // or has no class, and then the line has no brackets after the product.
      std::string cls;
      if (const Drug* d = findDrug(drugs, l.drugId); d && d->class_)
        cls = jsTrim(parens.replace(std::string_view(*d->class_), std::string_view("")));
      std::string s = "• " + std::string(l.optional ? "(필요하면) " : "") + l.product + (cls.empty() ? "" : " (" + cls + ")") +
                      ": " + doseWords(l);
      if (!freq.empty()) s += ", " + plainFreq(freq);
      if (l.timing) s += ", " + *l.timing;
      if (l.days) s += ", " + *l.days + " 동안";
      out.push_back(s);
    }
    // Later titration steps go on an indented line of their own, for infusion lines too, with "1일
    // 2회" reworded as "하루 2번".
    if (l.then) out.push_back("  그다음: " + timesWord.replace(std::string_view(*l.then), std::string_view("하루 $1번")));
  }
  if (result.join == "또는") out.push_back(CAREGIVER_EITHER_OR);
  return joinTexts(out, "\n");
}

}  // namespace tivra
