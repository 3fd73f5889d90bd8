// Cleaning of licensed label texts: entities, sup/sub markup and leftover HTML tags.
#include "lib/label/text.h"

#include <utf8proc.h>

#include "lib/text/regex.h"

namespace tivra {
namespace {

// Turns raw label text into plain UTF-8 in two ordered passes: character entities are decoded
// first, then sup/sub elements become script characters and the remaining HTML tags are removed.
// The order matters because markup that arrives escaped, such as "&lt;sub&gt;", is a tag only
// after decoding. Block decoding runs both passes over table cells and block text taken from a
// parsed JSON list. The regular expressions are function-local statics, built on first use and
// shared by later calls.
void appendCodePoint(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The comparison is case-sensitive, so "LT" gives null and the caller then keeps the entity as
// written. The returned pointer refers to a string literal and stays valid after the call.
const char* namedEntity(std::string_view name) {
  static const struct { const char* name; const char* text; } kTable[] = {
      {"nbsp", " "},  {"lt", "<"},       {"gt", ">"},      {"amp", "&"},    {"quot", "\""}, {"apos", "'"},
      {"middot", "·"}, {"micro", "µ"},    {"ouml", "ö"},    {"deg", "°"},    {"plusmn", "±"}, {"times", "×"},
      {"le", "≤"},    {"ge", "≥"},       {"ndash", "–"},   {"mdash", "—"},  {"bull", "•"},  {"hellip", "…"},
      {"lsquo", "‘"}, {"rsquo", "’"},    {"ldquo", "“"},   {"rdquo", "”"},
  };
  for (auto& e : kTable)
    if (name == e.name) return e.text;
  return nullptr;
}

// Length of the run of characters from i satisfying pred.
template <class Pred>
size_t runOf(std::string_view s, size_t i, Pred pred) {
  size_t j = i;
  while (j < s.size() && pred(s[j])) ++j;
  return j - i;
}

// Script forms; an empty result means the text has a character without one.
std::string scriptForm(std::string_view text, bool sup) {
  static const char* const kSupDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  static const char* const kSubDigits[] = {"₀", "₁", "₂", "₃", "₄", "₅", "₆", "₇", "₈", "₉"};
  std::string out;
  std::u32string cps;
  for (size_t i = 0; i < text.size();) {
    utf8proc_int32_t cp;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    // Invalid UTF-8 gives the same empty result as a character without a script form, so the
    // caller falls back to brackets.
    if (n <= 0) return {};
    i += static_cast<size_t>(n);
    const char* f = nullptr;
    if (cp >= '0' && cp <= '9') f = sup ? kSupDigits[cp - '0'] : kSubDigits[cp - '0'];
    else if (cp == '+') f = sup ? "⁺" : "₊";
    else if (cp == '-' || cp == 0x2212) f = sup ? "⁻" : "₋";
    else if (cp == '=') f = sup ? "⁼" : "₌";
    else if (cp == '(') f = sup ? "⁽" : "₍";
    else if (cp == ')') f = sup ? "⁾" : "₎";
    else if (sup && cp == 'n') f = "ⁿ";
    else if (sup && cp == 'i') f = "ⁱ";
    // One unmapped character discards the whole result, so a run is never half converted: "10n"
    // becomes "¹⁰ⁿ" as a superscript, but has no subscript form because "n" is mapped for sup
    // alone.
    if (!f) return {};
    out += f;
  }
  return out;
}

// Reduces the content to trimmed text with single spaces, then tries script characters, and wraps
// the text in brackets when that fails.
std::string scriptText(std::string_view tag, std::string_view content) {
  static const JsRegex tags = JsRegex::literal("<[^>]*>", "g");
  // Decoding removes one entity layer only, so a doubly escaped "&amp;nbsp;" gets here as "&nbsp;"
  // and has to count as a space.
  static const JsRegex spaces = JsRegex::literal("&nbsp;|&#160;|&#x0*a0;", "gi");
  static const JsRegex runs = JsRegex::literal("\\s+", "g");
  std::string t = tags.replace(content, std::string_view(""));
  t = spaces.replace(std::string_view(t), std::string_view(" "));
  t = runs.replace(std::string_view(t), std::string_view(" "));
  size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
  t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  // An element holding only blanks or nested tags still leaves one space, which keeps the words
  // around it apart; a truly empty element leaves nothing.
  if (t.empty()) return content.empty() ? "" : " ";
  // The tag is "sup" or "sub" in either case, so its third letter decides.
  bool sup = tag.size() == 3 && (tag[2] == 'p' || tag[2] == 'P');
  std::string s = scriptForm(t, sup);
  if (!s.empty()) return s;
  std::string_view v(t);
  // Brackets already at the ends come off before new ones go on, so "(max)" stays "(max)" and does
  // not become "((max))".
  if (!v.empty() && v.front() == '(') v.remove_prefix(1);
  if (!v.empty() && v.back() == ')') v.remove_suffix(1);
  std::string wrapped(1, '(');
  wrapped.append(v);
  wrapped.push_back(')');
  return wrapped;
}

}  // namespace

std::string decodeEntities(std::string_view s) {
  if (s.find('&') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so none can be mistaken for "&"
    // and copying byte by byte is enough.
    if (c != '&') {
      out.push_back(c);
      ++i;
      continue;
    }
    // "&#x" hex{1,6} ";"
    if (i + 2 < s.size() && s[i + 1] == '#' && (s[i + 2] == 'x' || s[i + 2] == 'X')) {
      size_t n = runOf(s, i + 3, isHex);
      // The six-digit cap keeps the number within range of stoul, and the size test comes before
      // the read of ";". For "&#x41;" n is 2, the ";" is at offset 5, and i moves on by 6.
      if (n >= 1 && n <= 6 && i + 3 + n < s.size() && s[i + 3 + n] == ';') {
        char32_t cp = static_cast<char32_t>(std::stoul(std::string(s.substr(i + 3, n)), nullptr, 16));
        // Zero, surrogates and values above U+10FFFF have no usable character, so U+FFFD replaces
        // them before encoding.
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        appendCodePoint(out, cp);
        i += 4 + n;
        continue;
      }
    }
    // "&#" digits{1,7} ";"
    if (i + 1 < s.size() && s[i + 1] == '#') {
      size_t n = runOf(s, i + 2, isDigit);
      // Seven digits give at most 9999999, which fits. "&#176;" has n = 3, yields "°" and advances
      // i by 6.
      if (n >= 1 && n <= 7 && i + 2 + n < s.size() && s[i + 2 + n] == ';') {
        char32_t cp = static_cast<char32_t>(std::stoul(std::string(s.substr(i + 2, n))));
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        appendCodePoint(out, cp);
        i += 3 + n;
        continue;
      }
    }
    // "&" letter alnum{1,31} ";"
    if (i + 1 < s.size() && isLetter(s[i + 1])) {
      size_t n = runOf(s, i + 2, [](char ch) { return isLetter(ch) || isDigit(ch); });
      // Here n counts the characters after the first letter, so the name has n + 1 characters and
      // the whole entity n + 3: for "&lt;" these are 1, 2 and 4.
      if (n >= 1 && n <= 31 && i + 2 + n < s.size() && s[i + 2 + n] == ';') {
        std::string_view whole = s.substr(i, n + 3);
        const char* rep = namedEntity(s.substr(i + 1, n + 1));
        // An unknown name is copied whole, with its "&" and ";".
        out += rep ? std::string_view(rep) : whole;
        i += whole.size();
        continue;
      }
    }
    // An "&" that starts no complete entity is copied alone and scanning resumes right after it,
    // so "A & B" is unchanged. Output is not scanned again, so "&amp;lt;" ends as "&lt;".
    out.push_back(c);
    ++i;
  }
  return out;
}

std::string cleanMarkup(std::string_view s) {
  if (s.find('<') == std::string_view::npos) return std::string(s);
  // Removes the seam between neighbouring elements of the same kind, so that
  // "<sub>ma</sub><sub>x</sub>" gives "(max)" and not "(ma)(x)".
  static const JsRegex joins = JsRegex::literal("</(su[pb])\\s*><\\1(?:\\s[^>]*)?>", "gi");
  static const JsRegex scripts = JsRegex::literal("<(su[pb])(?:\\s[^>]*)?>([\\s\\S]*?)</\\1\\s*>", "gi");
  // Only listed element names match, so a comparison such as "<5 mg>" in the label survives. The
  // optional prefix also covers namespaced tags such as "<o:p>".
  static const JsRegex htmlTags = JsRegex::literal(
      "</?(?:[a-z]+:)?(?:a|abbr|audio|b|big|blockquote|body|br|caption|center|cite|code|col|colgroup|dd|del|"
      "div|dl|dt|em|embed|font|form|h[1-6]|head|hr|html|i|iframe|img|input|ins|kbd|label|li|link|mark|meta|"
      "nobr|object|ol|option|p|pre|q|s|samp|script|select|small|source|span|strike|strong|style|sub|sup|svg|"
      "table|tbody|td|textarea|tfoot|th|thead|title|tr|tt|u|ul|var|video|wbr)"
      "(?:\\s+[\\w:.\\-]+(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s\"'>]+))?)*\\s*/?>",
      "gi");
  // Seams go first so that each merged run is converted once; general tag removal comes last
  // because it would also strip the sup/sub tags the conversion depends on.
  std::string t = joins.replace(s, std::string_view(""));
  t = scripts.replaceFn(t, [](const RegexMatch& m) { return scriptText(m.u8(1), m.u8(2)); });
  return htmlTags.replace(std::string_view(t), std::string_view(""));
}

std::string decodeText(std::string_view s) { return cleanMarkup(decodeEntities(s)); }

std::vector<Block> decodeBlocks(const rapidjson::Value& raw) {
  std::vector<Block> out;
  if (!raw.IsArray()) return out;
  auto textOf = [](const rapidjson::Value& v) {
    return v.IsString() ? decodeText(std::string_view(v.GetString(), v.GetStringLength())) : std::string();
  };
  for (auto& b : raw.GetArray()) {
    if (!b.IsObject()) continue;
    Block d;
    auto t = b.FindMember("t");
    // A block without a string "t" keeps an empty type and is read as a text block.
    if (t != b.MemberEnd() && t->value.IsString()) d.t.assign(t->value.GetString(), t->value.GetStringLength());
    if (d.t == "table") {
      auto rows = b.FindMember("rows");
      if (rows != b.MemberEnd() && rows->value.IsArray()) {
        for (auto& r : rows->value.GetArray()) {
          std::vector<std::string> cells;
          if (r.IsArray())
            for (auto& c : r.GetArray()) cells.push_back(textOf(c));
          // A row that is not an array is still added, as an empty row, so the indexes of later
          // rows do not shift.
          d.rows.push_back(std::move(cells));
        }
      }
    } else {
      auto text = b.FindMember("text");
      if (text != b.MemberEnd()) d.text = textOf(text->value);
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace tivra
