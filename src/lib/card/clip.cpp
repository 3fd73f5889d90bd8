// Clipping a long card line to the answer or lead width: whole clauses first, short safety clauses
// kept at the end, never a number cut from its unit.
#include "lib/card/text.h"
#include "lib/text/regex.h"

namespace tivra {

using namespace cardhero_detail;

namespace {
bool unitAhead(const U& text) {
  static const JsRegex unit = JsRegex::literal(
      R"(^(?:mg|mcg|µg|μg|g|mL|ml|L|U|IU|단위|mEq|mmol|%|분|시간|회|정|알|방울|mL\/h|kg|J)(?![\p{L}\p{N}_])|^(?:mg\/|mcg\/|g\/|mL\/|U\/))",
      "iu");
  return unit.test(std::u16string_view(text));
}

// The head cut at a word boundary within room: never after a bare number, never before a unit.
U cutHead(const U& head, size_t room) {
  if (head.size() <= room) return head;
  size_t limit = room;
  while (true) {
    size_t sp = head.rfind(u' ', limit);
    if (sp == U::npos || !(sp > room * 0.4)) return head;
    char16_t before = sp > 0 ? head[sp - 1] : u' ';
    bool digitBefore = before >= u'0' && before <= u'9';
    if (!digitBefore && !unitAhead(head.substr(sp + 1))) return head.substr(0, sp);
    if (sp == 0) return head;
    limit = sp - 1;
  }
}
}  // namespace

std::string clipClause(const OptText& text, size_t max) {
  static const JsRegex seps = JsRegex::literal(R"(( — | · |; |, | → | \(|: ))");
  static const JsRegex safety = JsRegex::literal("최대|상한|금기|금지|넘지|이하로");
  static const JsRegex leadSigns = JsRegex::literal(R"(^[\s+·,]+)");
  static const JsRegex closing = JsRegex::literal(R"(\)+$)");
  static const JsRegex unclosed = JsRegex::literal(R"(\s*\([^)]*$)");
  U t = trim(toU16(text.value_or("")));
  if (t.size() <= max) return toU8(t);
  std::vector<U> parts = seps.split(t);  // clause, separator, clause, ...
  U head = parts[0];
  size_t i = 1;
  for (; i + 1 < parts.size(); i += 2) {
    if (head.size() + parts[i].size() + parts[i + 1].size() > max) break;
    head += parts[i] + parts[i + 1];
  }
  std::vector<U> kept;
  for (; i + 1 < parts.size(); i += 2) {
    // A bracketed clause is read inside its brackets and after them: a cap stays wherever it is written.
    std::vector<U> clauses{parts[i + 1]};
    if (parts[i] == u" (" && parts[i + 1].find(u')') != U::npos) {
      const U& c = parts[i + 1];
      clauses = {c.substr(0, c.find(u')')), leadSigns.replace(std::u16string_view(c.substr(c.find(u')') + 1)), u"")};
    }
    for (U c : clauses) {
      c = trim(closing.replace(std::u16string_view(c), u""));
      if (c.empty() || !safety.test(std::u16string_view(c)) || c.size() > SAFETY_CLAUSE_MAX || has(head, c)) continue;
      kept.push_back(unclosed.replace(std::u16string_view(c), u""));
    }
  }
  U tail;
  for (const U& k : kept) tail += (tail.empty() ? u"" : u" · ") + k;
  size_t room = tail.empty() ? max : std::max<long>(12, long(max) - long(tail.size()) - 3);
  U out = unclosed.replace(std::u16string_view(cutHead(head, room)), u"");
  if (!tail.empty()) out += u" · " + tail;
  if (out.size() < t.size()) out += u" …";
  return toU8(out);
}

}  // namespace tivra
