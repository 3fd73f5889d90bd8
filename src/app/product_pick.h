// The product a screen shows for a drug: the user's choice of this page, the remembered choice and
// the automatic choice, with the overrides for a child's liquid, the regimen's family and ratio, a
// practical strength, missing concentration data, the form for the age and premix bags; and the
// notes that tell the chip and the line why the shown product is not the chosen one.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "lib/data/records.h"
#include "lib/pick/lastpick.h"
#include "lib/rx/patient.h"

namespace tivra {

// Filled while one screen is drawn, emptied before the next drawing.
struct PickNotes {
  std::map<std::string, const Product*> ageSkipped, liquidSkipped;
  std::set<std::string> strengthNote, concNote;
  void clear() { *this = PickNotes{}; }
};

struct PickCtx {
  const std::map<std::string, std::string>* choice = nullptr;  // productChoice
  const LastPick* lastPick = nullptr;
  const std::map<std::string, int>* pickedFor = nullptr;
  int openSeq = 0;
  // The product's licensed dosage text, none without a label.
  std::function<std::optional<std::string>(const Product&)> udText;
  PickNotes* notes = nullptr;
};

// A product of the drug whose code or name equals the stored value.
const Product* productNamed(const Drug& drug, const std::string& value);
// The explicit product: this page's choice, else the remembered one.
const Product* explicitProduct(const PickCtx& c, const Drug& drug);

const Product* pickProduct(const PickCtx& c, const Drug& drug, std::optional<double> preferConc, const Regimen* regimen,
                           const RxPatient& patient, const Product* like);

}  // namespace tivra
