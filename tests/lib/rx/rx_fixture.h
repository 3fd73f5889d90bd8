// Prescription tests: drugs written as the data's JSON, a context that gives the drug's first
// product (or none), and the line of a drug's first regimen.
#pragma once
#include "../calc/fixture.h"
#include "lib/rx/line.h"
#include "lib/rx/rx.h"

namespace tivra::test {

// The drug's first product for every line; nullptr for a drug without products.
inline RxContext firstProduct() {
  RxContext ctx;
  ctx.pick = [](const Drug& d, const Regimen&, const RxPatient&, const Product*) -> const Product* {
    return d.products.empty() ? nullptr : &d.products.front();
  };
  return ctx;
}

// The line of the drug's first regimen.
inline RxLine lineOf(const Drug& d, const RxPatient& p, const RxContext& ctx = firstProduct(),
                     const RxLineOptions& o = {}) {
  return rxLineFor(d, d.regimens.front(), p, ctx, o);
}

// A computed oral line written by hand, for the text tests.
inline RxLine rxLine(const std::string& product, const std::string& amount, const std::string& freq,
                     const std::string& drugId = "x", const std::string& drug = "엑스") {
  RxLine l;
  l.drugId = drugId;
  l.drug = drug;
  l.product = product;
  l.route = "PO";
  l.amount = amount;
  l.freq = freq;
  return l;
}

}  // namespace tivra::test
