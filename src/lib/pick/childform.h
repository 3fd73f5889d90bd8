// A child's liquid: whether a child should get one, the same brand's liquid, the milligram-only
// amount when the drug has none, and the liquid alternatives of another drug.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/pick/choose.h"
#include "lib/data/records.h"
#include "lib/rx/patient.h"

namespace tivra {

// A liquid measured in mL: mg/mL or units/mL known.
bool isMlLiquid(const Product& p);
// An oral drug, a child by the label rule, and some product is an mL liquid.
bool childWantsLiquid(const Drug& drug, const RxPatient& patient);
// The brand without a leading "어린이", its strength and up to two form words: "타이레놀".
std::string brandCore(const Product& p);
// Another mL liquid of the pool with the chosen product's maker and brand core (the insured first).
const Product* sameBrandLiquid(const ProductList& pool, const Product& chosen);
// A drug of the liquid-alternatives table with no liquid at all, for a child: milligrams only.
bool childNoLiquid(const Drug& drug, const RxPatient& patient, const Product* product = nullptr);
// The line's milligram text, else its amount when that is a plain mg/g/mcg amount; else absent.
std::optional<std::string> mgOnlyAmount(const std::optional<std::string>& mgText,
                                        const std::optional<std::string>& amount);

struct LiquidAlt {
  const char* drug;
  const char* altDrug;
  const char* ratio;
  std::vector<const char*> names;  // preferred product names, in order
};
const std::vector<LiquidAlt>& LIQUID_ALT();

struct LiquidAltRow {
  const Drug* drug;
  const Product* product;
  std::string ratio;
};
std::vector<LiquidAltRow> liquidAltRows(const Drug& drug, const RxPatient& patient, const std::vector<Drug>& drugs);

}  // namespace tivra
