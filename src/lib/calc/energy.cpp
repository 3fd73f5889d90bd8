// Shock energies by weight, with or without the defibrillator's fixed energy steps.
#include "lib/calc/energy.h"

#include <algorithm>
#include <cmath>

#include "lib/text/jsnum.h"

namespace tivra {

// Turns a weight into paediatric joule ranges and into the energy of a single shock. The two
// functions share no state. shockJoules picks a per-kg target, caps it, then either floors the
// result or settles on one of the device's steps.
PedsEnergy pedsEnergyJ(double kg) {
  return PedsEnergy{{jsRound(2 * kg), jsRound(4 * kg)}, jsRound(10 * kg), {jsRound(0.5 * kg), jsRound(kg)},
                    jsRound(2 * kg)};
}

double shockJoules(double kg, int shock, const std::vector<double>& perKg, double maxPerKg, double adultJ,
                   const std::vector<double>& stepsIn) {
  if (perKg.empty()) return 0;
  // Shock numbers below 1 count as the first, and numbers past the list reuse its last entry.
  size_t i = std::min(perKg.size() - 1, static_cast<size_t>(std::max(shock, 1) - 1));
  double want = perKg[i] * kg;
  double cap = std::min(maxPerKg * kg, adultJ);
  double limit4 = 4 * kg;
  if (stepsIn.empty()) return std::floor(atMilli(std::min(want, cap)));
  std::vector<double> steps = stepsIn;
  std::sort(steps.begin(), steps.end());
  if (shock <= 2) {
    std::optional<double> best;
    for (double s : steps)
      if (s <= limit4 && s <= cap && (!best || std::fabs(s - want) < std::fabs(*best - want))) best = s;
    return best ? *best : steps.front();
  }
  // From the third shock, the lowest step from 4 J/kg up that fits the cap wins, otherwise the
  // highest step within the cap. At 20 kg with cap 200 and steps 50, 70 and 100, the limit is 80
  // and 100 is returned.
  for (double s : steps)
    if (s >= limit4 && s <= cap) return s;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    if (*it <= cap) return *it;
  return steps.front();
}

}  // namespace tivra
