// stripPatientWords: the line without its weight, height, age and sex words, for situation routing.
#include "lib/text/norm.h"
#include "lib/parse/query.h"
#include "lib/parse/steps.h"
#include "lib/text/utf16.h"

namespace tivra {

// Pads the NFKC-normalised text with a space at each end, replaces one patient pattern after
// another, then collapses whitespace. The result has no outer spaces and is empty when nothing but
// patient words was typed.
std::string stripPatientWords(std::string_view raw) {
  using parse::U16;
  const parse::Patterns& P = parse::patterns();
  const U16 space = u" ";
  U16 q(1, u' ');
  q.append(toU16(nfkc(raw)));
  q.push_back(u' ');
  parse::rewriteLabels(q);
  // This pass rewrites its match as an age in 세 instead of blanking it, so the digits are still in
  // the text for the age passes below.
  q = parse::subText(P.sexAge, q, true, u" $2$3세 ");
  q = parse::subText(P.yearMonth, q, true, space);
  q = parse::subText(P.weight, q, true, space);
  // A number outside 40 to 250 is put back unchanged: 170 is removed, 300 stays. When neither
  // group holds a number, h is 0 and the match stays too.
  q = parse::sub(P.height, q, true, [&](const RegexMatch& m) {
    double h = parse::numOf(m, 1).value_or(parse::numOf(m, 2).value_or(0));
    return h >= 40 && h <= 250 ? space : m.str();
  });
  q = parse::subText(P.ageMonth, q, true, space);
  q = parse::subText(P.ageWeek, q, true, space);
  q = parse::subText(P.ageDay, q, true, space);
  q = parse::subText(P.saenghu, q, true, space);
  q = parse::subText(P.ageYear, q, true, space);
  // These two words stay in the line even though the sex pattern matches them; other matches
  // become a space.
  q = parse::sub(P.sex, q, true, [&](const RegexMatch& m) {
    return m.str() == u"할머니" || m.str() == u"할아버지" ? m.str() : space;
  });
  q = parse::subText(P.loneSexLetter, q, true, space);
  // collapse spaces and trim
  U16 out;
  for (char16_t c : q) {
    bool sp = isJsSpace(c);
    if (sp && (out.empty() || out.back() == u' ')) continue;
    out += sp ? u' ' : c;
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return toU8(out);
}

}  // namespace tivra
