// The emergency card screen: the answer block, the weight-dose table, the calculator panels, the
// child view of adult lines, the steps and the "더 보기" sections of one card for the patient.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/card/card_ctx.h"
#include "lib/krsupply/krsupply.h"

namespace tivra {

CardOut renderCard(const CardCtx& c, const Card& card);

// ---- pieces shared by the screen's modules ----

// The patient counts as a child on an adult card: the child view is on.
struct KidView {
  bool on = false;
  const CardCtx* c = nullptr;
  const Card* card = nullptr;
  // The line for the child (swapped for a child line, else masked); `link` adds the one-sheet link.
  std::string line(const std::string& text, bool link) const;
  // The line as drawn: through the child view when on and the line holds an adult fixed amount,
  // else escaped as it is.
  std::string show(const std::string& text, bool link) const;
  // The domestic-supply items (none without the supply file).
  const std::vector<SupplyItem>* supply = nullptr;
  // A line of the screen's lists: through the child view as `show` does, else with its supply tags
  // (`seen`: the ingredients whose "없으면 →" line the screen already shows).
  std::string tagged(const std::string& text, bool link, std::set<std::string>& seen) const;
};
KidView kidView(const CardCtx& c, const Card& card);
// The child line of a weight row at w, or none.
std::optional<std::string> kidRowText(const CardCtx& c, const WeightDose& row, double w, const Card& card);

// The product of a row's drug: the one chosen on screen, else one with the preferred concentration,
// else the first.
const Product* cardProduct(const CardCtx& c, const Drug& drug, std::optional<double> preferred);
// The first concentration written on one of the card's rows of each drug.
std::map<std::string, double> preferredConcs(const Card& card);
// The row with the decided concentration of its product (kept as written without a drug record).
WeightDose rowWithConc(const CardCtx& c, const WeightDose& row, const std::map<std::string, double>& prefs);

// The drug record a row names, or null.
const Drug* cardDrug(const CardCtx& c, const OptText& id);
// A number rounded to thousandths without trailing zeros.
std::string cardNum(double x);
// One weight column's cell of the table: the entered weight's is marked and, unless it is a standard
// column, labelled "입력 <k> kg" for the block layout.
std::string weightCell(double k, bool entered, const std::string& cellHtml);
// Range text "<a>" or "<a>~<b>".
std::string rangeText(Pair p);
// "<per-kg range> <unit>/kg" with "/kg" before a rate tail.
std::string perKgText(const WeightDose& row);

// The situation-sheet line of a card row the card-row mapping knows, at w (`whole`: with the
// patient's age, height, sex and estimated flag), or none (not mapped, or no sheet data).
std::optional<PrepLine> v2LineOf(const CardCtx& c, const std::string& key, double w, bool whole);

// The weight-dose table row (also for the paediatric sheets through the weight-row seam).
std::string weightRow(const CardCtx& c, const WeightRowArgs& args, CardRowOut* out = nullptr);

// The answer block (Part of the screen) and how many primary lines it used.
struct CardAnswerOut {
  std::string html;
  int skip = 0;
  std::optional<ui::Answer> answer;
  std::string text;
  std::vector<CalcStep> heroSteps;
};
CardAnswerOut cardAnswer(const CardCtx& c, const Card& card, const std::map<std::string, double>& concs);
Exclusion heroExclude(const CardCtx& c, const std::string& kind, const std::string& id);
std::string cardCondNote(const CardCtx& c, const Card& card);

// The calculator panels and the potassium and burn result boxes.
std::string fluidPanel(const CardCtx& c);
std::string burnPanel(const CardCtx& c);
std::string ventPanel(const CardCtx& c);
std::string pbwLine(const CardCtx& c, const Card& card);
// The potassium check's starting values: 20 mEq/L and the lower hourly maintenance rate of the
// variant in use, rounded (100 when that is 0); none without a weight.
inline constexpr double KCL_DEFAULT_CONC = 20;
std::optional<double> kclDefaultRate(const CardCtx& c);
// The potassium check line; a blank box (none) asks for its value.
std::string kclOut(std::optional<double> conc, std::optional<double> rate);
std::string burnOut(const CardCtx& c);

}  // namespace tivra
