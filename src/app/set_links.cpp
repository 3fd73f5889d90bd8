// The open button of a named set or card and the liquid-product rows (see set_links.h).
#include "app/set_links.h"

#include "app/rx_answer.h"
#include "lib/pick/childform.h"
#include "lib/pick/pname.h"
#include "lib/rx/amount.h"
#include "ui/html.h"

namespace tivra {

using ui::esc;

// Splits at the first colon, so any later colon stays in the id. A bare id is checked against the
// sets first: "a1" becomes "set:a1" when a set has that id and "card:a1" otherwise, so data-open
// carries a kind either way.
std::string linkButton(const AppData& data, const std::string& link) {
  std::string kind, id;
  size_t colon = link.find(':');
  if (colon != std::string::npos) {
    kind = link.substr(0, colon);
    id = link.substr(colon + 1);
  } else {
    id = link;
    kind = "card";
    for (const Set& s : data.sets)
      if (s.id == id) kind = "set";
  }
  // Starts from the generic word for the kind; the lookups below replace it only when the id is
  // found.
  std::string name = kind == "set" ? "세트" : kind == "card" ? "카드" : "";
  if (kind == "set")
    for (const Set& s : data.sets)
      if (s.id == id) name = s.name;
  if (kind == "card")
    for (const Card& cd : data.cards)
      if (cd.id == id) name = cd.title;
  if (kind == "drug")
    if (const Drug* d = findDrug(data, id)) name = d->name_ko;
  return "<button type=\"button\" class=\"btn sm ghost\" data-open=\"" + esc(kind + ":" + id) + "\">" + esc(name) +
         " 열기 <span class=\"chev\" aria-hidden=\"true\">›</span></button>";
}

// A null patient falls back to the screen's own c.rx, and an unknown drug id gives an empty
// string. Each row opens the other drug with the product's item_seq as a third part of the key.
std::string liquidAltHtml(const ScreenCtx& c, const std::string& drugId, const RxPatient* patient) {
  const Drug* drug = findDrug(c.data, drugId);
  if (!drug) return {};
  std::vector<std::string> rows;
  for (const LiquidAltRow& r : liquidAltRows(*drug, patient ? *patient : c.rx, c.data.drugs)) {
    // A product without a readable strength yields "", which also drops the space before it in the
    // row.
    std::string strength = productStrength(*r.product, *r.drug).value_or("");
    std::string main = "<small>" + esc(r.drug->name_ko) + " " + esc(r.ratio) + "</small> <b>" +
                       esc(shortName(*r.product, r.drug->name_ko)) + "</b> · " + esc(drug->name_ko) +
                       (strength.empty() ? "" : " " + esc(strength));
    rows.push_back(ui::rowBtn("drug:" + r.drug->id + ":" + r.product->item_seq, main));
  }
  return ui::rowsHtml("액상 제품", rows, c.openSecs);
}

}  // namespace tivra
