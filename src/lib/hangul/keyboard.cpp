// The 2-set keyboard table and composing automaton, and the query repair built on them.
#include "lib/hangul/keyboard.h"

#include <array>

#include "lib/hangul/letters.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

using namespace hangul;

// Unshifted keys a..z, then the shifted keys that have letters of their own.
const char16_t LOWER[26] = {u'ㅁ', u'ㅠ', u'ㅊ', u'ㅇ', u'ㄷ', u'ㄹ', u'ㅎ', u'ㅗ', u'ㅑ', u'ㅓ', u'ㅏ', u'ㅣ', u'ㅡ',
                            u'ㅜ', u'ㅐ', u'ㅔ', u'ㅂ', u'ㄱ', u'ㄴ', u'ㅅ', u'ㅕ', u'ㅍ', u'ㅈ', u'ㅌ', u'ㅛ', u'ㅋ'};

// Turns Latin keystrokes into Hangul syllables. mapKeys translates each key with keyLetter and
// hands the letters to Composer, which holds one unfinished syllable and writes it out when the
// next letter cannot join it. convertQwertyQuery does this for each Latin run of a query and keeps
// a run as typed when it is a unit word or yields no syllable.
char16_t keyLetter(char16_t c) {
  switch (c) {
    case u'Q': return u'ㅃ';
    case u'W': return u'ㅉ';
    case u'E': return u'ㄸ';
    case u'R': return u'ㄲ';
    case u'T': return u'ㅆ';
    case u'O': return u'ㅒ';
    case u'P': return u'ㅖ';
    default: break;
  }
  // Shifted keys without a letter of their own act like the unshifted ones, so the switch above
  // has to come first.
  if (c >= u'A' && c <= u'Z') return LOWER[c - u'A'];
  if (c >= u'a' && c <= u'z') return LOWER[c - u'a'];
  return c;
}

// The order counts: ㅗ then ㅏ gives ㅘ, while ㅏ then ㅗ gives 0, meaning that they do not combine.
char16_t compoundVowel(char16_t a, char16_t b) {
  struct P { char16_t a, b, r; };
  static const P table[] = {{u'ㅗ', u'ㅏ', u'ㅘ'}, {u'ㅗ', u'ㅐ', u'ㅙ'}, {u'ㅗ', u'ㅣ', u'ㅚ'}, {u'ㅜ', u'ㅓ', u'ㅝ'},
                            {u'ㅜ', u'ㅔ', u'ㅞ'}, {u'ㅜ', u'ㅣ', u'ㅟ'}, {u'ㅡ', u'ㅣ', u'ㅢ'}};
  for (const P& p : table)
    if (p.a == a && p.b == b) return p.r;
  return 0;
}

// Letter a followed by b makes the final r. The table is read both ways, to join two consonants
// and to split them again.
struct DoubleFinal { char16_t a, b, r; };
const DoubleFinal DOUBLE_FINALS[] = {{u'ㄱ', u'ㅅ', u'ㄳ'}, {u'ㄴ', u'ㅈ', u'ㄵ'}, {u'ㄴ', u'ㅎ', u'ㄶ'}, {u'ㄹ', u'ㄱ', u'ㄺ'},
                                     {u'ㄹ', u'ㅁ', u'ㄻ'}, {u'ㄹ', u'ㅂ', u'ㄼ'}, {u'ㄹ', u'ㅅ', u'ㄽ'}, {u'ㄹ', u'ㅌ', u'ㄾ'},
                                     {u'ㄹ', u'ㅍ', u'ㄿ'}, {u'ㄹ', u'ㅎ', u'ㅀ'}, {u'ㅂ', u'ㅅ', u'ㅄ'}};

char16_t doubleFinal(char16_t a, char16_t b) {
  for (const DoubleFinal& d : DOUBLE_FINALS)
    if (d.a == a && d.b == b) return d.r;
  return 0;
}

// Null means that the final is a single unit. ㄲ and ㅆ are not in the table, so they move to the
// next syllable whole.
const DoubleFinal* splitFinal(char16_t f) {
  for (const DoubleFinal& d : DOUBLE_FINALS)
    if (d.r == f) return &d;
  return nullptr;
}

// The 2-set automaton: an initial, a vowel and a final, each empty (0) or one letter.
class Composer {
 public:
  explicit Composer(std::u16string& out) : out_(out) {}

  void put(char16_t c) {
    if (isConsonant(c)) consonant(c);
    else if (isVowel(c)) vowel(c);
    else {
      flush();
      out_ += c;
    }
  }

  // An initial with a vowel becomes a syllable; anything less is written as the bare letters held.
  // The slots are then cleared, so a second call writes nothing.
  void flush() {
    if (cho_ && jung_) {
      out_ += syllable(*initialIndex(cho_), *vowelIndex(jung_), jong_ ? *finalIndex(jong_) : 0);
    } else {
      for (char16_t c : {cho_, jung_, jong_})
        if (c) out_ += c;
    }
    cho_ = jung_ = jong_ = 0;
  }

 private:
  void startInitial(char16_t c) {
    flush();
    cho_ = c;
  }

  void consonant(char16_t c) {
    if (cho_ && jung_ && !jong_) {
      // ㄸ, ㅃ and ㅉ cannot end a syllable, so they begin the next one.
      if (finalIndex(c)) jong_ = c;
      else startInitial(c);
    } else if (jong_) {
      // ㄹ followed by ㄱ becomes ㄺ for now; a vowel after it splits the two again.
      if (char16_t d = doubleFinal(jong_, c)) jong_ = d;
      else startInitial(c);
    } else {
      // Without a full initial and vowel there is nothing to close, so consonants typed in a row,
      // such as ㅋㅋ, come out as separate letters.
      startInitial(c);
    }
  }

  void vowel(char16_t c) {
    // A vowel needs an initial, so it takes the final back from the held syllable: ㄱㅏㄱ then ㅏ
    // gives "가가". Of a double final only the second letter moves: "닭" then ㅣ gives "달기".
    if (cho_ && jung_ && jong_) {
      char16_t moved = jong_;
      if (const DoubleFinal* d = splitFinal(jong_)) {
        jong_ = d->a;
        moved = d->b;
      } else {
        jong_ = 0;
      }
      // flush clears all three slots, which is why the moved consonant is kept in a local and set
      // only afterwards.
      flush();
      cho_ = moved;
      jung_ = c;
    } else if (jung_ && compoundVowel(jung_, c)) {
      // This works without an initial too. A compound vowel joins no further one, so a third vowel
      // goes to the last branch and starts afresh.
      jung_ = compoundVowel(jung_, c);
    } else if (cho_ && !jung_) {
      jung_ = c;
    } else {
      flush();
      jung_ = c;
    }
  }

  std::u16string& out_;
  char16_t cho_ = 0, jung_ = 0, jong_ = 0;
};

bool isLatin(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isUnitWord(std::u16string_view run) {
  static const char16_t* const words[] = {u"kg", u"g", u"mg", u"mcg", u"ml", u"l", u"y", u"yo", u"yr",
                                          u"yrs", u"mo", u"m", u"f", u"iv", u"im", u"po", u"sc"};
  // Lowercased first, so that "KG" and "Kg" count as units too.
  std::u16string lower(run);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  for (const char16_t* w : words)
    if (lower == w) return true;
  return false;
}

std::u16string mapKeys(std::u16string_view text) {
  std::u16string letters(text);
  for (char16_t& c : letters) c = keyLetter(c);
  return composeJamo(std::u16string_view(letters));
}

}  // namespace

std::u16string composeJamo(std::u16string_view letters) {
  std::u16string out;
  Composer k(out);
  for (char16_t c : letters) k.put(c);
  // The last syllable is still held when the input ends and would be lost without this.
  k.flush();
  return out;
}

std::string composeJamo(std::string_view letters) { return toU8(composeJamo(std::u16string_view(toU16(letters)))); }

std::string qwertyToHangul(std::string_view text) { return toU8(mapKeys(std::u16string_view(toU16(text)))); }

std::optional<std::string> convertQwertyQuery(std::string_view query) {
  std::u16string q = toU16(query), out;
  bool changed = false;
  size_t i = 0;
  while (i < q.size()) {
    // Digits, spaces and Hangul are copied as they are and end a run, so in "dkssud 5mg" the unit
    // is a run of its own and the result is "안녕 5mg".
    if (!isLatin(q[i])) {
      out += q[i++];
      continue;
    }
    size_t j = i;
    while (j < q.size() && isLatin(q[j])) ++j;
    std::u16string_view run(q.data() + i, j - i);
    // A unit word gets an empty composition, which has no syllable and so takes the branch that
    // keeps the run.
    std::u16string composed = isUnitWord(run) ? std::u16string() : mapKeys(run);
    bool hasSyllable = false;
    // One syllable is enough to accept the run. "kkk" gives only ㅏㅏㅏ and stays Latin.
    for (char16_t c : composed) hasSyllable = hasSyllable || isSyllable(c);
    if (hasSyllable) {
      out += composed;
      changed = true;
    } else {
      out += run;
    }
    i = j;
  }
  if (!changed) return std::nullopt;
  return toU8(out);
}

}  // namespace tivra
