// The one-line infusion order (see infusion_order.h).
#include "lib/rx/infusion_order.h"

#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/text/jsnum.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {
std::string n2(double x) { return jsPlainString(round2(x)); }
// The particle "으로" after a syllable with a final consonant other than ㄹ, else "로".
std::string ro(const std::string& word) {
  // The text is converted to UTF-16 so that the last unit is a whole Hangul syllable and not one
  // byte of it.
  std::u16string w = toU16(word);
  char16_t c = w.empty() ? 0 : w.back();
  if (c >= u'가' && c <= u'힣') {
    // Unicode orders Hangul syllables in runs of 28 from "가", one for each final consonant:
    // remainder 0 means none and 8 means ㄹ. "희석액" ends in "액", remainder 1, and so takes "으로".
    int fin = (c - u'가') % 28;
    return fin != 0 && fin != 8 ? "으로" : "로";
  }
  return "로";
}
}  // namespace

std::string mixtureWords(double diluentMl, bool drugVolumeCounted, std::optional<double> drugMl,
                         const std::string& diluent) {
  if (drugVolumeCounted) return "+ " + diluent + " " + n2(diluentMl) + " mL";
  std::string t = "+ " + diluent + ro(diluent) + " 총 " + n2(diluentMl) + " mL";
  // The diluent to add is the bag volume less the drug's own: 50 mL with 10 mL of drug gives "+
  // 희석액으로 총 50 mL (희석액 40 mL)". It is left out when the drug's volume is unknown, zero or not
  // below the bag volume.
  if (drugMl && *drugMl > 0 && diluentMl > *drugMl) t += " (" + diluent + " " + n2(diluentMl - *drugMl) + " mL)";
  return t;
}

InfusionOrderText infusionOrderText(const InfusionOrder& o) {
  InfusionOrderText out;
  out.txt = o.product + " " + n2(o.count) + "개(" + o.amountText + ") " +
            mixtureWords(o.diluentMl, o.drugVolumeCounted, o.drugMl) + " = " + o.concText;
  if (o.drugVolumeCounted && o.totalMl) out.txt += " (총 " + n2(*o.totalMl) + " mL)";
  // The rate is written only when the calculation succeeded and the dose is known. The weight
  // joins the text only for a unit that needs it, and a range only when its ends differ.
  if (o.calc.ok && o.calc.value && o.dose) {
    std::string rate = n2(o.calc.value->first);
    if (o.calc.value->second != o.calc.value->first) rate += "~" + n2(o.calc.value->second);
    out.txt += " · " + n2(*o.dose) + " " + o.unit;
    if (rateNeedsWeight(o.unit) && o.weightKg) out.txt += " × " + n2(*o.weightKg) + " kg";
    out.txt += " = " + rate + " mL/h";
    return out;
  }
  std::vector<std::string> missing;
  // "농도" is not reported as missing, because the concentration is already part of the text above.
  // The list is set even when it ends up empty, which tells the caller that no rate was written.
  for (const auto& m : o.calc.missing)
    if (m != "농도") missing.push_back(m);
  out.missing = missing;
  return out;
}

}  // namespace tivra
