// Colloquial terms: reader, phrase matcher and modifier words.
#include "lib/search/terms.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "lib/data/json.h"
#include "lib/text/norm.h"
#include "lib/search/nametable.h"

namespace tivra {
namespace {
// Reads term records from JSON and finds their phrases in a query's tokens, either at the start of
// a token or across the joined text. The constructor sorts the phrases longest first, and match
// uses a phrase's position as its priority, so longer phrases get the places in the result first.
// Matches point at the caller's terms. The modifier words and parseGo are helpers that do not
// touch the index.
bool latinOrDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}
}  // namespace

std::vector<Term> readTerms(const std::optional<std::string>& text) {
  std::vector<Term> out;
  if (!text) return out;
  rapidjson::Document doc;
  if (!json::parse(*text, doc)) return out;
  const rapidjson::Value* list = doc.IsArray() ? &doc : json::get(doc, "terms");
  if (!list || !list->IsArray()) return out;
  for (auto& t : list->GetArray()) {
    if (!t.IsObject()) continue;
    out.push_back(Term{json::strList(t, "words"), json::str(t, "gloss").value_or(""), json::strList(t, "go"),
                       json::strList(t, "go_child"), json::strList(t, "go_infant")});
  }
  return out;
}

TermIndex::TermIndex(const std::vector<Term>& terms) {
  for (const Term& t : terms)
    for (const std::string& w : t.words) {
      std::string n = norm(w);
      size_t c = charCount(n);
      // Phrases of one character after normalising are not indexed.
      if (c >= 2) phrases_.push_back({n, c, latinOrDigits(n), &t});
    }
  // Must run before the loop below, since byText_ stores positions in phrases_. Being stable, it
  // leaves phrases of equal length in the order of the terms.
  std::stable_sort(phrases_.begin(), phrases_.end(), [](const Phrase& a, const Phrase& b) { return a.chars > b.chars; });
  for (uint32_t i = 0; i < phrases_.size(); ++i) {
    uint32_t id = texts_.add(phrases_[i].w);
    if (byText_.size() <= id) byText_.resize(id + 1);
    byText_[id].push_back(i);
  }
}

TermResult TermIndex::match(const std::vector<std::string>& tokens) const {
  TermResult out;
  if (tokens.empty()) return out;
  std::string all;
  std::vector<size_t> starts;  // byte offset where each token begins in `all`
  for (auto& t : tokens) {
    starts.push_back(all.size());
    all += t;
  }
  // The total length closes the list, so a phrase ending with the last token also ends on a
  // boundary. Tokens "ab" and "cde" give 0, 2 and 5.
  starts.push_back(all.size());
  auto use = [&](const std::string& t) {
    if (std::find(out.used.begin(), out.used.end(), t) == out.used.end()) out.used.push_back(t);
  };
  // (phrase, token) for every token equal to a phrase or beginning with it, in phrase then token order.
  std::vector<std::pair<uint32_t, uint32_t>> heads;
  for (uint32_t j = 0; j < tokens.size(); ++j) {
    const std::string& t = tokens[j];
    texts_.scanAt(t, 0, [&](uint32_t id, size_t) {
      for (uint32_t i : byText_[id]) {
        const Phrase& p = phrases_[i];
        bool eq = t == p.w;
        // A longer token may exceed the phrase by three characters at most, so a phrase of four
        // reaches tokens of up to seven. A Latin phrase of up to three characters must equal the
        // token: "abc" does not match "abcd".
        if (eq || (charCount(t) <= p.chars + 3 && !(p.latin && p.chars <= 3))) heads.emplace_back(i, j);
      }
      return false;
    });
  }
  // Sorting puts each phrase's tokens side by side, which the lower_bound below depends on.
  std::sort(heads.begin(), heads.end());
  // Where the phrases of three or more characters occur in the joined tokens: 1 somewhere, 2 also
  // beginning at a token's start and ending at a token's end.
  std::vector<uint8_t> inAll(phrases_.size(), 0);
  texts_.scan(all, [&](uint32_t id, size_t at) {
    for (uint32_t i : byText_[id]) {
      const Phrase& p = phrases_[i];
      if (p.chars < 3) continue;
      // Both ends must fall on token boundaries. In "xab" and "c", joined as "xabc", the phrase
      // "abc" starts at 1, inside a token, and so gets 1 and not 2.
      bool aligned = std::binary_search(starts.begin(), starts.end(), at) &&
                     std::binary_search(starts.begin(), starts.end(), at + p.w.size());
      inAll[i] = std::max<uint8_t>(inAll[i], aligned ? 2 : 1);
    }
    return false;
  });
  for (uint32_t i = 0; i < phrases_.size(); ++i) {
    const Phrase& p = phrases_[i];
    if (out.matches.size() >= 2) break;
    // A term matches once, through its longest phrase that hits, even if other phrases of it occur
    // too.
    if (std::any_of(out.matches.begin(), out.matches.end(), [&](const TermMatch& m) { return m.term == p.term; })) continue;
    bool hit = false;
    auto h = std::lower_bound(heads.begin(), heads.end(), std::make_pair(i, uint32_t{0}));
    for (; h != heads.end() && h->first == i; ++h) {
      hit = true;
      use(tokens[h->second]);
    }
    // A Latin phrase counts only as whole tokens in the joined text.
    if (!hit && p.chars >= 3 && inAll[i] >= (p.latin ? 2 : 1)) {
      hit = true;
      for (const std::string& t : tokens)
        if (charCount(t) >= 2 && p.w.find(t) != std::string::npos) use(t);
    }
    if (hit) out.matches.push_back({p.term, p.w});
  }
  return out;
}

const std::vector<std::string>& MODIFIERS() {
  static const std::vector<std::string> words = {
      "반복적인", "반복적", "반복되는", "반복", "자주", "자꾸", "계속", "계속되는", "계속해서", "지속적인", "지속되는",
      "간헐적인", "간헐적", "갑자기", "갑작스런", "갑작스러운", "심한", "심하게", "극심한", "너무", "엄청", "매우",
      "많이", "약간", "조금", "살짝", "가벼운", "며칠째", "몇일째", "며칠", "오래된", "자꾸만"};
  return words;
}

bool isModifier(std::string_view token) {
  const auto& m = MODIFIERS();
  return std::find(m.begin(), m.end(), token) != m.end();
}

std::vector<std::string> stripModifiers(const std::vector<std::string>& tokens) {
  std::vector<std::string> out;
  for (auto& t : tokens)
    if (!isModifier(t)) out.push_back(t);
  return out;
}

std::optional<GoKey> parseGo(std::string_view key) {
  // Splits at the first colon, so an id may hold more of them: "card:a:b" gives the id "a:b".
  // "set:" gives none.
  size_t c = key.find(':');
  if (c == std::string_view::npos) return std::nullopt;
  std::string kind(key.substr(0, c)), id(key.substr(c + 1));
  if ((kind != "set" && kind != "card" && kind != "drug") || id.empty()) return std::nullopt;
  return GoKey{kind, id};
}

}  // namespace tivra
