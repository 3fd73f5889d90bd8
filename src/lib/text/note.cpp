// publicNote, sourceTitle and doseNote.
#include "lib/text/note.h"

#include <vector>

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
const JsRegex& internalRe() {
  static const JsRegex re = JsRegex::literal(
      R"(x-(?:kr|prep|hirisk|verify\d*)|\bp-[A-I]\b|\bref-[A-Z]{1,3}\b|itemSeq|labels\.json|ampMl|되살리|미기재\(0\)|#\d|§\s*\d|\bs9\b|night\d+|\[재검증\]|\[국내 제형 확인\])");
  return re;
}
bool internal(const std::u16string& s) { return internalRe().test(std::u16string_view(s)); }

// Segments at " · " outside parentheses.
std::vector<std::u16string> topSegments(const std::u16string& s) {
  std::vector<std::u16string> out;
  std::u16string cur;
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'(') ++depth;
    else if (c == u')' && depth > 0) --depth;
    // The separator is three UTF-16 units: i += 2 and the loop's own step pass it. In "a (b · c) ·
    // d" the first one lies at depth 1, so the segments are "a (b · c)" and "d". An unclosed "("
    // keeps the rest of the text in one segment.
    if (depth == 0 && s.compare(i, 3, u" · ") == 0) {
      out.push_back(cur);
      cur.clear();
      i += 2;
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  return out;
}
std::string collapse(const std::string& s) {
  static const JsRegex spaces = JsRegex::literal(" {2,}", "g");
  return jsTrim(spaces.replace(s, " "));
}
}  // namespace

std::string publicNote(const std::optional<std::string>& note) {
  if (!note || note->empty()) return "";
  std::u16string s = toU16(*note);
  if (!internal(s)) return jsTrim(*note);
  static const JsRegex marks = JsRegex::literal(R"(\s*\[(?:재검증|국내 제형 확인)\])", "g");
  static const JsRegex groups = JsRegex::literal(R"(\s*\((?:[^()]|\([^()]*\))*\))", "g");
  static const JsRegex times = JsRegex::literal(R"(^\d+(?:\.\d+)?배$)");
  // These marks go first because internalRe matches them too: left in place, they would cost the
  // whole segment its text.
  s = marks.replace(std::u16string_view(s), u"");
  // A bracketed group is dropped only when it holds a marker itself. The pattern takes one level
  // of nested brackets, so a marker in the inner pair removes the outer group as well.
  s = groups.replace(std::u16string_view(s), [](const RegexMatch& m) { return internal(m.str()) ? u"" : m.str(); });
  std::vector<std::u16string> kept;
  bool memo = false, first = true;
  for (const auto& raw : topSegments(s)) {
    std::u16string seg = toU16(jsTrim(toU8(raw)));
    if (seg.empty()) continue;
    bool isFirst = first;
    first = false;
    // Nothing from this segment on is kept, whereas other internal segments are skipped one at a
    // time.
    if (seg.rfind(u"x-verify", 0) == 0) break;
    if (internal(seg)) {
      if (isFirst) memo = true;
      continue;
    }
    // A bare multiplier such as "1.5배" is dropped only after an internal first segment, and stays
    // in other notes.
    if (memo && times.test(std::u16string_view(seg))) continue;
    kept.push_back(seg);
  }
  std::string out;
  for (const auto& k : kept) out += (out.empty() ? "" : " · ") + toU8(k);
  return collapse(out);
}

std::string sourceTitle(const std::optional<std::string>& title) {
  if (!title) return "";
  static const JsRegex night = JsRegex::literal(R"(night\d)");
  if (!night.test(*title) && title->find("되살리기") == std::string::npos) return *title;
  // The order matters: the longer phrases go before the bare "night12" pattern, which would
  // otherwise take the word they end in and leave the rest of the phrase standing.
  static const std::vector<JsRegex> steps = {
      JsRegex::literal(R"(\s*·\s*식약처 API 원문 대조 night\d+)", "g"),
      JsRegex::literal(R"(\s*[—–-]\s*원문 직접 대조 night\d+)", "g"),
      JsRegex::literal(R"(\s*\(night\d+[^)]*\))", "g"),
      JsRegex::literal(R"(night\d+(?:\s*되살리기)?\s*)", "g"),
  };
  std::string t = *title;
  for (const auto& re : steps) t = re.replace(t, "");
  // What is left of this word becomes a space and not nothing, so that its neighbours do not run
  // together; collapse then removes a space at either end.
  static const JsRegex revive = JsRegex::literal(R"(\s*되살리기\s*)", "g");
  t = revive.replace(t, " ");
  return collapse(t);
}

std::string doseNote(const std::optional<std::string>& note) {
  if (!note) return "";
  static const JsRegex times = JsRegex::literal(R"(×\s*체중)");
  if (!times.test(*note)) return *note;
  static const JsRegex sep = JsRegex::literal(" · ");
  // Only the start of a segment is cut: "mg/kg × 체중 = mg, 1일 3회" leaves "1일 3회", and a segment
  // that was all template comes out empty and is skipped below.
  static const JsRegex tmpl = JsRegex::literal(R"(^[A-Za-z가-힣\/]+\s*×\s*체중(?:\s*=\s*[A-Za-z가-힣\/]+)?\s*[,—]?)");
  std::string out;
  for (const auto& seg : sep.split(toU16(*note))) {
    std::string s = jsTrim(tmpl.replace(toU8(seg), ""));
    if (!s.empty()) out += (out.empty() ? "" : " · ") + s;
  }
  return out;
}

}  // namespace tivra
