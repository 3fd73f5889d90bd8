// The parser's text rewrites that run before any value is read: chart shorthand, spoken units,
// pregnancy and dialysis words, glued values, durations, prescription days and chart labels.
#include <cmath>

#include "lib/text/jsnum.h"
#include "lib/parse/steps.h"
#include "lib/text/utf16.h"

namespace tivra::parse {
namespace {

const U16 SPACE = u" ";

void shorthand(U16& q, const Patterns& P) {
  q = subText(P.heading, q, true, SPACE);
  // Joins single syllables typed apart, "두 통" to "두통". A run that starts or ends with 남 or 여 is
  // kept as typed, since that letter may be the patient's sex and must stay a separate word.
  q = sub(P.spaced, q, true, [&](const RegexMatch& m) {
    if (P.spacedSex.test(std::u16string_view(m.str()))) return m.str();
    U16 joined;
    for (char16_t c : m.str())
      if (c != u' ') joined += c;
    return joined;
  });
  q = subText(P.perKg, q, true, SPACE);
  q = subText(P.cdiff, q, true, u"cdiff");
  q = subText(P.ns, q, true, u"생리식염수");
  q = subText(P.hs, q, true, u"하트만");
  q = subText(P.dw, q, true, u"포도당수액");
  q = subText(P.spokenMg, q, true, u"$1mg");
  q = subText(P.spokenG, q, true, u"$1g");
  q = subText(P.injJoin, q, true, u"$1주");
}

void pregnancyAndDialysis(U16& q, ParsedQuery& pq, const Patterns& P) {
  // Takes the weeks out of the text and leaves the word. Otherwise the "32주" of "임신 32주" could
  // later be read as a duration or as the patient's age. Only the first match is handled.
  q = sub(P.preg, q, false, [&](const RegexMatch& m) {
    pq.pregnant = true;
    pq.gestWeeks = toInt(*numOf(m, 1));
    return U16(u" 임신 ");
  });
  // Must come before the test below; "입덧" is itself one of the pregnancy words, so the flag is
  // still set after "임신 구토" has been replaced.
  q = subText(P.nausea, q, true, u" 입덧 ");
  if (P.pregWord.test(std::u16string_view(q))) pq.pregnant = true;
  if (P.lact.test(std::u16string_view(q))) pq.lactating = true;
  if (P.dialysis.test(std::u16string_view(q))) pq.dialysis = true;
}

void glued(U16& q, const Patterns& P) {
  // "신부전eGFR30" -> "신부전 eGFR30"; the "e" of a typed "eGFR" is not split from its name.
  q = sub(P.glueLab, q, true, [&](const RegexMatch& m) {
    // In "eGFR30" the pattern can match "GFR" after the "e"; this case returns the match
    // unchanged. q may be read here because it is assigned only after sub has finished.
    bool eOfEgfr = m.str() == u"GFR" && m.index > 0 && q[m.index - 1] == u'e' &&
                   !(m.index > 1 && ((q[m.index - 2] >= u'A' && q[m.index - 2] <= u'Z') ||
                                     (q[m.index - 2] >= u'a' && q[m.index - 2] <= u'z') ||
                                     (q[m.index - 2] >= u'가' && q[m.index - 2] <= u'힣')));
    return eOfEgfr ? m.str() : SPACE + m.str();
  });
  // "두통30일분" becomes "두통 30일분"; rxDays finds a number only at the start or after a space, so this
  // has to run before durationsAndDays.
  q = subText(P.glueDays, q, true, u" $&");
  q = subText(P.glueLatin, q, true, u"$& ");
}

void durationsAndDays(U16& q, ParsedQuery& pq, const Patterns& P) {
  q = subText(P.monthDur, q, true, u" 오래");
  q = sub(P.weekDur, q, true, [&](const RegexMatch& m) {
    // "생후 6주" is an age and is kept for readPatient, while "기침 3주째" becomes "기침 오래".
    if (*m.groups[1] == u"생후") return m.str();
    return *m.groups[1] + u" 오래";
  });
  if (auto m = P.rxDays.exec(std::u16string_view(q), 0)) {
    double d = *numOf(*m, 1);
    // A supply outside 14 to 180 days is neither stored nor cut from the text.
    if (d >= 14 && d <= 180) {
      pq.days = toInt(d);
      q = q.substr(0, m->index) + SPACE + q.substr(m->index + m->str().size());
    }
  }
  // Every match is removed and each overwrites the one before, so with several elapsed times the
  // last one stays.
  q = sub(P.elapsed, q, true, [&](const RegexMatch& m) {
    pq.elapsedDays = toInt(*numOf(m, 1));
    return SPACE;
  });
  q = sub(P.refill, q, true, [&](const RegexMatch&) {
    pq.refill = true;
    return SPACE;
  });
}

// Formats as JavaScript does, so 18 is written "18" with no trailing zeros.
U16 numberText(double x) { return toU16(jsString(x)); }

}  // namespace

// Chart labels and pairs, shared with stripPatientWords: "wt 16" -> "16kg", "Age 5" -> "5세",
// leftover labels removed.
void rewriteLabels(U16& q) {
  const Patterns& P = patterns();
  // Labels with a bare number are converted first; removing the labels earlier would leave a
  // number without a meaning. In "wt 16kg" the unit is already there, so only the label goes, in
  // the last step.
  q = subText(P.wtLabel, q, true, u"$1kg");
  q = subText(P.ageLabel, q, true, u"$1세");
  q = subText(P.ageLabelRest, q, true, SPACE);
  q = subText(P.wtLabelRest, q, true, SPACE);
}

void rewriteText(U16& q, ParsedQuery& pq) {
  const Patterns& P = patterns();
  shorthand(q, P);
  pregnancyAndDialysis(q, pq, P);
  glued(q, P);
  durationsAndDays(q, pq, P);
  rewriteLabels(q);
  q = subText(P.ro, q, true, SPACE);
  // Removes durations such as "x 2 weeks", which the week rule in readPatient would otherwise take
  // for an age.
  q = subText(P.durX, q, true, SPACE);
  // "F/32" and "32/F" -> "여 32세"
  q = sub(P.sexAge, q, true, [&](const RegexMatch& m) {
    // Groups 1 and 2 are filled for "F/32", groups 3 and 4 for "32/F". The spaces put around the
    // result let the sex pattern see 여 or 남 as a word of its own.
    bool first = m.groups[1].has_value();
    U16 letter = first ? *m.groups[1] : *m.groups[4];
    U16 age = first ? *m.groups[2] : *m.groups[3];
    return U16(u" ") + (letter == u"F" ? u"여" : u"남") + u" " + age + u"세 ";
  });
  // "1y 6m" -> "18개월"
  q = sub(P.yearMonth, q, true, [&](const RegexMatch& m) {
    // 12 * 1 + 6 = 18. Left apart, "1y 6m" would be read as 6 months, because readAge tries months
    // before years.
    return numberText(12 * *numOf(m, 1) + *numOf(m, 2)) + u"개월";
  });
}

}  // namespace tivra::parse
