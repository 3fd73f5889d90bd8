// The builder's callbacks over the loaded data (see context.h).
#include "lib/rx/context.h"

#include "lib/label/table.h"
#include "lib/pick/choose.h"
#include "lib/rx/line.h"

namespace tivra {

// A null regimen or like is passed on as it is; the patient is handed over by address.
const Product* autoPick(const Drug& drug, const Regimen* regimen, const RxPatient& patient, const Product* like) {
  AutoPickOptions o;
  o.regimen = regimen;
  o.patient = &patient;
  o.like = like;
  return autoPickProduct(drug, o);
}

// The label lambda holds a copy of the shared pointer, so the labels live as long as the context
// or a copy of it. The kidney index and the integrity table are plain pointers, which the caller
// must keep alive. Without labels, tables and matchRow stay unset.
RxContext rxContextOf(const RenalIndex* renal, const IntegrityPatterns* integrity, std::shared_ptr<const Labels> labels) {
  RxContext ctx;
  ctx.pick = [](const Drug& drug, const Regimen& r, const RxPatient& p, const Product* like) { return autoPick(drug, &r, p, like); };
  renalContext(ctx, renal);
  ctx.integrity = integrity;
  if (labels) {
    ctx.tables = [labels](const Drug& drug, const Product* product) {
      std::vector<LabelTable> out;
      if (!product) return out;
      // The product's sequence id is tried first and its name within the drug second. No product
      // or no match gives an empty list.
      const LabelProduct* lp = labels->bySeqId(product->item_seq);
      if (!lp) lp = labels->byName(drug.id, product->name);
      if (!lp) return out;
      for (const auto& b : labels->blocks(lp->ud))
        if (b.t == "table") out.push_back(b.rows);
      return out;
    };
    ctx.matchRow = [](const LabelTable& rows, const TablePatient& p) { return matchRow(rows, p); };
  }
  return ctx;
}

}  // namespace tivra
