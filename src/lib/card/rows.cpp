// Kinds of card weight rows and the row that gives a card's big number for a patient.
#include "lib/calc/patient.h"
#include "lib/card/text.h"
#include "lib/text/regex.h"

namespace tivra {

using namespace cardhero_detail;

// Sorts weight rows into rate, child, fixed and cap kinds, and picks the row that supplies a
// card's big number. heroRowOf starts from the drug found by firstDrugMention, gathers that drug's
// rows, splits them into child and adult rows, and chooses by what is known of the patient. It
// returns a pointer into the card's weight rows, or null when no row fits.
bool isRateRow(const WeightDose& row) {
  static const JsRegex re = JsRegex::literal(R"(\/min|\/h|\/hr|\/분|\/시간)");
  return re.test(row.unit);
}

bool isChildRow(const WeightDose& row) {
  static const JsRegex re = JsRegex::literal(R"(소아|영아|신생아|유아|\d+\s*~\s*\d+\s*세)");
  return re.test(row.label);
}

// Fixed means exactly one band with neither a lower nor an upper weight limit.
bool isFixedRow(const WeightDose& row) {
  return row.bands.size() == 1 && !row.bands[0].min_kg && !row.bands[0].max_kg;
}

namespace {
bool capRow(const WeightDose& row) { return row.label.find("상한") != std::string::npos; }
}  // namespace

const WeightDose* heroRowOf(const Card& card, const std::vector<Drug>& drugs, const CardPatient& patient,
                           const AnswerExclusion& ex) {
  auto mention = firstDrugMention(card, drugs, ex);
  if (!mention) return nullptr;
  std::vector<const WeightDose*> cands, child, adult;
  for (const auto& row : card.weight_doses) {
    if ((isRateRow(row) && !row.hero) || capRow(row)) continue;
    // A mention with an id matches rows by id. One without an id matches only rows that have none,
    // by the stem of their label.
    bool mine = mention->drugId ? row.drug == mention->drugId : !row.drug && nameStem(row.label) == mention->name;
    if (mine) cands.push_back(&row);
  }
  if (cands.empty()) return nullptr;
  for (auto* r : cands) (isChildRow(*r) ? child : adult).push_back(r);
  bool known = patient.ageMonths || patient.weightKg;
  bool isChild = isPedsPatient(patient.ageMonths, patient.weightKg);
  // For a known non-child with only child rows, an amount found in the line itself rules out a
  // row. Otherwise the child rows serve as a fallback.
  if (known && !isChild && adult.empty()) {
    if (amountInText(mention->line, mention->pos)) return nullptr;
  }
  if (isChild && child.empty()) {
    bool cardHasChild = false;
    for (const auto& row : card.weight_doses) cardHasChild = cardHasChild || (isChildRow(row) && !isRateRow(row));
    if (cardHasChild) {
      const WeightDose* first = cands.front();
      // With a drug id, a row passing these tests would already be in child, so the loop can only
      // find rows without an id whose label stem differs. If there is none, the child gets null
      // rather than an adult row.
      for (const auto& row : card.weight_doses)
        if (isChildRow(row) && !isRateRow(row) && !capRow(row) && row.unit == first->unit && row.drug == first->drug)
          return &row;
      return nullptr;
    }
  }
  // With no age or weight known, only adult rows are considered, so the pool may be empty here.
  const std::vector<const WeightDose*>& pool = isChild ? (child.empty() ? adult : child)
                                               : known ? (adult.empty() ? child : adult)
                                                       : adult;
  for (auto* r : pool)
    if (r->hero) return r;
  return pool.empty() ? nullptr : pool.front();
}

// Runs the full selection for a sample patient, so a child row that heroRowOf would not choose
// does not count.
bool hasChildRow(const Card& card, const std::vector<Drug>& drugs) {
  const WeightDose* row = heroRowOf(card, drugs, CardPatient{std::nullopt, 10});
  return row && isChildRow(*row);
}

}  // namespace tivra
