// The parser's reading of blood pressure, temperature, laboratory values and vital signs.
#include "lib/text/norm.h"
#include "lib/parse/steps.h"
#include "lib/text/utf16.h"

namespace tivra::parse {
namespace {

const U16 SPACE = u" ";

// Tests only the first match in the text. A pair out of range, or with the lower value not below
// the upper, stays in the text and records nothing: 120/80 is taken, 80/120 is not.
void bloodPressure(U16& q, ParsedQuery& pq, const Patterns& P) {
  auto m = P.bp.exec(std::u16string_view(q), 0);
  if (!m) return;
  double sys = *numOf(*m, 1), dia = *numOf(*m, 2);
  if (sys < 50 || sys > 280 || dia < 20 || dia > 180 || dia >= sys) return;
  pq.labs.push_back({"BP", sys, dia, false});
  // The space keeps the words on either side of the removed pair from joining.
  q = q.substr(0, m->index) + SPACE + q.substr(m->index + m->str().size());
}

void temperature(U16& q, ParsedQuery& pq, const Patterns& P) {
  q = sub(P.temp, q, true, [&](const RegexMatch& m) {
    double t = *numOf(m, 2);
    // A number outside 20 to 45 is not taken as a temperature, and its text stays for the later
    // steps.
    if (t < 20 || t > 45) return m.str();
    pq.labs.push_back({"체온", t, std::nullopt, false});
    return m.groups[1] ? *m.groups[1] + SPACE : m.str();
  });
}

// Only the number leaves the text. The name in group 1 is written back, so it can still become a
// search token.
void labsWithoutDirection(U16& q, ParsedQuery& pq, const Patterns& P) {
  q = sub(P.labNoDir, q, true, [&](const RegexMatch& m) {
    pq.labs.push_back({m.u8(1), *numOf(m, 2), std::nullopt, false});
    return *m.groups[1] + SPACE;
  });
}

void labsAndVitals(U16& q, ParsedQuery& pq, const Patterns& P) {
  q = sub(P.lab, q, true, [&](const RegexMatch& m) {
    LabValue lab{m.u8(2), *numOf(m, 3), std::nullopt, false};
    // q is assigned only after sub returns, so here it still holds the searched text that m.index
    // refers to. The mmol unit is looked for in what follows the match.
    std::u16string_view after = std::u16string_view(q).substr(m.index + m.str().size());
    lab.mmol = P.mmol.test(after);
    std::string key = jsLower(lab.name);
    // A systolic name takes its second number from group 4, which may be absent. For dbp the
    // single value is stored as both value and dia.
    if (key == "혈압" || key == "bp" || key == "sbp") lab.dia = numOf(m, 4);
    if (key == "dbp") lab.dia = lab.value;
    // These four names share one field, so a later match overwrites an earlier one.
    if (key == "egfr" || key == "gfr" || key == "crcl" || key == "ccr") pq.gfr = lab.value;
    pq.labs.push_back(std::move(lab));
    return *m.groups[1] + *m.groups[2] + SPACE;
  });
}

}  // namespace

// Each step works on the text the one before it left. Blood pressure goes first, so the numbers of
// an accepted pair are gone before the lab patterns run.
void readLabs(U16& q, ParsedQuery& pq) {
  const Patterns& P = patterns();
  bloodPressure(q, pq, P);
  temperature(q, pq, P);
  labsWithoutDirection(q, pq, P);
  labsAndVitals(q, pq, P);
}

}  // namespace tivra::parse
