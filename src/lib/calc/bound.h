// A bound record {ge, gt, le, lt} as the data writes it: every present limit must hold.
#pragma once
#include <optional>

namespace tivra {

struct Bound {
  std::optional<double> ge, gt, le, lt;
  bool holds(double x) const {
    return (!ge || x >= *ge) && (!gt || x > *gt) && (!le || x <= *le) && (!lt || x < *lt);
  }
};

}  // namespace tivra
