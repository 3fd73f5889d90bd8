// The later steps of a titration regimen (see titration.h).
#include "lib/rx/titration.h"

#include "lib/calc/labels.h"
#include "lib/calc/regimen.h"
#include "lib/rx/amount.h"
#include "lib/rx/freq.h"
#include "lib/rx/line.h"
#include "lib/rx/words.h"

namespace tivra {

std::optional<std::string> titrationWhen(const std::vector<TitrationStep>& steps, size_t i) {
  auto schedule = titrationSchedule(steps);
  if (i >= schedule.size() || !schedule[i]) return std::nullopt;
  const TitrationDay& d = *schedule[i];
  if (d.start.first != d.start.second) return fmtRange(d.after) + "일 뒤";
  const TitrationStep& s = steps[i];
  std::string a = fmtRange({d.start.first, d.start.first});
  bool rangeDays = s.days.present() && *s.days.lo != *s.days.hi;
  if (i + 1 == steps.size() || !s.days.present() || rangeDays || !d.end) return a + "일째부터";
  if (d.end->first == d.start.first) return a + "일째";
  return a + "~" + fmtRange({d.end->first, d.end->first}) + "일째";
}

std::optional<std::string> titrationThen(const Drug& drug, const Regimen& r, const RxPatient& patient,
                                         const Product* product, const Product* maintenance, Pair firstMg) {
  std::vector<std::string> parts;
  std::optional<Pair> prev = firstMg;
  const DosePatient dp = rxDosePatient(patient);
  for (size_t i = 1; i < r.titration.size(); ++i) {
    const TitrationStep& step = r.titration[i];
    auto when = titrationWhen(r.titration, i);
    if (step.label) {
      parts.push_back(collapseSpaces(when.value_or("") + " " + *step.label));
      prev.reset();
      continue;
    }
    bool last = i + 1 == r.titration.size();
    const Product* p = last && maintenance ? maintenance : product;
    Regimen sr = titrationRegimen(r, step);
    sr.timing.reset();
    DoseLine d = computeDrugDose(drug, sr, dp, p);
    if (d.blocked) continue;
    std::string amount;
    if (!prev || *prev != d.mgPerDose) {
      amount = amountText(d, d.mgPerDose, drug, p, r.mg_per_dose.present() || step.mg_per_dose.present()).text;
      if (last && maintenance) amount = productDisplayName(*maintenance) + " " + amount;
    }
    prev = d.mgPerDose;
    parts.push_back(collapseSpaces(when.value_or("") + " " + amount + " " + freqOf(sr, d)));
  }
  if (parts.empty()) return std::nullopt;
  return joinTexts(parts, " → ");
}

}  // namespace tivra
