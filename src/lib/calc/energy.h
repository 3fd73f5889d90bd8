// Defibrillation and cardioversion energies: the paediatric sheet's J ranges and the energy of one shock.
#pragma once
#include <optional>
#include <vector>

#include "lib/calc/round.h"

namespace tivra {

struct PedsEnergy {
  Pair defib{0, 0};
  double max = 0;
  Pair sync{0, 0};
  double syncMax = 0;
};
PedsEnergy pedsEnergyJ(double kg);

// Energy of shock number `shock` (1-based): per-kg energy of that shock (the last entry for later
// shocks), capped at maxPerKg × kg and adultJ; with the device's steps, a step is chosen.
double shockJoules(double kg, int shock, const std::vector<double>& perKgByShock, double maxPerKg, double adultJ,
                   const std::vector<double>& steps = {});

}  // namespace tivra
