// Escaping and the number-unit binding of screen texts.
#include "ui/html.h"
#include "lib/text/utf8.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace tivra::ui {

// Converts between plain text and HTML, and binds numbers to their units. esc turns text into
// markup; textOf goes back, dropping tags before it decodes entities so that a decoded "<" is not
// taken for a tag. nbUnits walks finished HTML, copies tags unchanged and hands the text runs
// between them to bindText, while plainCopy undoes its characters in copied text. Scanning byte by
// byte is sound because ASCII bytes never occur inside a multi-byte UTF-8 character.
std::string withoutTags(std::string_view html) {
  std::string out;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) out += c;
  }
  return out;
}

std::string textOf(std::string_view html) {
  std::string out = withoutTags(html);
  // &amp; must be decoded last: "&amp;lt;" then ends as "&lt;", whereas decoding it first would go
  // on to "<". Searching on from at + 1 keeps a fresh "&" from being read again.
  for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + 1)) out.replace(at, std::strlen(from), to);
  return out;
}

std::string nl2br(std::string_view escaped) {
  std::string out;
  for (char c : escaped) {
    if (c == '\n') out += "<br>";
    else if (c != '\r') out += c;
  }
  return out;
}

namespace {
constexpr std::string_view kNbsp = "\xC2\xA0";
constexpr std::string_view kJoiner = "\xE2\x81\xA0";
constexpr std::string_view kEnDash = "\xE2\x80\x93";

constexpr std::string_view kUnits[] = {"mcg", "mg",   "\xCE\xBCg", "ng",   "kg",  "g",    "mL", "dL",
                                       "L",   "U",    "IU",        "mEq",  "mmol", "mOsm", "cm", "mm",
                                       "mmHg", "kcal", "단위",      "방울", "흡입", "퍼프", "%"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLatin(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool unitAt(std::string_view s, size_t i) {
  for (std::string_view u : kUnits) {
    // compare throws when i is beyond the end, so callers must pass at most s.size(); at the end
    // itself no unit matches.
    if (s.compare(i, u.size(), u) != 0) continue;
    size_t end = i + u.size();
    // A Latin letter after the unit means a longer word, so the search goes on: in "mmHg", "mm" is
    // refused because of the "H" and "mmHg" matches later. The order of the table therefore
    // doesn't matter.
    if (end < s.size() && isLatin(s[end])) continue;
    return true;
  }
  return false;
}

// A cheap test that lets most plain fragments skip the walk. It may say yes too often, as it looks
// at tags too and checks no unit, but it must not miss a pattern that bindText would change.
bool needsWork(std::string_view s) {
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (isDigit(s[i]) && (s[i + 1] == ' ' || s.compare(i + 1, kEnDash.size(), kEnDash) == 0)) return true;
  return false;
}

// One run of text between tags.
void bindText(std::string_view t, std::string& out) {
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    out += c;
    if (!isDigit(c)) continue;
    // In "5 mg" the space after the 5 is replaced and skipped. With two spaces the unit test lands
    // on the second one and fails, so the text stays as it is.
    if (i + 1 < t.size() && t[i + 1] == ' ' && unitAt(t, i + 2)) {
      out += kNbsp;
      ++i;
    } else if (t.compare(i + 1, kEnDash.size(), kEnDash) == 0 && i + 1 + kEnDash.size() < t.size() &&
               isDigit(t[i + 1 + kEnDash.size()])) {
      out += kJoiner;
      out += kEnDash;
      out += kJoiner;
      // Stops on the dash's last byte, and the loop's own step then reaches the next digit. In
      // "5–10 mg" the 1 and 0 are thus still examined, and the space before "mg" is bound as well.
      i += kEnDash.size();
    }
  }
}

// The lower-cased tag name of a tag text "<name ...>" or "</name>".
std::string tagName(std::string_view tag) {
  // Starts after "<" and passes over a slash, so an opening and its closing tag give the same name
  // to compare.
  size_t i = 1;
  if (i < tag.size() && tag[i] == '/') ++i;
  std::string name;
  while (i < tag.size() && (isLatin(tag[i]) || isDigit(tag[i]))) name += static_cast<char>(std::tolower(tag[i++]));
  return name;
}
}  // namespace

std::string esc(std::string_view text) {
  std::string repaired;
  std::string_view s = text;
  // s may point into repaired, which is why that string is declared outside the condition and
  // lives as long as the loop. Valid input is read in place without a copy.
  if (validUtf8Prefix(text) != text.size()) s = repaired = repairUtf8(text);
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string nbUnits(std::string_view html) {
  if (html.empty() || !needsWork(html)) return std::string(html);
  std::string out;
  out.reserve(html.size() + 16);
  std::string skipUntil;  // the closing tag name that ends a passed-through stretch
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] == '<') {
      size_t end = html.find('>', i);
      // A tag that is never closed takes the rest of the input, and i then lands on the end of the
      // text.
      if (end == std::string_view::npos) end = html.size() - 1;
      std::string_view tag = html.substr(i, end - i + 1);
      std::string name = tagName(tag);
      bool closing = tag.size() > 1 && tag[1] == '/';
      // Only the first opening tag starts a skipped stretch. Nesting isn't counted: the next
      // closing tag of the same name ends it.
      if (skipUntil.empty() && !closing) {
        if (name == "textarea") skipUntil = name;
        else if ((name == "td" || name == "th") && tag.find("data-nb-skip") != std::string_view::npos) skipUntil = name;
      } else if (closing && name == skipUntil) {
        skipUntil.clear();
      }
      out += tag;
      i = end + 1;
      continue;
    }
    size_t next = html.find('<', i);
    if (next == std::string_view::npos) next = html.size();
    std::string_view text = html.substr(i, next - i);
    // Each run is bound by itself, so a number and a unit with a tag between them stay unbound.
    if (skipUntil.empty()) bindText(text, out);
    else out += text;
    i = next;
  }
  return out;
}

std::optional<std::string> plainCopy(std::string_view selection) {
  if (selection.find(kNbsp) == std::string_view::npos && selection.find(kJoiner) == std::string_view::npos)
    return std::nullopt;
  std::string out;
  out.reserve(selection.size());
  for (size_t i = 0; i < selection.size();) {
    // The whole byte sequence is compared, since its first byte also starts other characters.
    if (selection.compare(i, kNbsp.size(), kNbsp) == 0) {
      out += ' ';
      i += kNbsp.size();
    } else if (selection.compare(i, kJoiner.size(), kJoiner) == 0) {
      i += kJoiner.size();
    } else {
      out += selection[i++];
    }
  }
  return out;
}

}  // namespace tivra::ui
