// The query parser's regular expressions and shared text helpers.
#include "lib/parse/patterns.h"

#include <cmath>

#include "lib/text/jsnum.h"
#include "lib/text/utf16.h"

namespace tivra::parse {
namespace {

// An unsigned whole or decimal number. Its inner group does not capture, so placing it in a larger
// pattern leaves that pattern's group numbers alone.
const std::string NUM = "\\d+(?:\\.\\d+)?";

JsRegex re(const std::string& p, const char* flags = "") { return JsRegex::literal(p, flags); }

// A phrase whose letters may be typed with spaces between them.
std::string spaced(std::string_view phrase) {
  // Splitting by UTF-16 unit gives one Hangul syllable per step, where splitting the UTF-8 bytes
  // would break letters apart. "과량" becomes "과\s*량", which also finds "과 량". Characters are not
  // escaped, so a phrase must not hold regex signs.
  std::u16string u = toU16(phrase);
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    if (i) out += "\\s*";
    out += toU8(u.substr(i, 1));
  }
  return out;
}

// Joins the words into one alternation, each passed through spaced. The result has no capture
// groups.
std::string odWordPattern() {
  const char* words[] = {"과다복용", "과량복용", "과다", "과량", "음독", "마심", "마셨", "삼킴", "삼켰", "먹었", "먹음",
                         "먹고안깨", "중독", "통째", "많이먹", "락스", "표백제", "세제", "퐁퐁", "빙초산", "부동액",
                         "쥐약", "농약"};
  std::string p;
  for (const char* w : words) {
    if (!p.empty()) p += '|';
    p += spaced(w);
  }
  return p;
}

// Builds the patterns by position: the order here must be exactly the field order of Patterns. As
// all fields have the same type, a swapped or misplaced entry would still compile and give the
// wrong pattern to a field. Add a pattern in both places at the same spot.
Patterns build() {
  // Keeps an age from being taken for a duration: in "두통 3달" the months are a duration, while "3달
  // 된 아기" is left for readPatient.
  const std::string notAgeAfter = "(?!\\s*(?:된|짜리|아기|아이|애기|남아|여아|영아))";
  // The parser's steps read captures by number, for example groups 1 to 4 of sexAge and 1 to 3 of
  // ageDay and count. Any group added inside a pattern should be non-capturing, or the numbers
  // used by its callers must change with it.
  return Patterns{
      re("(?<=^|\\s)(?:dx|cc|a|s|o|p|pi|hx|ddx|r\\/o|impression)\\s*[):]", "i"),
      re("(?<=^|\\s)[가-힣](?: [가-힣]){1,5}(?=\\s|$)"),
      re("^[남여] | [남여]$"),
      re("(?<!\\d)" + NUM + "\\s*(?:mg|mcg|㎎|밀리그램)\\s*\\/\\s*(?:kg|㎏|키로)", "i"),
      re("\\bc\\.?\\s*(?:difficile|diff)\\b", "i"),
      re("\\bN\\s*\\/\\s*S\\b", "i"),
      re("\\bH\\s*\\/\\s*S\\b", "i"),
      re("\\bD\\s*\\/\\s*W\\b", "i"),
      re("(?<!\\d)(" + NUM + ")\\s*(?:미리|밀리)(?!리터|리)(?=\\s|$)"),
      re("(?<!\\d)(" + NUM + ")\\s*(?:그람|그램)(?=\\s|$)"),
      re("([가-힣]{2,})\\s+주(?=\\s|$)"),
      // pregnancy
      re("(?:임신|임산부|임부|IUP|GA)\\s*(\\d{1,2})(?:\\+\\d)?\\s*(?:weeks|week|wk|w|주)(?![A-Za-z가-힣])", "i"),
      re("(?:임신부|임신|임산부|임부)\\s*중?\\s*(?:구토|오심|구역)"),
      re("입덧|임신|임산부|임부|\\bIUP\\b", "i"),
      re("수유|모유|산모|출산\\s*후|산후(?!\\s*(?:출혈|우울))"),
      re("투석|\\bHD\\b", "i"),
      re("(?<=[A-Za-z가-힣])(?:eGFR|GFR|CrCl|Cr|BST|HbA1c|TSH|LDL)(?=[\\s:=]*\\d)"),
      re("(?<=[A-Za-z가-힣])\\d+(?=(?:일분|일치|일)(?![가-힣]))"),
      re("(?<![A-Za-z])[A-Za-z]{3,}(?=[가-힣])"),
      // durations, prescription and elapsed days, refill
      re("(?<=.)(?<!생후|생후 |\\d|\\.)(\\d{1,2})달" + notAgeAfter),
      re("(?<=^|\\s)([A-Za-z가-힣]{2,})\\s+\\d{1,2}\\s*(?:weeks|week|wk|주)(?:째|간|동안)?"
         "(?!\\s*(?:된|짜리|아기|아이|애기|남아|여아|영아|신생아))", "i"),
      re("(?<=^|\\s)(?<!생후\\s)(\\d{2,3})(?:일분|일치|일)(?![가-힣])"
         "(?!\\s*(?:된|짜리|아기|아이|애기|영아|신생아|남아|여아))"),
      re("(?<!\\d)(\\d+)\\s*일\\s*(?:째|간|동안|계속|넘게|넘어|넘음|전부터|전에|전)(?![가-힣])"),
      re("(?<=^|\\s)(?:리필|재처방|처방연장|연장)(?=\\s|$)"),
      // chart labels
      re("(?<![A-Za-z])(?:weight|wt|bw)\\s*[:=]?\\s*(" + NUM + ")(?![\\d.])(?!\\s*(?:kg|키로|킬로))", "i"),
      re("(?<![A-Za-z])(?:Age|age)\\s*[:=]?\\s*(" + NUM + ")(?![\\d.])(?!\\s*(?:개월|세|살|(?:months|month|mo|m|years|year|yrs|yr|yo|y)(?![A-Za-z])))"),
      re("(?<![A-Za-z])(?:Age|age)\\s*[:=]?(?=\\s*\\d)"),
      re("(?<![A-Za-z])(?:weight|wt|bw)(?![A-Za-z])\\s*[:=]?", "i"),
      re("(?<![A-Za-z])r\\/o(?![A-Za-z])", "i"),
      re("(?<![A-Za-z0-9])x\\s*" + NUM + "\\s*(?:days|day|d|weeks|week|wk|hr|h|일)(?![A-Za-z0-9])", "i"),
      re("(?<![A-Za-z0-9])(?:([FM])\\/(\\d{1,3})|(\\d{1,3})\\/([FM]))(?![A-Za-z0-9])"),
      re("(?<![\\d.])(\\d+)\\s*(?:yo|y|세|살)\\s*(\\d+)\\s*(?:mo|m|개월)(?![A-Za-z가-힣])", "i"),
      // patient values
      re("(?<!\\d)(" + NUM + ")\\s*(?:kg|킬로|키로|㎏)", "i"),
      re("(?<![\\d.])(\\d{2,3}(?:\\.\\d)?)\\s*(?:cm|㎝|센티|센치)(?![A-Za-z])|(?<=^|\\s)키\\s*(\\d{2,3}(?:\\.\\d)?)(?=\\s|$)",
         "i"),
      re("(?<![\\d.])(" + NUM + ")\\s*(?:개월|달|months|month|mo|m)(?![A-Za-z])", "i"),
      re("(?:생후\\s*)?(?<![\\d.])(" + NUM + ")\\s*(?:weeks|week|wk|주)(?![A-Za-z가-힣])", "i"),
      re("생후\\s*(\\d+)\\s*일|(?<![\\d.])(\\d+)\\s*일\\s*된(?:\\s*(?:아기|신생아))?|(?<![\\d.])(\\d+)\\s*일\\s*(?:아기|영아|신생아|짜리)"),
      re("신생아"),
      re("할머니|할아버지|어르신|노인|고령"),
      re("(?:만\\s*)?(?<![A-Za-z\\d.])(" + NUM + ")\\s*(?:세|살|years|year|yrs|yr|yo|YO|y|Y)(?![a-z])"),
      re("생후"),
      // labs and vitals
      re("(?<=^|\\s)(?:(?:bp|혈압)\\s*)?(\\d{2,3})\\s*\\/\\s*(\\d{2,3})(?![\\d.])", "i"),
      re("(?<=^|\\s)(?:(심부|중심|고막|직장|체온|BT)\\s*)?(\\d{2}(?:\\.\\d)?)도(?![가-힣])", "i"),
      re("(?<=^|[\\s,])(CK|CPK|젖산|lactate|락테이트|삼투압|osmolality|Osm|(?:인산|인|phosphate|pH|P)(?=[\\s:=]))"
         "\\s*[:=]?\\s*(" + NUM + ")(?![\\d.A-Za-z가-힣])", "i"),
      re("(?<=^|[\\s,])((?:고|저)?)(혈당|BST|혈압|SBP|DBP|BP|eGFR|GFR|CrCl|Ccr|Cr|크레아티닌|K|칼륨|포타슘|Na|나트륨|Mg|"
         "마그네슘|Ca|칼슘|체온|BT|SpO2|산소포화도|HR|맥박|INR)\\s*[:=]?\\s*(" + NUM + ")(?:\\s*\\/\\s*(" + NUM + "))?"
         "(?![\\d.])(?!\\s*(?:mg|밀리그램|정|캡슐|ml|포|g)(?![A-Za-z/]))", "i"),
      re("^\\s*mmol", "i"),
      // overdose
      re("(?<![\\d.])(" + NUM + ")(?:\\s*~\\s*(" + NUM + "))?\\s*(알|정|캡슐|T)(?![A-Za-z가-힣])"),
      re("(?<!\\d)\\d+\\s*일분|1일\\s*\\d+\\s*회|하루\\s*\\d+\\s*(?:번|회)|(?<!\\d)\\d+\\s*T\\s*(?:qd|bid|tid|qid|hs)|mg\\s*\\d+\\s*T", "i"),
      re("한\\s*통|반\\s*병|한\\s*병|한\\s*움큼"),
      re(odWordPattern()),
      re("(?<!\\d)" + NUM + "\\s*(?:mg|g)\\s*\\/\\s*kg", "i"),
      re("(?<!\\d)" + NUM + "\\s*g(?![A-Za-z])", "i"),
      // sex and tokens
      re("여자아이|여아|여자|여성|할머니|남자아이|남아|남자|남성|할아버지|(?<=^|\\s|세)[남여](?=\\s|$)"),
      re("(?<=^|\\s)[FfMm](?=\\s|$)"),
      re("[\\s,\\/+·・･∙•‧ㆍᆞ]+"),
      re("^([^]{2,})(과다복용|과량|과다|중독)$"),
  };
}

// Builds the replacement for one match: "$&" gives the whole match, "$$" a dollar sign and "$1" to
// "$9" a group. For "500미리", "$1mg" gives "500mg". Only one digit is read, and anything else after
// a dollar sign is copied as it stands.
U16 expand(std::u16string_view text, const RegexMatch& m) {
  U16 out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'$' && i + 1 < text.size()) {
      char16_t d = text[i + 1];
      if (d == u'&') { out += m.str(); ++i; continue; }
      if (d == u'$') { out += u'$'; ++i; continue; }
      if (d >= u'1' && d <= u'9' && static_cast<size_t>(d - u'0') < m.groups.size()) {
        // A group that took no part in the match adds nothing, while a number beyond the pattern's
        // groups falls through and is copied literally.
        if (m.groups[d - u'0']) out += *m.groups[d - u'0'];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

const Patterns& patterns() {
  // Built on the first call and kept until the program ends, so references to it stay valid. The
  // language makes this first initialisation safe when threads call at once.
  static const Patterns p = build();
  return p;
}

U16 u16(std::string_view utf8) { return toU16(utf8); }

// Searches the original text from start to end and builds the result apart, so text returned by fn
// is never searched again. Callers may assign the result back to the string they passed, since
// that happens after the last read.
U16 sub(const JsRegex& re, std::u16string_view s, bool all, const std::function<U16(const RegexMatch&)>& fn) {
  U16 out;
  size_t pos = 0, last = 0;
  // The end position itself is included, so a pattern that can match nothing may still match after
  // the last character.
  while (pos <= s.size()) {
    auto m = re.exec(s, pos);
    if (!m) break;
    size_t end = m->index + m->str().size();
    out.append(s.substr(last, m->index - last));
    out += fn(*m);
    last = end;
    if (!all) break;
    // After an empty match the search moves one character on, or it would find the same spot
    // forever. The skipped character is copied below: putting "-" at every empty match of "ab"
    // gives "-a-b-".
    pos = end == m->index ? end + 1 : end;
    if (end == m->index && end < s.size()) {
      out += s[end];
      last = end + 1;
    }
  }
  // Copies what follows the last match, which is the whole text when nothing matched.
  if (last < s.size()) out.append(s.substr(last));
  return out;
}

U16 subText(const JsRegex& re, std::u16string_view s, bool all, std::u16string_view text) {
  return sub(re, s, all, [&](const RegexMatch& m) { return expand(text, m); });
}

// Also gives none for a group number the pattern lacks or text that is not a number. Callers may
// read the result unchecked only for a group that every match must fill.
std::optional<double> numOf(const RegexMatch& m, size_t group) {
  if (group >= m.groups.size() || !m.groups[group]) return std::nullopt;
  double v = jsParseFloat(toU8(*m.groups[group]));
  if (std::isnan(v)) return std::nullopt;
  return v;
}

// Converting a double outside int's range is undefined in C++, so the limits are tested before the
// cast: a typed 99999999999 becomes 2147483647. The cast drops any fraction, which is why callers
// with fractions floor or round first.
int toInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
  // applied.
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}

}  // namespace tivra::parse
