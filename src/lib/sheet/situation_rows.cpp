// Which sheet rows a patient sees: membership of a situation, the row filter, the order for an
// unknown patient, the situation list for a patient and the representative row.
#include "lib/sheet/situations.h"

#include <algorithm>

namespace tivra {

namespace {
bool has(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

// Either route is enough. With kinds holding "energy", a row whose rule kind is "energy" belongs
// to that situation whatever its own situation value is.
bool rowInSituation(const Situation& s, const Row& row) {
  return has(s.pack, row.situation) || has(s.kinds, row.rule.kind);
}

bool rowFits(const Row& row, const SheetPatient& p) {
  // With neither weight nor age, every row passes, unknownOnly ones included. Once either value is
  // known, the next check drops those.
  if (!p.weightKg && !p.ageMonths) return true;
  if (row.unknownOnly) return false;
  if (row.population && (*row.population == "adult") != p.adult) return false;
  if (!row.appliesTo) return true;
  const AppliesTo& a = *row.appliesTo;
  if (a.notNeonate && p.neonate) return false;
  // A neonate row is settled by the neonate flag alone; its kg and months bounds are not
  // consulted.
  if (a.neonate) return p.neonate;
  // A weight bound decides by itself when the weight is known, so a months bound on the same row
  // is then ignored.
  if (a.kg && p.weightKg) return a.kg->holds(*p.weightKg);
  if (a.months) {
    if (p.ageMonths) return a.months->holds(*p.ageMonths);
    // Weight above the adult limit stands in for a missing age: the row stays only if its months
    // range has no upper end or reaches adult age. A lighter patient of unknown age keeps the row.
    if (p.weightKg && *p.weightKg > ADULT_WEIGHT_KG) {
      const Bound& m = *a.months;
      bool reachesAdult = (!m.le && !m.lt) || (m.lt && *m.lt > ADULT_AGE_MONTHS) || (m.le && *m.le >= ADULT_AGE_MONTHS);
      return reachesAdult;
    }
  }
  return true;
}

SheetRows adultFirstIfUnknown(const SheetRows& rows, const SheetPatient& p) {
  bool anyAdult = std::any_of(rows.begin(), rows.end(), [](const Row* r) { return r->population == "adult"; });
  if (p.ageMonths || p.weightKg || !anyAdult) return rows;
  SheetPatient nominal;
  nominal.adult = true;
  nominal.ageMonths = 360;
  nominal.weightKg = 70;
  // The nominal adult has an age and a weight, so rowFits would refuse unknownOnly rows; they are
  // admitted here unless marked "peds".
  auto adultSees = [&](const Row* r) {
    return (r->unknownOnly && r->population != "peds") || rowFits(*r, nominal);
  };
  SheetRows lead, seen, rest;
  for (const Row* r : rows) {
    if (!adultSees(r)) rest.push_back(r);
    else if (r->adultLead) lead.push_back(r);
    else seen.push_back(r);
  }
  // Each of the three groups keeps the order it had in rows.
  lead.insert(lead.end(), seen.begin(), seen.end());
  lead.insert(lead.end(), rest.begin(), rest.end());
  return lead;
}

SheetRows rowsOf(const Situation& s, const SheetRows& rows, const SheetPatient* patient) {
  SheetRows out;
  for (const Row* r : rows)
    if (rowInSituation(s, *r) && (!patient || rowFits(*r, *patient))) out.push_back(r);
  return patient ? adultFirstIfUnknown(out, *patient) : out;
}

const Row* heroRowOf(const Situation& s, const SheetRows& rows, const SheetPatient& patient) {
  SheetRows fit = rowsOf(s, rows, &patient);
  for (const Row* r : fit)
    if (r->hero) return r;
  for (const Row* r : fit)
    if (r->rule.kind != "info" && r->rule.kind != "vital") return r;
  return nullptr;
}

std::vector<const Situation*> visibleSituations(const SheetPatient& patient, const SheetRows& rows) {
  std::vector<const Situation*> out;
  for (const auto& s : SITUATIONS) {
    // Tested without the patient, so a situation stays listed even when none of its rows fits this
    // patient.
    if (rowsOf(s, rows).empty()) continue;
    if (s.neonateOnly && !patient.neonate) continue;
    if (s.pedsOnly && patient.adult) continue;
    if (s.neonateOnly) out.insert(out.begin(), &s);
    else out.push_back(&s);
  }
  return out;
}

}  // namespace tivra
