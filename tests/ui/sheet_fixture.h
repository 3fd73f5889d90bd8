// The sample sheet set for the screen tests: a row's line for a weight (and age), with a chosen product.
#pragma once
#include <string>

#include "../lib/sheet/shipped.h"
#include "lib/patient/patient.h"
#include "lib/sheet/prep.h"

namespace sheet_ui {

inline const tivra::V2Data& sample() { return sheet_fixture::shipped(); }

inline tivra::PrepLine line(const std::string& rowId, tivra::OptNum kg, tivra::OptText product = std::nullopt,
                            tivra::OptNum ageMonths = std::nullopt) {
  static const tivra::ProductMap products = sample().productMap();
  tivra::PatientInput in;
  in.weightKg = kg;
  in.ageMonths = ageMonths;
  tivra::SheetPatient p = tivra::resolvePatient(in, sample().growth ? &*sample().growth : nullptr);
  tivra::PrepOptions o;
  o.productId = std::move(product);
  return tivra::buildPrepLine(*sample().row(rowId), tivra::prepPatientOf(p), products, o);
}

}  // namespace sheet_ui
