// Ideal, adjusted and predicted body weight, BMI and the obese dosing weight.
#include "lib/calc/bodyweight.h"

#include <algorithm>

#include "lib/calc/round.h"
#include "lib/text/jsnum.h"

namespace tivra {

std::optional<double> idealBodyWeightKg(std::optional<double> h, const std::optional<std::string>& sex) {
  if (!(h && *h > 0)) return std::nullopt;
  // Heights below 152.4 cm (60 inches) count as zero extra inches, so the result never drops under
  // the base value.
  double inches = std::max(0.0, (*h - 152.4) / 2.54);
  // Anything but "M", including no sex at all, takes 45.5. A man of 165.1 cm is 5 inches over: 50
  // + 11.5 = 61.5.
  return round1((sex && *sex == "M" ? 50 : 45.5) + 2.3 * inches);
}

std::optional<double> predictedBodyWeightKg(std::optional<double> h, const std::optional<std::string>& sex) {
  return idealBodyWeightKg(h, sex);
}

std::optional<double> bmiOf(std::optional<double> w, std::optional<double> h) {
  if (!(w && *w > 0 && h && *h > 0)) return std::nullopt;
  double m = *h / 100;
  return round1(*w / (m * m));
}

double adjustedBodyWeightKg(double total, double ideal) { return round1(ideal + 0.4 * (total - ideal)); }

// Total weight stands unless a BMI can be computed and a rule's bound holds it. The first matching
// rule wins, so the order of the rules matters.
DosingWeight pickDosingWeight(const std::vector<DosingWeightRule>& rules, double total, std::optional<double> h,
                              const std::optional<std::string>& sex) {
  DosingWeight r;
  r.basis = "TBW";
  r.kg = total;
  auto bmi = bmiOf(total, h);
  if (!bmi) return r;
  r.bmi = bmi;
  auto hit = std::find_if(rules.begin(), rules.end(), [&](const DosingWeightRule& x) { return x.bmi.holds(*bmi); });
  if (hit == rules.end()) return r;
  // Sex is asked for only once a rule applies. The fresh result has an empty basis and 0 kg, so
  // callers must check `need` before using the weight.
  if (!sex) {
    DosingWeight need;
    need.need = "sex";
    return need;
  }
  // Dereferencing is valid because a BMI exists only with a positive height.
  double ibw = *idealBodyWeightKg(h, sex);
  r.ibw = ibw;
  if (hit->use == "ibw") {
    r.basis = "IBW";
    r.kg = ibw;
  } else {
    r.basis = "AdjBW";
    r.kg = adjustedBodyWeightKg(total, ibw);
  }
  return r;
}

std::optional<double> tidalVolumeMl(double w, double mlPerKg) {
  if (!(w > 0 && mlPerKg > 0)) return std::nullopt;
  return jsRound(w * mlPerKg);
}

}  // namespace tivra
