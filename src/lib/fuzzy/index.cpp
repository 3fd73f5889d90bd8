// FuzzyIndex: names prepared once (normalised text, letters, first initial), then each word
// compared against them with the early-stopping distance.
#include "lib/fuzzy/index.h"

#include <algorithm>

#include "lib/fuzzy/distance.h"
#include "lib/fuzzy/words.h"
#include "lib/hangul/letters.h"
#include "lib/text/norm.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// Corrects a typed word to the nearest prepared name, or declines. The add methods fill the
// tables; prepare then normalises the word, turns it down on cheap checks or passes its letters to
// closest, which scans the entries. When that finds nothing or only a rank 1 name, correct tries
// syllableError, and ambiguous can still veto either result. Entries keep their insertion order,
// which settles full ties.
bool isAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool shortAbbreviation(const std::u16string& t) {
  if (t.empty() || t.size() > 4) return false;
  for (char16_t c : t)
    if (!isAsciiAlnum(c)) return false;
  return true;
}

bool hasDigit(const std::u16string& t) {
  for (char16_t c : t)
    if (c >= u'0' && c <= u'9') return true;
  return false;
}

// t and c differ only by two neighbouring characters swapped.
bool swappedPair(const std::u16string& t, const std::u16string& c) {
  if (t.size() != c.size()) return false;
  // A first equal to t.size() means that no difference has been met yet.
  size_t first = t.size(), diffs = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != c[i]) {
      if (++diffs > 2) return false;
      if (first == t.size()) first = i;
    }
  // "abcd" against "acbd" gives first 1 and two diffs that match crosswise. "abcd" against "cbad"
  // also has two diffs, but they are not neighbours, so it fails.
  return diffs == 2 && first + 1 < t.size() && t[first + 1] != c[first + 1] && t[first] == c[first + 1] &&
         t[first + 1] == c[first];
}

// c is t with one more character at a position after the first.
bool oneMoreInside(const std::u16string& t, const std::u16string& c) {
  // With equal first characters and c longer by one, i stops at an index that exists in c. For
  // "abd" and "abcd" it stops at 2 and "d" equals "d"; an extra last character also passes, both
  // rests being empty.
  if (c.size() != t.size() + 1 || t.empty() || c[0] != t[0]) return false;
  size_t i = 0;
  while (i < t.size() && t[i] == c[i]) ++i;
  // c[i] is the extra character; the rest must follow it unchanged.
  return std::u16string_view(c).substr(i + 1) == std::u16string_view(t).substr(i);
}

}  // namespace

FuzzyIndex::FuzzyIndex(const std::vector<TypoCandidate>& candidates, const std::vector<std::string>& knownWords,
                       const std::vector<NoTypoPair>& pairs) {
  for (const std::string& w : knownWords) addKnown(w);
  for (const NoTypoPair& p : pairs) addPair(p);
  entries_.reserve(candidates.size());
  for (const TypoCandidate& c : candidates) addCandidate(c);
}

void FuzzyIndex::addKnown(std::string_view word) { known_.insert(norm(word)); }

void FuzzyIndex::addPair(const NoTypoPair& p) {
  std::u16string a = toU16(norm(p.a)), b = toU16(norm(p.b));
  // A name paired with itself would make ambiguous turn down every correction to it.
  if (a.empty() || b.empty() || a == b) return;
  partners_[a].push_back(b);
  partners_[b].push_back(a);
}

void FuzzyIndex::addCandidate(const TypoCandidate& c) {
  std::u16string t = toU16(norm(c.text));
  // A repeated name keeps its first entry and rank, even when the later one has a better rank.
  if (t.size() < 2 || !texts_.insert(t).second) return;
  std::u16string key = jamo(std::u16string_view(t));
  // Everything derived from t and key must be read before the push_back below moves them away.
  char16_t first = hangul::initialOf(t[0]);
  longestText_ = std::max(longestText_, t.size());
  longestKey_ = std::max(longestKey_, key.size());
  entries_.push_back({std::move(t), std::move(key), c.rank, first});
}

bool FuzzyIndex::known(const std::string& t) const { return known_.count(t) > 0; }

bool FuzzyIndex::isNoTypoU(const std::u16string& t) const {
  if (partners_.count(t)) return true;
  // Names of one character count only as a whole word, through the lookup above; as beginnings
  // they would block too many words.
  for (const auto& [word, _] : partners_)
    if (word.size() >= 2 && t.size() > word.size() && t.compare(0, word.size(), word) == 0) return true;
  return false;
}

bool FuzzyIndex::isNoTypo(std::string_view token) const { return isNoTypoU(toU16(norm(token))); }

// Reads t[0], so the word must not be empty; prepare sees to that.
FuzzyIndex::Best FuzzyIndex::closest(const std::u16string& t, const std::u16string& key, int max) const {
  Best best;
  const bool tSyllable = hangul::isSyllable(t[0]);
  const char16_t tInitial = hangul::initialOf(t[0]);
  for (const Entry& e : entries_) {
    if (tSyllable && e.firstInitial != tInitial) continue;
    // The whole name is tried first, and its beginning only when that exceeds max, so p is 1 just
    // for names that the word cannot match whole.
    int d = editDistance(key, e.key, max);
    int p = 0;
    if (d > max) {
      d = editDistance(key, e.key, max, true);
      p = 1;
    }
    // A word of one or two characters says too little to be matched with the mere beginning of a
    // name.
    if (d > max || (p == 1 && t.size() <= 2)) continue;
    // Smaller distance wins, then whole over beginning, then lower rank, then fewer letters. A
    // beginning at distance 0 thus beats a whole name at distance 1. The comparisons are strict,
    // so on a full tie the earlier entry stays.
    bool better = !best.e || d < best.d ||
                  (d == best.d && (p < best.p || (p == best.p && (e.rank < best.e->rank ||
                                                                  (e.rank == best.e->rank && e.key.size() < best.e->key.size())))));
    if (better) best = {&e, d, p};
  }
  return best;
}

const FuzzyIndex::Entry* FuzzyIndex::syllableError(const std::u16string& t) const {
  const Entry* found = nullptr;
  for (const Entry& e : entries_) {
    if (e.rank != 0) continue;
    // A swap may involve the first character, hence the check of the initial; oneMoreInside
    // already demands the same first character.
    bool hit = (swappedPair(t, e.text) && firstInitialOk(t, e.text)) || oneMoreInside(t, e.text);
    if (hit && (!found || e.text.size() < found->text.size())) found = &e;
  }
  return found;
}

bool FuzzyIndex::ambiguous(const Entry& chosen, const std::u16string& key, int max) const {
  auto it = partners_.find(chosen.text);
  if (it == partners_.end()) return false;
  // The chosen name is dropped when a look-alike partner is within the same allowance, whole or by
  // its beginning, since the word could then mean either.
  for (const std::u16string& partner : it->second) {
    std::u16string pk = jamo(std::u16string_view(partner));
    if (editDistance(key, pk, max) <= max || editDistance(key, pk, max, true) <= max) return true;
  }
  return false;
}

std::optional<FuzzyIndex::Prepared> FuzzyIndex::prepare(std::string_view token) const {
  std::string t8 = norm(token);
  if (t8.empty() || known(t8) || known(norm(stripJosa(std::string_view(t8))))) return std::nullopt;
  std::u16string t = toU16(t8);
  if (shortAbbreviation(t) || hasDigit(t) || isNoTypoU(t)) return std::nullopt;
  std::u16string key = jamo(std::u16string_view(t));
  // The allowance counts letters, not syllables: "가나" has four letters and gets 1, while "가" has
  // two and gets 0.
  int max = allowance(key.size());
  if (max == 0) return std::nullopt;
  if (texts_.count(t)) return std::nullopt;  // the token is itself a name
  // Longer in letters than every name by more than the allowance, the word is within it of no name
  // nor of any name's beginning; longer in characters, no syllable error reaches a name (a swap
  // keeps the length, a dropped syllable is one less). So nothing corrects it.
  if (key.size() > longestKey_ + static_cast<size_t>(max) && t.size() > longestText_) return std::nullopt;
  return Prepared{std::move(t), std::move(key), max};
}

std::optional<std::string> FuzzyIndex::correct(std::string_view token) const {
  std::optional<Prepared> w = prepare(token);
  if (!w) return std::nullopt;
  const std::u16string& t = w->t;
  const std::u16string& key = w->key;
  const int max = w->max;
  Best best = closest(t, key, max);
  // A syllable error against a rank 0 name takes precedence over a rank 1 match, even one at
  // distance 0. If that name is ambiguous the answer is none, with no return to the rank 1 match.
  if (t.size() >= 3 && (!best.e || best.e->rank == 1)) {
    if (const Entry* s = syllableError(t)) {
      if (ambiguous(*s, key, max)) return std::nullopt;
      return toU8(s->text);
    }
  }
  // Distance 0 means the letters already equal a name or its beginning, so there is no error to
  // correct.
  if (!best.e || best.d == 0) return std::nullopt;
  if (ambiguous(*best.e, key, max)) return std::nullopt;
  return toU8(best.e->text);
}

}  // namespace tivra
