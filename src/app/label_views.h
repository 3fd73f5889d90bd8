// The licensed label texts as the drug screen embeds them: the inline quote in the answer of a drug
// without regimens, the full label section, and the label panel of a combination drug.
#pragma once
#include <string>

#include "app/screen_ctx.h"

namespace tivra {

// The label product of a drug's product: by code, else by name; none without labels or product.
const LabelProduct* labelProduct(const ScreenCtx& c, const Drug& drug, const Product* product);
std::string labelInline(const ScreenCtx& c, const Drug& drug, const Product* product);
std::string labelFull(const ScreenCtx& c, const Drug& drug, const Product* product);
// A set item's label view: the dose-table row that fits the patient, then the folded dosage text.
std::string labelCompact(const ScreenCtx& c, const Drug& drug, const Product* product);
std::string comboLabel(const ScreenCtx& c, const Drug& drug, const Product* product);

}  // namespace tivra
