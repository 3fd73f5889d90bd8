// The gates of a dose line (see gates.h).
#include "lib/calc/gates.h"

#include "lib/label/age.h"
#include "lib/calc/patient.h"
#include "lib/text/jsnum.h"

namespace tivra {

namespace {
// Age of 18 years: the child-only regimens and the minimum-weight gate end here.
constexpr double CHILD_ONLY_BELOW_MONTHS = 216;

// A known age decides alone: the first entry with a limit above it blocks, soft or not. Without an
// age, a weight below ADULT_KG blocks as soon as one entry is not soft, because the
// contraindication cannot be ruled out. With neither value, or with a heavier patient, the gate
// passes.
std::optional<std::string> ageContraGate(const Drug& d, std::optional<double> age, std::optional<double> kg) {
  if (age) {
    for (const auto& c : d.age_contra)
      if (c.below_months && *c.below_months > *age) return "금기 · " + c.text;
    return std::nullopt;
  }
  if (kg && *kg < ADULT_KG)
    for (const auto& c : d.age_contra)
      if (!c.soft) return std::string("금기 연령이 있는 약 — 나이를 입력하세요");
  return std::nullopt;
}

std::optional<std::string> drugAgeGate(const Drug& d, std::optional<double> age, std::optional<double> kg) {
  // The contraindication limit from minAgeOf applies only while the drug has no min_age_months of
  // its own, and only to a known age.
  if (auto lim = minAgeOf(d); lim && lim->basis == "contra" && !d.min_age_months && age && *age < lim->months) {
    std::string clause = lim->text.empty() ? formatAge(lim->months) + " 미만" : lim->text;
    return clause + " — 허가 연령 미달 (식약처 허가 원문)";
  }
  if (!d.min_age_months) return std::nullopt;
  double min = *d.min_age_months;
  if (age && *age < min) return formatAge(min) + " 미만 — 허가 연령 미달";
  // A weight replaces the age only when it reaches p97WeightKg for the minimum. With a 12-month
  // minimum that is 11.8 kg, so 11 kg asks for the age and 12 kg passes.
  if (!age && min > 0 && kg && *kg < ADULT_KG && !weightImpliesMinAge(*kg, min))
    return formatAge(min) + " 이상 허가 — 체중만으로는 알 수 없어 나이를 입력하세요";
  return std::nullopt;
}

std::optional<std::string> regimenMinAgeGate(const Regimen& r, std::optional<double> age,
                                             std::optional<double> kg) {
  // An explicit minimum wins, even on an adult regimen; ADULT_MONTHS is only the fallback.
  std::optional<double> minA = r.min_age_months ? r.min_age_months
                               : r.adult        ? std::optional<double>(ADULT_MONTHS)
                                                : std::nullopt;
  if (!minA) return std::nullopt;
  if (age) {
    if (*age < *minA) return formatAge(*minA) + " 미만 — 이 용법의 대상 연령 아님";
    return std::nullopt;
  }
  // Above this split the age is demanded whatever the weight, even when no weight is given. Lower
  // minimums pass when both are missing.
  if (*minA > ADULT_AGE_SPLIT_MONTHS) return formatAge(*minA) + " 이상 용법 — 나이를 입력하세요";
  if (kg && *kg < ADULT_KG) {
    if (*minA >= ADULT_MONTHS) return "체중 40 kg 미만 — 나이를 입력하세요 (" + formatAge(*minA) + " 이상 용법)";
    if (*minA > 0 && !weightImpliesMinAge(*kg, *minA))
      return formatAge(*minA) + " 이상 용법 — 체중만으로는 알 수 없어 나이를 입력하세요";
  }
  return std::nullopt;
}

std::optional<std::string> regimenMaxAgeGate(const Regimen& r, std::optional<double> age,
                                             std::optional<double> kg) {
  if (!r.max_age_months) return std::nullopt;
  double maxA = *r.max_age_months;
  std::string upto = ageUpto(maxA);
  if (age) {
    if (*age > maxA) return upto + " 용법 — 이 환자는 대상 연령 아님";
    return std::nullopt;
  }
  if (r.age_unknown_ok && maxA >= ADULT_AGE_SPLIT_MONTHS) return std::nullopt;
  // Without an age, only limits from 143 months up to the split can be settled by a weight below
  // ADULT_KG. Other limits need the age, apart from the age_unknown_ok case above.
  if (maxA < 143 || maxA >= ADULT_AGE_SPLIT_MONTHS) return upto + " 용법 — 나이를 입력하세요";
  if (!kg) return upto + " 용법 — 나이나 체중을 입력하세요";
  if (*kg >= ADULT_KG) return "체중 40 kg 이상 — 나이를 입력하세요 (" + upto + " 용법)";
  return std::nullopt;
}

std::optional<std::string> regimenWeightGate(const Regimen& r, std::optional<double> age,
                                             std::optional<double> kg) {
  if (!kg) return std::nullopt;
  if (r.min_kg && *kg < *r.min_kg) {
    bool childOnly = !r.adult && r.max_age_months && *r.max_age_months < CHILD_ONLY_BELOW_MONTHS;
    // The minimum weight binds patients under 216 months. When the age is missing, it binds only
    // if the regimen itself ends below that age.
    if ((age && *age < CHILD_ONLY_BELOW_MONTHS) || (!age && childOnly))
      return "체중 " + jsPlainString(*r.min_kg) + " kg 미만 — 이 용법의 대상 아님 (허가: 저체중은 체중당 용량)";
  }
  // The maximum is exclusive and the minimum inclusive: a patient of exactly 40 kg passes min_kg
  // 40 but is stopped by max_kg 40.
  if (r.max_kg && *kg >= *r.max_kg) {
    std::string m = jsPlainString(*r.max_kg);
    return "체중 " + m + " kg 이상 — 이 용법의 대상 아님 (허가: " + m + " kg 이상은 고정 용량)";
  }
  return std::nullopt;
}
}  // namespace

// Drug-wide gates run before those of the regimen, so a contraindicated age is reported as such
// and not as a regimen mismatch. An empty result from one gate hands over to the next.
std::optional<std::string> doseGate(const Drug& drug, const Regimen& r, std::optional<double> age,
                                    std::optional<double> kg) {
  if (auto g = ageContraGate(drug, age, kg)) return g;
  if (auto g = drugAgeGate(drug, age, kg)) return g;
  if (auto g = regimenMinAgeGate(r, age, kg)) return g;
  if (auto g = regimenMaxAgeGate(r, age, kg)) return g;
  return regimenWeightGate(r, age, kg);
}

}  // namespace tivra
