// Word overlap between a question and the evidence lines.
#include "quote.h"

#include <algorithm>
#include <set>

#include <utf8proc.h>

#include "lib/ai/context.h"
#include "lib/data/json.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra::backend {
namespace {

// ASCII is decided without a table lookup; other code points count when Unicode classes them as
// letters or numbers. Combining marks fall to the default and so end a word.
bool wordChar(utf8proc_int32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

bool startsWith(const std::u32string& s, const std::u32string& p) { return s.size() >= p.size() && s.compare(0, p.size(), p) == 0; }

// Equal words match at any length, but a prefix must have at least two code points. "dose" matches
// "doses" in either direction, while "a" does not match "apple".
bool matches(const std::u32string& q, const std::u32string& w) {
  if (q == w) return true;
  if (w.size() >= 2 && startsWith(q, w)) return true;  // the question's word carries a particle
  return q.size() >= 2 && startsWith(w, q);            // the line's word does
}

}  // namespace

// "Dose 5mg" gives "dose" and "5mg".
std::vector<std::u32string> words(std::string_view text) {
  std::vector<std::u32string> out;
  std::u32string cur;
  for (char32_t c : toU32(text)) {
    if (wordChar(static_cast<utf8proc_int32_t>(c))) {
      cur.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    } else if (!cur.empty()) {
      out.push_back(std::move(cur));
      // A moved-from string has no specified content, so it is cleared before the next word
      // starts.
      cur.clear();
    }
  }
  // A word that runs to the end of the text has no separator after it and is added here.
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Gives an empty list when "cards" is missing or not an array.
std::vector<EvidenceLine> evidenceLines(const rapidjson::Value& context) {
  static const JsRegex tag = JsRegex::literal(kLineTag);
  std::vector<EvidenceLine> out;
  std::set<int> seen;
  const auto* cards = json::get(context, "cards");
  if (!cards || !cards->IsArray()) return out;
  for (const auto& card : cards->GetArray()) {
    std::string id = json::str(card, "id").value_or("");
    std::string text = json::str(card, "text").value_or("");
    size_t at = 0;
    while (at <= text.size()) {
      size_t nl = text.find('\n', at);
      std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      // Lines that do not match the tag are passed over. Group 1 is the number and group 2 the
      // text kept.
      if (auto m = tag.exec(line)) {
        int n = std::stoi(m->u8(1));
        // seen spans all the cards, so a number repeated in a later card is dropped as well.
        if (seen.insert(n).second) out.push_back({n, id, m->u8(2)});
      }
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  }
  // The numbers are unique by now, so the order is fully determined.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

// Counts words of the question, not of the line: a line that says "dose" twice scores 1 for it.
// Repeats in the question would each count, so bestLines removes them first.
int sharedWords(const std::vector<std::u32string>& question, std::string_view line) {
  auto lineWords = words(line);
  int n = 0;
  for (const auto& q : question)
    if (std::any_of(lineWords.begin(), lineWords.end(), [&](const auto& w) { return matches(q, w); })) ++n;
  return n;
}

std::vector<EvidenceLine> bestLines(std::string_view question, const std::vector<EvidenceLine>& lines, size_t max) {
  std::vector<std::u32string> q;
  // Words of a single code point are dropped, so a question made only of those gets no lines.
  for (auto& w : words(question))
    if (w.size() >= 2 && std::find(q.begin(), q.end(), w) == q.end()) q.push_back(w);
  int best = 0;
  std::vector<int> scores;
  for (const auto& l : lines) {
    scores.push_back(sharedWords(q, l.text));
    best = std::max(best, scores.back());
  }
  std::vector<EvidenceLine> out;
  // Without this return a best score of 0 would select lines that share nothing.
  if (best == 0) return out;
  // scores runs parallel to lines. Scores of 1, 2, 0, 2 select the second and fourth line.
  for (size_t i = 0; i < lines.size() && out.size() < max; ++i)
    if (scores[i] == best) out.push_back(lines[i]);
  return out;
}

}  // namespace tivra::backend
