// Practical counts of tablets and capsules (see counts.h).
#include "lib/pick/counts.h"

#include <cmath>

namespace tivra {

namespace {
constexpr double GRADE_ORDER[] = {1, 2, 0.5, 3, 4, 1.5, 2.5, 5, 6, 7, 8, 9, 10, 12};
}  // namespace

const std::vector<double>& gradeOrder() {
  static const std::vector<double> order(std::begin(GRADE_ORDER), std::end(GRADE_ORDER));
  return order;
}

int countGrade(double count) {
  // Exact comparison works because the counts come from the step tables, whose values are the same
  // constants. The quarter step is not listed and gets NO_GRADE.
  for (size_t i = 0; i < std::size(GRADE_ORDER); ++i)
    if (GRADE_ORDER[i] == count) return int(i);
  return NO_GRADE;
}

namespace {
std::vector<double> stepCandidates(double lo, double hi, bool wholeUnits) {
  std::vector<double> out;
  // Infinite or NaN bounds, as from a division by a zero strength, give no candidates.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > 0)) return out;
  bool range = hi > lo * (1 + 1e-6);
  auto consider = [&](double t) {
    // 12 tablets only when almost exact: above 10 the tolerance is 2 %.
    double tol = t > 10 ? 0.02 : 0.1;
    bool above = t >= lo * (1 - tol) - 1e-9;
    // A single dose may be exceeded by the tolerance, a range may not: 2.3 units accept 2½ (limit
    // 2.53), while 2.3 to 2.4 units accept nothing.
    bool below = range ? t <= hi + 1e-9 : t <= hi * (1 + tol) + 1e-9;
    if (above && below) out.push_back(t);
  };
  if (wholeUnits)
    for (double t : CAP_STEPS) consider(t);
  else
    for (double t : TAB_STEPS) consider(t);
  return out;
}

std::optional<double> closestToMiddle(const std::vector<double>& cands, double lo, double hi) {
  double mid = (lo + hi) / 2;
  std::optional<double> best;
  for (double t : cands)
    if (!best || std::fabs(t - mid) < std::fabs(*best - mid) - 1e-9) best = t;
  return best;
}
}  // namespace

std::vector<double> tabCandidates(double lo, double hi, CountMode mode) {
  if (mode == CountMode::single) {
    // The full tablet steps compete first, and one unit must win: for 1 to 2 units the middle is
    // 1½, so the result is empty although 1 lies in the range.
    auto t = closestToMiddle(stepCandidates(lo, hi, false), lo, hi);
    if (t && *t == 1) return {1};
    return {};
  }
  return stepCandidates(lo, hi, mode == CountMode::whole);
}

std::optional<double> practicalTabs(double lo, double hi, CountMode mode) {
  return closestToMiddle(tabCandidates(lo, hi, mode), lo, hi);
}

}  // namespace tivra
