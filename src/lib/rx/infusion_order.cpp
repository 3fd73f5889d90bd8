// The one-line infusion order (see infusion_order.h).
#include "lib/rx/infusion_order.h"

#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/text/jsnum.h"

namespace tivra {
namespace {
std::string n2(double x) { return jsPlainString(round2(x)); }
}  // namespace

InfusionOrderText infusionOrderText(const InfusionOrder& o) {
  InfusionOrderText out;
  out.txt = o.product + " " + n2(o.count) + "개(" + o.amountText + ") + 희석액 " + n2(o.diluentMl) + " mL = " + o.concText;
  if (o.drugVolumeCounted && o.totalMl) out.txt += " (총 " + n2(*o.totalMl) + " mL)";
  if (o.calc.ok && o.calc.value && o.dose) {
    std::string rate = n2(o.calc.value->first);
    if (o.calc.value->second != o.calc.value->first) rate += "~" + n2(o.calc.value->second);
    out.txt += " · " + n2(*o.dose) + " " + o.unit;
    if (rateNeedsWeight(o.unit) && o.weightKg) out.txt += " × " + n2(*o.weightKg) + " kg";
    out.txt += " = " + rate + " mL/h";
    return out;
  }
  std::vector<std::string> missing;
  for (const auto& m : o.calc.missing)
    if (m != "농도") missing.push_back(m);
  out.missing = missing;
  return out;
}

}  // namespace tivra
