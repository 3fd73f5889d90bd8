// The frequency words of a prescription line and their fit to the regimen's daily maximum.
#pragma once
#include <optional>
#include <string>

#include "lib/rx/rx.h"

namespace tivra {

// "1일 3회 식후", "6~8시간 간격 필요시 (하루 4회까지)", "1회, 14일 뒤 1회 더", "2시간에 걸쳐". The single-dose
// wording "1회" needs exactly one dose a day.
std::string freqOf(const Regimen& r, const DoseLine& dose);

// What the daily maximum is checked with: the shown milligrams and, with a first dose, its
// milligrams, product and count words.
struct CapFit {
  std::optional<double> shownMg;
  std::optional<double> firstMg;
  const Product* product = nullptr;
  bool whole = false;
  std::string unit;
};
// Lowers the times a day to what the daily maximum allows, or says the maximum (see freqOf).
void fitFreqToDailyCap(RxLine& line, const Regimen& r, const DoseLine& dose, const CapFit& fit,
                       const std::string& displayUnit);

}  // namespace tivra
