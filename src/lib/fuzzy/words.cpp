// First initials, particle stripping and Korean word runs.
#include "lib/fuzzy/words.h"

#include "lib/hangul/letters.h"
#include "lib/text/utf16.h"

namespace tivra {

// Works on UTF-16 text, where one Hangul syllable is one element, so lengths and cuts count
// characters. koreanWords splits a text into runs of syllables and uses stripJosa to add each
// run's stem.
std::u16string firstCho(std::u16string_view text) {
  if (text.empty()) return {};
  return std::u16string(1, hangul::initialOf(text[0]));
}

bool firstInitialOk(std::u16string_view token, std::u16string_view candidate) {
  // A token that begins with anything but a syllable, such as a Latin letter, is not restricted.
  if (token.empty() || !hangul::isSyllable(token[0])) return true;
  return !candidate.empty() && hangul::initialOf(token[0]) == hangul::initialOf(candidate[0]);
}

std::u16string stripJosa(std::u16string_view word) {
  static const char16_t* const particles[] = {u"으로", u"에서", u"에게", u"이요", u"예요", u"이에요", u"까지", u"부터",
                                              u"처럼", u"이",   u"가",   u"은",   u"는",   u"을",     u"를",   u"도",
                                              u"에",   u"의",   u"로",   u"요",   u"와",   u"과"};
  size_t best = 0;
  for (const char16_t* p : particles) {
    std::u16string_view pv(p);
    // The longest match wins whatever the order of the table.
    if (pv.size() > best && word.size() >= pv.size() && word.substr(word.size() - pv.size()) == pv) best = pv.size();
  }
  // There is no second try with a shorter particle: "집으로" loses nothing, because "으로" would leave
  // one character, and it is not cut to "집으" either.
  if (best == 0 || word.size() - best < 2) return std::u16string(word);
  return std::u16string(word.substr(0, word.size() - best));
}

std::string stripJosa(std::string_view word) { return toU8(stripJosa(std::u16string_view(toU16(word)))); }

std::vector<std::string> koreanWords(std::string_view text) {
  std::vector<std::string> out;
  std::u16string u = toU16(text);
  size_t i = 0;
  while (i < u.size()) {
    if (!hangul::isSyllable(u[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < u.size() && hangul::isSyllable(u[j])) ++j;
    // A single syllable is dropped, being too short to count as a word.
    if (j - i >= 2) {
      std::u16string_view run(u.data() + i, j - i);
      out.push_back(toU8(run));
      std::u16string stem = stripJosa(run);
      if (stem != run) out.push_back(toU8(stem));
    }
    i = j;
  }
  return out;
}

}  // namespace tivra
