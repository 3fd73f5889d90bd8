// Hypotension limit and tracheal tube sizes of the paediatric sheet.
#include "lib/calc/airway.h"

#include <cmath>

#include "lib/calc/round.h"
#include "lib/text/jsnum.h"

namespace tivra {

// Age is in months. At 30 months the whole years are 2, giving 74; the value climbs to 88 at nine
// years and stays at 90 from ten.
double hypotensionSbp(double age) {
  if (age < 1) return 60;
  if (age < 12) return 70;
  double y = std::floor(age / 12);
  return y >= 10 ? 90 : 70 + 2 * y;
}

std::optional<EttSizes> ettSizes(double age) {
  if (age < 0 || age >= 144) return std::nullopt;
  EttSizes e;
  if (age < 12) {
    e.cuffed = 3.0;
    e.uncuffed = 3.5;
  } else if (age < 24) {
    e.cuffed = 3.5;
    e.uncuffed = 4.0;
  } else {
    double y = age / 12;
    // Doubling, rounding and halving gives half-millimetre steps: at 40 months 3.5 + 0.83 = 4.33,
    // doubled 8.67, rounded 9, so 4.5.
    e.cuffed = jsRound((3.5 + y / 4) * 2) / 2;
    e.uncuffed = jsRound((4 + y / 4) * 2) / 2;
  }
  e.cuffedDepth = round1(3 * e.cuffed);
  e.uncuffedDepth = round1(3 * e.uncuffed);
  e.suctionFr = 2 * std::floor(e.uncuffed);
  return e;
}

std::optional<double> ettDepthByAge(double age) {
  if (age < 12 || age >= 144) return std::nullopt;
  // floor returns a double, so the halving keeps its fraction: 60 months gives 12 + 2.5 = 14.5.
  return 12 + std::floor(age / 12) / 2;
}

std::optional<NeonatalEtt> neonatalEtt(double kg) {
  if (!(kg > 0)) return std::nullopt;
  return NeonatalEtt{kg < 1 ? 2.5 : kg <= 2 ? 3.0 : 3.5, round1(6 + kg)};
}

}  // namespace tivra
