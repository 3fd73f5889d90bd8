// What a screen shows of a product: its strength and container texts, the chip that shows the chosen
// product and opens the picker, the brand rows, the picker's list and dialog, and the per-product
// millilitre block of an injectable weight dose.
#pragma once
#include <optional>
#include <string>

#include "app/product_pick.h"
#include "app/screen_ctx.h"

namespace tivra {

// "5 mg/mL" with the salt in small type, "100 단위/mL", "가루 …", "1000 mg/바이알", "500 mg"; "" without.
std::string strengthText(const Product& p, const Drug* drug);
// The salt word of a main-ingredient text, without "수화물" ("염" when nothing remains).
std::string saltShort(const std::optional<std::string>& mainIngr);
// The containers with their amounts ("앰플 1 mL (5 mg) · 2 mL (10 mg)"); single-dose packs for oral drugs.
std::string ampuleText(const Product& p, bool inj);
std::string ampuleChips(const Product& p, bool inj);

struct ChipOptions {
  std::optional<const Product*> product;  // show this product (even none) instead of choosing
  std::optional<double> preferConc;
  const Regimen* regimen = nullptr;
  const RxPatient* patient = nullptr;
  const Product* like = nullptr;
  bool big = false;
};
std::string productChip(const ScreenCtx& c, const Drug& drug, const ChipOptions& o);
// The brand row under a chip: the products of the same concentration and device class.
std::string brandRow(const ScreenCtx& c, const Drug& drug, const Product& shown);
// The same-amount row after a prescription line.
std::string rxSameHtml(const ScreenCtx& c, const Drug& drug, const RxLine& line);
// The picker's grouped list for a filter text, and the whole dialog.
std::string pickerList(const ScreenCtx& c, const Drug& drug, std::optional<double> pickerConc, const std::string& filter);
std::string pickerDialog(const ScreenCtx& c, const Drug& drug, std::optional<double> pickerConc, const std::string& filter,
                         bool coarse);
// The per-product millilitre block of an injectable weight-dose line ("" when it has nothing to show).
std::string prodMlHtml(const ScreenCtx& c, const Drug& drug, const RxLine& line);

}  // namespace tivra
