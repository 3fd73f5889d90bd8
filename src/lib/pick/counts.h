// Practical counts of tablets and capsules: the usable steps, the step closest to a dose within its
// tolerance, and the grade that prefers fewer and simpler counts.
#pragma once
#include <optional>
#include <vector>

#include "lib/pick/forms.h"

namespace tivra {

// Usable tablet counts: no ¾, no 3½, nothing between 10 and 12, nothing above 12.
inline constexpr double TAB_STEPS[] = {0.25, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10, 12};
inline constexpr double CAP_STEPS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
inline constexpr double CHILD_MAX_TABS = 6;
// Grade of a count that is not usable for choosing a strength.
inline constexpr int NO_GRADE = 99;

// 1 -> 0, 2 -> 1, ½ -> 2, 3 -> 3, 4 -> 4, 1½ -> 5, 2½ -> 6, 5 -> 7 ... 10 -> 12, 12 -> 13; else 99.
int countGrade(double count);
// The counts of the grade table in its order (fewer and simpler first).
const std::vector<double>& gradeOrder();

// Steps that fit a dose of lo..hi units (within 10 %, 2 % above 10; never above a range's upper end).
std::vector<double> tabCandidates(double lo, double hi, CountMode mode);
// The candidate closest to the middle of the dose (the smaller on a tie); absent when none fits.
std::optional<double> practicalTabs(double lo, double hi, CountMode mode);

}  // namespace tivra
