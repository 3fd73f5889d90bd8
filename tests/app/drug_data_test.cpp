// Every sample drug opened for a 4-year-old of 16 kg, a 70 kg adult and an unknown patient: the
// screen draws without error, shows an answer or says why not, and the answer's big number is the
// prescription line's and lies where the dose calculator's line puts it.
#include <cmath>

#include <gtest/gtest.h>

#include "app/rx_answer.h"
#include "app_fixture.h"
#include "lib/calc/regimen.h"
#include "lib/rx/line.h"
#include "lib/rx/texts.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra::testing {
namespace {

// The ends of a big number ("4", "1~2", "1½").
std::pair<double, double> ends(std::string big) {
  auto one = [](std::string s) {
    double frac = 0;
    for (auto [glyph, v] : {std::pair{"½", 0.5}, {"¼", 0.25}, {"¾", 0.75}})
      if (size_t at = s.find(glyph); at != std::string::npos) {
        s.erase(at, std::string(glyph).size());
        frac = v;
      }
    for (size_t at = s.find(','); at != std::string::npos; at = s.find(',')) s.erase(at, 1);
    return (s.empty() ? 0 : jsNumber(s)) + frac;
  };
  size_t tilde = big.find('~');
  if (tilde == std::string::npos) return {one(big), one(big)};
  return {one(big.substr(0, tilde)), one(big.substr(tilde + 1))};
}

const Regimen* lineRegimen(const Drug& drug, const RxLine& line) {
  for (const Regimen& r : drug.regimens)
    if (line.context && r.label == *line.context) return &r;
  return drug.regimens.size() == 1 ? &drug.regimens.front() : nullptr;
}

void expectWithin(double v, double lo, double hi, const std::string& what) {
  EXPECT_GE(v, lo - 1e-9) << what;
  EXPECT_LE(v, hi + 1e-9) << what;
}

TEST(DrugData, EverySampleDrugOpensForEachPatient) {
  const char* patients[] = {"4세 16kg", "40세 70kg", ""};
  int answers = 0;
  for (const Drug& drug : sampleData()->drugs) {
    for (const char* words : patients) {
      AppDriver d;
      std::string what = drug.id + " / " + words;
      if (*words) d.type(words);
      d.click("[{\"tag\":\"button\",\"data\":{\"open\":\"drug:" + drug.id + "\"}}]");
      ASSERT_TRUE(d.app.state().view) << what;
      EXPECT_NE(d.detail.find("<article class=\"doc v4\" data-kind=\"drug\">"), std::string::npos) << what;
      const auto& answer = d.app.shownAnswer();
      if (!answer) {
        EXPECT_FALSE(d.app.shownMessage().empty()) << what;
        continue;
      }
      ++answers;
      const auto& rx = d.app.shownRx();
      ASSERT_TRUE(rx && !rx->lines.empty()) << what;
      const RxLine& line = rx->lines.front();
      ui::AmountSplit shown = ui::splitAmount(answer->amount);
      if (shown.sentence) {  // a sentence (a drop count, a spray) carries no number to check
        EXPECT_NE(line.amount.find(shown.text), std::string::npos) << what;
        continue;
      }
      // The screen writes the builder's number, never one of its own.
      std::string source = line.noLiquid ? line.noLiquid->amount : amountPieces(line.amount).front().big;
      EXPECT_EQ(shown.big, ui::splitAmount(source).big) << what;
      // And the number lies where the dose calculator's line for that regimen and product puts it.
      const Regimen* reg = lineRegimen(drug, line);
      if (!reg || line.renal) continue;
      Regimen body = reg->titration.empty() ? *reg : titrationRegimen(*reg, reg->titration.front(), true);
      RxPatient p = d.app.rxPatient();
      p.adult = !p.ageMonths && !p.weightKg;  // the builder's adult defaults for an unknown patient
      body = regimenAtAge(body, p.ageMonths);
      DoseLine dose = computeDrugDose(drug, body, rxDosePatient(p), lineProduct(drug, line));
      ASSERT_FALSE(dose.blocked) << what;
      auto [lo, hi] = ends(shown.big);
      const std::string& u = shown.unit;
      if (u == "g" && dose.gPerDose) {
        expectWithin(lo, dose.gPerDose->first - 0.1, dose.gPerDose->second, what);
      } else if (u == "mg" || u == "mcg" || u == "g") {
        double f = u == "mcg" ? 0.001 : u == "g" ? 1000 : 1;
        Pair mg = line.first ? Pair{0, 1e12} : dose.mgPerDose;
        expectWithin(lo * f, mg.first * 0.999, mg.second * 1.001, what);
        expectWithin(hi * f, mg.first * 0.999, mg.second * 1.001, what);
      } else if (u == "mL" && (dose.mlRaw || dose.mlPerDose)) {
        Pair ml = dose.mlRaw ? *dose.mlRaw : *dose.mlPerDose;
        // The middle of the range rounded down on its grid (at most one step below the lower end).
        double step = ml.second >= 20 ? 1 : ml.second >= 5 ? 0.5 : ml.second >= 1 ? 0.1 : 0.01;
        expectWithin(lo, ml.first - step, ml.second, what);
      } else if (dose.tabletsPerDose && !line.first) {
        expectWithin(lo, dose.tabletsPerDose->first * 0.9, dose.tabletsPerDose->second * 1.1, what);
        expectWithin(hi, dose.tabletsPerDose->first * 0.9, dose.tabletsPerDose->second * 1.1, what);
      }
    }
  }
  EXPECT_GT(answers, 40);
}

}  // namespace
}  // namespace tivra::testing
