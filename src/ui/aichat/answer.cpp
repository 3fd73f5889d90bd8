// Card answers with quote cards, their sources line, and free answers.
#include "ui/aichat/answer.h"

#include <algorithm>

#include "lib/cite/cite.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "ui/html.h"

namespace tivra::ui::aichat {
namespace {

// Matches [L1] up to four digits. The digit limit also keeps std::stoi on group 1 within int
// range.
const JsRegex& lineTag() {
  static const JsRegex re = JsRegex::literal("\\[L(\\d{1,4})\\]", "g");
  return re;
}

// The head of a quoted line ("처방: ...") and its body.
struct HeadBody {
  std::string head, body;
};
// The head is at most 20 characters and ends at the first colon, which a space must follow: "처방:
// 10 mg" gives "처방" and "10 mg". Without such a head, the whole text is the body.
HeadBody splitHead(std::string_view text) {
  static const JsRegex re = JsRegex::literal("^([^:]{1,20}): ([\\s\\S]*)$");
  if (auto m = re.exec(text)) return {m->u8(1), m->u8(2)};
  return {"", std::string(text)};
}

// Takes the white space before the reference too, so "10 mg [S12]" becomes "10 mg". The lookahead
// stops a longer number such as S123456 from matching as S12345.
const JsRegex& sourceRef() {
  static const JsRegex re = JsRegex::literal("\\s*\\[?(S\\d{1,5})\\]?(?![\\d])", "g");
  return re;
}

// The body without source references, trimmed, without source names in parentheses.
SplitCite cleanBody(std::string_view body) { return splitCite(jsTrim(sourceRef().replace(body, ""))); }

bool isStripChar(char16_t c) {
  return c == u',' || c == u'·' || c == u':' || c == u'—' || c == u'/' || c == u'|' || c == u'-' || c == u' ' ||
         c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u00a0' || c == u'\u3000';
}

// Turns the text between quote cards into one paragraph, or "" when nothing is left. Tags that
// lineTag does not match, such as "[L 3]" or "[L3, L4]", are dropped here. Separators at both ends
// go next: the ", " between two quoted tags would otherwise become a paragraph of its own.
// Escaping comes last, so trimming works on the real characters.
std::string paragraph(std::string_view buffer) {
  static const JsRegex tagLike = JsRegex::literal("\\[\\s*L\\s*\\d{1,4}[^\\]]*\\]", "g");
  std::u16string s = toU16(tagLike.replace(buffer, ""));
  size_t a = 0, b = s.size();
  while (a < b && isStripChar(s[a])) ++a;
  while (b > a && isStripChar(s[b - 1])) --b;
  std::string t = jsTrim(toU8(s.substr(a, b - a)));
  if (t.empty()) return "";
  return "<p class=\"ai-p\">" + nl2br(esc(t)) + "</p>";
}

// Marks the first occurrence of the longest name found, so with names of 3 and 7 characters that
// both occur, the longer wins; on equal length the earlier in the list stays. The text is already
// escaped, so each name is escaped before the search.
std::string markDrug(const std::string& escaped, const std::vector<std::string>& names) {
  const std::string* best = nullptr;
  size_t bestLen = 0;
  for (const std::string& n : names) {
    size_t len = u16Length(n);
    if (len < 2 || len <= bestLen) continue;
    if (escaped.find(esc(n)) == std::string::npos) continue;
    best = &n;
    bestLen = len;
  }
  if (!best) return escaped;
  std::string e = esc(*best);
  size_t at = escaped.find(e);
  return escaped.substr(0, at) + "<b class=\"q-drug\">" + e + "</b>" + escaped.substr(at + e.size());
}

// Unit alternatives are tried in order, so the longer ones stand before their prefixes: "10-15
// mg/kg" gives "10-15" and "mg/kg", not "mg". The lookahead refuses a unit that continues, so "5
// mg/dL" stays unmarked instead of being shown as 5 mg.
std::string markDose(const std::string& html) {
  static const JsRegex dose = JsRegex::literal(
      "(\\d+(?:\\.\\d+)?(?:\\s*[~–-]\\s*\\d+(?:\\.\\d+)?)?)\\s?(mg PE\\/kg|mg\\/kg\\/회|mg\\/kg\\/일|mg\\/kg\\/h|mg\\/kg|"
      "mcg\\/kg\\/min|mcg\\/kg\\/h|mcg\\/kg|µg\\/kg|U\\/kg\\/h|U\\/kg|units\\/kg|mL\\/kg\\/h|mL\\/kg|mEq\\/kg|mmol\\/kg|g\\/kg|"
      "mg PE|mg|mcg|µg|mL|U|단위|g|mEq|mmol|J)(?![A-Za-z가-힣/])");
  return dose.replaceFn(html, [](const RegexMatch& m) {
    return "<span class=\"q-dose\"><b>" + m.u8(1) + "</b> <small>" + m.u8(2) + "</small></span>";
  });
}

}  // namespace

// Searches the body only, not the head, and keeps the first two distinct ids. The fallback needs a
// line: it takes ids found in both the answer's sources and the line's, in the answer's order.
std::vector<std::string> quoteSources(std::string_view text, const QuoteLine* line, const std::vector<std::string>& sources) {
  std::string body = splitHead(text).body;
  std::vector<std::string> ids;
  for (const RegexMatch& m : sourceRef().matchAll(toU16(body)))
    if (ids.size() < 2 && std::find(ids.begin(), ids.end(), m.u8(1)) == ids.end()) ids.push_back(m.u8(1));
  if (ids.empty() && line)
    for (const std::string& s : sources)
      if (ids.size() < 2 && std::find(line->sources.begin(), line->sources.end(), s) != line->sources.end() &&
          std::find(ids.begin(), ids.end(), s) == ids.end())
        ids.push_back(s);
  // Names in parentheses come on top of the two ids and are not compared with them;
  // answerSourcesHtml removes duplicates across quotes.
  for (std::string& c : cleanBody(body).cites) ids.push_back(std::move(c));
  return ids;
}

std::string quoteCardHtml(int n, std::string_view text, const QuoteLine* line, const std::vector<std::string>& names) {
  HeadBody hb = splitHead(text);
  // The order matters: markDrug searches escaped text without markup. After markDose, a name that
  // contains a dose would be split by its tags and no longer be found.
  std::string body = markDose(markDrug(esc(cleanBody(hb.body).text), names));
  std::string above = hb.head;
  if (line && !line->title.empty()) above += (above.empty() ? "" : " · ") + line->title;
  std::string h = "<button type=\"button\" class=\"q-card\" data-ai-line=\"" + std::to_string(n) +
                  "\" title=\"카드에서 이 줄 보기\">";
  if (!above.empty()) h += "<span class=\"q-h\">" + esc(above) + "</span>";
  return h + "<span class=\"q-b\">" + body + "</span></button>";
}

std::string answerBlocksHtml(std::string_view answer, const Quotes& quotes, const QuoteLines& lines,
                             const std::vector<std::string>& names) {
  std::u16string a = toU16(answer);
  std::string h;
  std::u16string buffer;
  size_t at = 0;
  for (const RegexMatch& m : lineTag().matchAll(a)) {
    buffer += a.substr(at, m.index - at);
    at = m.index + m.str().size();
    std::string n = m.u8(1);
    // The number without leading zeros is looked up first, so [L07] finds key "7"; then the digits
    // as written are tried.
    auto q = quotes.find(std::to_string(std::stoi(n)));
    if (q == quotes.end()) q = quotes.find(n);
    // The position has already moved past the tag, so it disappears, and the text on both sides
    // stays in the buffer as one paragraph.
    if (q == quotes.end()) continue;
    h += paragraph(toU8(buffer));
    buffer.clear();
    auto l = lines.find(std::stoi(n));
    h += quoteCardHtml(std::stoi(n), q->second, l == lines.end() ? nullptr : &l->second, names);
  }
  buffer += a.substr(at);
  return h + paragraph(toU8(buffer));
}

// Collects the sources of the quoted tags in order of first mention. The number in the summary
// counts distinct sources, not quotes.
std::string answerSourcesHtml(std::string_view answer, const Quotes& quotes, const QuoteLines& lines,
                              const std::vector<std::string>& sources) {
  std::vector<std::string> all;
  for (const RegexMatch& m : lineTag().matchAll(toU16(answer))) {
    int n = std::stoi(m.u8(1));
    auto q = quotes.find(std::to_string(n));
    if (q == quotes.end()) continue;
    auto l = lines.find(n);
    for (std::string& s : quoteSources(q->second, l == lines.end() ? nullptr : &l->second, sources))
      if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(std::move(s));
  }
  if (all.empty()) return "";
  std::string h = "<details class=\"ai-src\"><summary>근거 · 출처 " + std::to_string(all.size()) + "</summary><div class=\"chips\">";
  for (const std::string& s : all) h += "<span class=\"chip sm\">" + esc(s) + "</span>";
  return h + "</div></details>";
}

// Line ends are normalised first, since the later patterns look for \n. Blank runs are collapsed
// after heading marks are removed, because a line holding only marks becomes empty. A heading mark
// needs a space or tab after it, so "#1" is kept.
std::string plainAnswer(std::string_view answer) {
  static const JsRegex crlf = JsRegex::literal("\\r\\n?", "g");
  static const JsRegex stars = JsRegex::literal("\\*\\*([^\\n]+?)\\*\\*", "g");
  static const JsRegex unders = JsRegex::literal("__([^\\n]+?)__", "g");
  static const JsRegex heads = JsRegex::literal("^#{1,6}[ \\t]+", "gm");
  static const JsRegex breaks = JsRegex::literal("\\n{3,}", "g");
  std::string s = crlf.replace(answer, "\n");
  s = unders.replace(stars.replace(s, "$1"), "$1");
  s = breaks.replace(heads.replace(s, ""), "\n\n");
  return jsTrim(s);
}

// A line of only spaces or tabs also separates paragraphs: "a\nb\n\nc" gives two, the first with a
// line break inside. Escaping precedes nl2br, which would otherwise have its own markup escaped.
std::string freeAnswerHtml(std::string_view answer) {
  static const JsRegex blank = JsRegex::literal("\\n[ \\t]*\\n");
  std::string h;
  for (const std::u16string& part : blank.split(toU16(plainAnswer(answer)))) {
    std::string t = jsTrim(toU8(part));
    if (!t.empty()) h += "<p class=\"ai-p\">" + nl2br(esc(t)) + "</p>";
  }
  return h;
}

}  // namespace tivra::ui::aichat
