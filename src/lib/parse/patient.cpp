// The parser's reading of weight, height and age out of the working text.
#include <cmath>

#include "lib/text/jsnum.h"
#include "lib/parse/steps.h"

namespace tivra::parse {
namespace {

const U16 SPACE = u" ";

// Leaves a space in place of the match so the words on either side do not run together.
U16 cut(const U16& q, const RegexMatch& m) {
  return q.substr(0, m.index) + SPACE + q.substr(m.index + m.str().size());
}

// The first matching age rule; true when one matched.
bool readAge(U16& q, ParsedQuery& pq, const Patterns& P) {
  // This view points into q, and cutting q invalidates it. Each branch therefore returns straight
  // after its cut.
  std::u16string_view v(q);
  if (auto m = P.ageMonth.exec(v, 0)) {
    pq.ageMonths = toInt(std::floor(*numOf(*m, 1)));
    q = cut(q, *m);
    return true;
  }
  if (auto m = P.ageWeek.exec(v, 0)) {
    double w = *numOf(*m, 1);
    // Six weeks give floor(6 / 4.345) = 1 month and 42 days.
    pq.ageMonths = toInt(std::floor(w / 4.345));
    pq.ageDays = toInt(jsRound(w * 7));
    q = cut(q, *m);
    return true;
  }
  if (auto m = P.ageDay.exec(v, 0)) {
    // The pattern has three alternatives with one group each, so at most one number is present. 45
    // days give floor(45 / 30.4) = 1 month.
    double d = numOf(*m, 1).value_or(numOf(*m, 2).value_or(numOf(*m, 3).value_or(0)));
    pq.ageMonths = toInt(std::floor(d / 30.4));
    pq.ageDays = toInt(d);
    q = cut(q, *m);
    return true;
  }
  if (P.neonate.test(v)) {
    pq.ageMonths = 0;
    pq.neonateWord = true;
    return true;
  }
  if (P.elderly.test(v)) {
    // 780 months is 65 years. The word stays in the text, where the later sex step can still read
    // "할머니" or "할아버지".
    pq.ageMonths = 780;
    pq.ageEstimated = true;
    return true;
  }
  if (auto m = P.ageYear.exec(v, 0)) {
    pq.ageMonths = toInt(jsRound(*numOf(*m, 1) * 12));
    q = cut(q, *m);
    return true;
  }
  return false;
}

}  // namespace

void readPatient(U16& q, ParsedQuery& pq) {
  const Patterns& P = patterns();
  if (auto m = P.weight.exec(std::u16string_view(q), 0)) {
    pq.weightKg = *numOf(*m, 1);
    q = cut(q, *m);
  }
  if (auto m = P.height.exec(std::u16string_view(q), 0)) {
    double h = numOf(*m, 1).value_or(numOf(*m, 2).value_or(0));
    // A length outside 40 to 250 cm is not stored as a height and stays in the text.
    if (h >= 40 && h <= 250) {
      pq.heightCm = h;
      q = cut(q, *m);
    }
  }
  readAge(q, pq, P);
  // Must follow readAge, whose day rule needs "생후" in front of the number.
  q = subText(P.saenghu, q, true, SPACE);
}

}  // namespace tivra::parse
