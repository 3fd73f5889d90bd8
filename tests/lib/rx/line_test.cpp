// Prescription lines: patient words, a child's preparation, epinephrine, first doses, titration
// steps, kidney stops and changes, the tramadol note, the ratio stop and a child's milligrams.
#include <gtest/gtest.h>

#include "lib/rx/integrity.h"
#include "rx_fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::optional;
using std::string;

TEST(RxLine, PatientText) {
  // The patient is taken by value, so each call changes its own copy and no kidney value carries
  // over into the next check.
  auto with = [](RxPatient p, optional<string> sex, optional<double> egfr = nullopt, bool dialysis = false,
                 optional<double> crcl = nullopt) {
    p.sex = sex;
    p.egfr = egfr;
    p.dialysis = dialysis;
    p.crcl = crcl;
    return patientText(p);
  };
  EXPECT_EQ(with(rxP(60, 18, true), "F"), "5세 여아 · 18 kg (나이로 추정)");
  // 227 months is 18 × 12 + 11, the last month with the child's words and with months written out.
  // At 228 (19 × 12) the adult words begin.
  EXPECT_EQ(with(rxP(227, 50), "M"), "18세 11개월 남아 · 50 kg");
  EXPECT_EQ(with(rxP(228, 50), "M"), "19세 남성 · 50 kg");
  EXPECT_EQ(with(rxP(nullopt, nullopt, false, true), "F"), "성인 여성");
  EXPECT_EQ(with(rxP(nullopt, nullopt, false, true), nullopt), "성인");
  // With a sex but no age, the adult word is used without an age in front.
  EXPECT_EQ(with(rxP(nullopt, 70), "M"), "남성 · 70 kg");
  EXPECT_EQ(with(rxP(nullopt, nullopt), nullopt), "");
  EXPECT_EQ(with(rxP(840, 60), nullopt, 45), "70세 · 60 kg · eGFR 45");
  // The kidney parts have a fixed order: dialysis, then CrCl, then eGFR.
  EXPECT_EQ(with(rxP(840, 60), nullopt, 12, true, 20), "70세 · 60 kg · 투석 · CrCl 20 · eGFR 12");
  // A child's kidney values are not written.
  EXPECT_EQ(with(rxP(200, 60), nullopt, 45), "16세 8개월 · 60 kg");
}

TEST(RxLine, ChildPreparationWhenTheFormDoesNotFitTheAge) {
  Drug tab = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [{"id": "a", "mg_per_kg_dose": 10}],
      "products": [{"name": "엑스정100밀리그램", "unit_mg": 100}]})");
  // A tablet for a child of 36 months is marked for powdering, while at 72 months the same product
  // needs no preparation.
  EXPECT_EQ(lineOf(tab, rxP(36, 14, true)).prep, "가루 조제");
  EXPECT_EQ(lineOf(tab, rxP(72, 20)).prep, nullopt);
  Drug cap = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [{"id": "a", "mg_per_kg_dose": 10}],
      "products": [{"name": "엑스캅셀100밀리그램", "unit_mg": 100}]})");
  // A capsule gets a different note from a tablet. The product name uses the spelling "캅셀", which
  // must be recognised as a capsule too.
  EXPECT_EQ(lineOf(cap, rxP(36, 14)).prep, "캡슐 — 열어서 복용은 허가 확인");
}

TEST(RxLine, EpinephrineShowsMilligramsWithBothConcentrations) {
  Drug epi = drugJson(R"({"id": "inj_epinephrine", "name_ko": "에피네프린", "route": "IM/IV",
      "regimens": [{"id": "arrest_iv", "label": "소아 심정지", "mg_per_kg_dose": 0.01, "max_mg_per_dose": 1},
                   {"id": "anaphylaxis_im", "label": "아나필락시스 IM", "mg_per_kg_dose": 0.01, "max_mg_per_dose": 0.5}],
      "products": [{"name": "에피네프린주", "mg_per_ml": 1}]})");
  // 0.01 mg/kg × 18 kg = 0.18 mg, well under the 1 mg maximum, so no cap applies.
  RxLine arrest = rxLineFor(epi, epi.regimens[0], rxP(60, 18), firstProduct());
  EXPECT_EQ(arrest.amount, "0.18 mg");
  EXPECT_EQ(arrest.amountBare, "0.18 mg");
  // The amount is already in milligrams, so the separate milligram field stays empty.
  EXPECT_EQ(arrest.mg, nullopt);
  // The same 0.18 mg is 1.8 mL at 0.1 mg/mL and 0.18 mL at 1 mg/mL. Both volumes are given with
  // their concentration because they differ tenfold.
  EXPECT_EQ(arrest.prep, "희석 0.1 mg/mL 1.8 mL — 원액 1 mL + 생리식염수 9 mL / 원액 1 mg/mL이면 0.18 mL");
  ASSERT_TRUE(arrest.epi);
  EXPECT_EQ(arrest.epi->kind, "arrest");
  EXPECT_DOUBLE_EQ(arrest.epi->mg, 0.18);
  // The size is asserted before indexing, so a shorter list stops the test instead of being read
  // past its end.
  ASSERT_EQ(arrest.steps.size(), 4u);  // weight, × mg/kg, then the two millilitre steps
  EXPECT_EQ(arrest.steps[2].label, "÷ 0.1 mg/mL (희석)");
  EXPECT_EQ(arrest.steps[2].text, "원액 1 mL + 생리식염수 9 mL");
  EXPECT_EQ(arrest.steps[2].value, (Pair{1.8, 1.8}));
  EXPECT_EQ(arrest.steps[3].label, "원액 1 mg/mL이면");
  EXPECT_EQ(arrest.steps[3].value, (Pair{0.18, 0.18}));

  // 0.01 mg/kg × 70 kg would be 0.7 mg, so the 0.5 mg maximum takes over. The intramuscular
  // regimen uses the undiluted drug and therefore has a single millilitre step.
  RxLine im = rxLineFor(epi, epi.regimens[1], rxP(480, 70), firstProduct());
  EXPECT_EQ(im.amount, "0.5 mg");
  EXPECT_EQ(im.prep, "원액 1 mg/mL 0.5 mL · 희석하지 않음");
  EXPECT_EQ(im.steps.back().label, "÷ 1 mg/mL (원액)");
  EXPECT_EQ(im.steps.back().value, (Pair{0.5, 0.5}));
  // The per-kilogram dose of an injectable is kept for the per-product rows.
  ASSERT_TRUE(im.dose);
  EXPECT_EQ(im.dose->mg, (Pair{0.5, 0.5}));
  EXPECT_TRUE(im.dose->capped);
  // The per-kilogram figure stays as written in the regimen even though the dose was capped.
  EXPECT_EQ(im.dose->perKg, (Pair{0.01, 0.01}));
  EXPECT_EQ(im.dose->max, 0.5);
  EXPECT_EQ(im.dose->regimen, "anaphylaxis_im");
}

// 500 mg / 250 mg gives two tablets first, then one. The two drugs differ in the product name: one
// states its strength, so the count is enough, and the other does not, so milligrams are added in
// brackets and amountBare keeps the text without them.
TEST(RxLine, FirstDose) {
  Drug azi = drugJson(R"({"id": "x", "name_ko": "아지", "route": "PO", "regimens": [{"id": "a", "mg_per_dose": 250,
      "first_dose": 500, "times_per_day": 1, "duration_days": 5}],
      "products": [{"name": "아지정250밀리그램", "unit_mg": 250}]})");
  RxLine l = lineOf(azi, rxP(480, 70));
  EXPECT_EQ(l.amount, "처음 2정, 이후 1정");
  EXPECT_EQ(l.amountBare, nullopt);
  EXPECT_EQ(l.first->amount, "2정");
  EXPECT_EQ(l.freq, "1일 1회");
  EXPECT_EQ(l.days, "5일");
  Drug noted = drugJson(R"({"id": "x", "name_ko": "아지", "route": "PO", "regimens": [{"id": "a", "mg_per_dose": 250,
      "first_dose": 500, "times_per_day": 1}], "products": [{"name": "아지정", "unit_mg": 250}]})");
  RxLine n = lineOf(noted, rxP(480, 70));
  EXPECT_EQ(n.amount, "처음 2정 (500 mg), 이후 1정 (250 mg)");
  EXPECT_EQ(n.amountBare, "처음 2정, 이후 1정");
  EXPECT_EQ(n.first->mg, "500 mg");
}

// The first titration step is the line itself, so these texts start from the second. Start days
// add up the lengths before them: 2 days, then 3 days, gives days 3 to 5 and then day 6 onwards. A
// length given as a range has no single start day, so the text says how long to wait instead.
TEST(RxLine, TitrationThenTexts) {
  struct Case {
    const char* what;
    string regimen;
    string then;
    // The course length is marked as a total because it covers all the steps together. Without
    // duration_days nothing is stated, even if the steps have lengths.
    optional<string> days;
  } cases[] = {
      {"same milligrams leave the amount out",
       R"({"id": "a", "mg_per_dose": 300, "duration_days": 14, "timing": "식후", "titration": [{"mg_per_dose": 300, "times_per_day": 1, "days": 1},
          {"mg_per_dose": 300, "times_per_day": 2, "days": 1}, {"mg_per_dose": 300, "times_per_day": 3}]})",
       "2일째 1일 2회 → 3일째부터 1일 3회", "총 14일"},
      {"a range of days before",
       R"({"id": "a", "mg_per_dose": 100, "titration": [{"mg_per_dose": 100, "times_per_day": 2, "days": [3, 7]},
          {"mg_per_dose": 200, "times_per_day": 2}]})",
       "3~7일 뒤 2캡슐 1일 2회", nullopt},
      {"several days and a label",
       R"({"id": "a", "mg_per_dose": 100, "titration": [{"mg_per_dose": 100, "times_per_day": 1, "days": 2},
          {"mg_per_dose": 200, "times_per_day": 1, "days": 3}, {"label": "이후 반응 보며 증량"}]})",
       "3~5일째 2캡슐 1일 1회 → 6일째부터 이후 반응 보며 증량", nullopt},
  };
  for (const auto& c : cases) {
    Drug d = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [)" + c.regimen +
                      R"(], "products": [{"name": "엑스캡슐100밀리그램", "unit_mg": 100}]})");
    RxLine l = lineOf(d, rxP(480, 70));
    ASSERT_FALSE(l.blocked) << c.what;
    EXPECT_EQ(l.then, c.then) << c.what;
    EXPECT_EQ(l.days, c.days) << c.what;
  }
}

TEST(RxLine, TitrationMaintenanceProduct) {
  Drug d = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [{"id": "a", "mg_per_dose": 500,
      "titration": [{"mg_per_dose": 500, "times_per_day": 1, "days": 7}, {"mg_per_dose": 1000, "times_per_day": 2}]}],
      "products": [{"name": "엑스정500밀리그램", "display": "엑스정 500mg", "unit_mg": 500, "item_seq": "1"},
                   {"name": "엑스정1000밀리그램", "display": "엑스정 1000mg", "unit_mg": 1000, "item_seq": "2"}]})");
  RxContext ctx = firstProduct();
  ctx.pick = [](const Drug& drug, const Regimen& r, const RxPatient&, const Product*) -> const Product* {
    return r.mg_per_dose.lo && *r.mg_per_dose.lo >= 1000 ? &drug.products[1] : &drug.products[0];
  };
  RxLine l = lineOf(d, rxP(480, 70), ctx);
  EXPECT_EQ(l.amount, "1정");
  // Seven days of the first step put the change on day 8. The product's display name is written
  // because the later step uses a different product from the line.
  EXPECT_EQ(l.then, "8일째부터 엑스정 1000mg 1정 1일 2회");
  EXPECT_EQ(titrationMaintenanceProduct(d, d.regimens[0], rxP(480, 70), ctx.pick, &d.products[0]), &d.products[1]);
  // A sustained-release product is not a maintenance product for a plain one.
  Drug sr = d;
  // sr is a copy, so renaming its product leaves d as it was. The name is the single difference
  // from the case above.
  sr.products[1].name = "엑스서방정1000밀리그램";
  EXPECT_EQ(titrationMaintenanceProduct(sr, sr.regimens[0], rxP(480, 70), ctx.pick, &sr.products[0]), nullptr);
}

namespace {
// The kind, value and range are fixed, so the action, the text and the optional changed dose are
// what steer each case.
RenalResult renalOf(const string& action, const string& text, optional<RenalRx> rx = nullopt) {
  RenalResult r;
  r.applies = true;
  r.action = action;
  r.text = text;
  r.rx = rx;
  r.kind = "crcl";
  r.value = 25;
  r.range = "CrCl 10–30미만";
  return r;
}
RxContext renalCtx(RenalResult r) {
  RxContext ctx = firstProduct();
  // The result is captured by value because the callback outlives this function's parameter. It
  // ignores its arguments and gives the same answer for any drug, product and patient.
  ctx.renal = [r](const Drug&, const Regimen&, const Product*, const RxPatient&) -> optional<RenalResult> { return r; };
  ctx.renalRefs = [](const Drug&) { return std::vector<string>{}; };
  return ctx;
}
// The order of the regimens matters: the tests reach the child regimen by index 1.
const Drug& amoxLike() {
  static const Drug d = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [{"id": "adult",
      "label": "성인", "mg_per_dose": 500, "times_per_day": 3, "duration_days": 7},
      {"id": "child", "label": "소아", "mg_per_kg_dose": 10, "times_per_day": 3, "max_age_months": 143}],
      "products": [{"name": "엑스캡슐250밀리그램", "unit_mg": 250}]})");
  return d;
}
}  // namespace

TEST(RxLine, KidneyStopsChangesAndNotes) {
  const Drug& d = amoxLike();
  RxLine stop = lineOf(d, rxP(480, 70), renalCtx(renalOf("avoid", "CrCl 30 미만 사용 안 함")));
  // Stopping actions put the kidney text into the blocking reason, and the kidney result stays on
  // the line beside it.
  EXPECT_EQ(stop.blocked, "신기능 — CrCl 30 미만 사용 안 함");
  ASSERT_TRUE(stop.renal);
  EXPECT_EQ(lineOf(d, rxP(480, 70), renalCtx(renalOf("no_start", "새로 시작하지 않음"))).blocked,
            "신기능 — 새로 시작하지 않음");

  // The kidney dose replaces both parts of the regimen: 250 mg is one 250 mg capsule, twice a day.
  // The usual 500 mg three times a day is kept in renalUsual as two capsules.
  RenalRx rx;
  rx.mgPerDose = NumRange::of(250);
  rx.timesPerDay = NumRange::of(2);
  RxLine changed = lineOf(d, rxP(480, 70), renalCtx(renalOf("interval", "1회 250 mg, 12시간마다", rx)));
  EXPECT_EQ(changed.amount, "1캡슐");
  EXPECT_EQ(changed.freq, "1일 2회");
  EXPECT_EQ(changed.renalUsual, "2캡슐 1일 3회");
  EXPECT_EQ(changed.renalUnapplied, nullopt);
  ASSERT_TRUE(changed.renal);

  // A reduction without a changed dose leaves the usual amount in place and must say so. With an
  // empty text a standard sentence is used; otherwise, as in the next case, the rule's own text.
  RxLine unapplied = lineOf(d, rxP(480, 70), renalCtx(renalOf("reduce", "")));
  EXPECT_EQ(unapplied.amount, "2캡슐");
  EXPECT_EQ(unapplied.renalUnapplied, "신기능에 따라 조정 — 허가 원문 확인");
  EXPECT_EQ(lineOf(d, rxP(480, 70), renalCtx(renalOf("tdm", "혈중농도로"))).renalUnapplied, "혈중농도로");
  // A caution does not call for a changed dose, so nothing is marked as unapplied.
  EXPECT_EQ(lineOf(d, rxP(480, 70), renalCtx(renalOf("caution", "주의"))).renalUnapplied, nullopt);

  // A child-only regimen never asks the kidney rules.
  RxLine child = rxLineFor(d, d.regimens[1], rxP(60, 18), renalCtx(renalOf("avoid", "금기")));
  EXPECT_FALSE(child.blocked);
  EXPECT_FALSE(child.renal);
}

TEST(RxLine, KidneyDailyMaximumInLaterSteps) {
  Drug d = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [{"id": "a", "mg_per_dose": 100,
      "titration": [{"mg_per_dose": 100, "times_per_day": 1, "days": 7}, {"label": "1일 최대 1,200 mg까지 증량"},
                    {"label": "최대 200 mg"}]}],
      "products": [{"name": "엑스정100밀리그램", "unit_mg": 100}]})");
  RenalRx rx;
  // The label's 1,200 mg is above this maximum and is rewritten to 600 mg, with the comma read as
  // part of the number. The last label's 200 mg is below it and stays. That step also has no start
  // day, because the one before it has no length.
  rx.maxMgPerDay = 600;
  RxLine l = lineOf(d, rxP(480, 70), renalCtx(renalOf("reduce", "1일 최대 600 mg", rx)));
  EXPECT_EQ(l.then, "8일째부터 1일 최대 600 mg · 신기능 상한까지 증량 → 최대 200 mg");
}

TEST(RxLine, TramadolNoteFrom75Years) {
  Drug t = drugJson(R"({"id": "inj_tramadol", "name_ko": "트라마돌", "route": "IV", "regimens": [{"id": "a",
      "mg_per_dose": 50, "note": "천천히 정주"}], "products": [{"name": "트라마돌주", "mg_per_ml": 50}]})");
  // 899 months is one month short of 75 years (75 × 12 = 900), so the two checks pin the exact
  // boundary. The added words follow the regimen's own note rather than replacing it.
  EXPECT_EQ(lineOf(t, rxP(899, 60)).note, "천천히 정주");
  EXPECT_EQ(lineOf(t, rxP(900, 60)).note, "천천히 정주 · 75세 이상: 1일 300 mg 이상 투여하지 않는다 (허가)");
}

TEST(RxLine, NoProductOfTheRatio) {
  Drug d = drugJson(R"({"id": "combo", "name_ko": "콤보", "route": "PO", "regimens": [{"id": "a", "mg_per_kg_dose": 45,
      "times_per_day": 2, "product_prefer": {"ratio": "14:1"}}], "products": [{"name": "콤보정", "unit_mg": 625}]})");
  RxContext none;
  // The callback finds no product. Together with the regimen's preferred ratio, that gives a
  // blocked line naming the ratio, although the drug does list a product.
  none.pick = [](const Drug&, const Regimen&, const RxPatient&, const Product*) -> const Product* { return nullptr; };
  EXPECT_EQ(lineOf(d, rxP(60, 18), none).blocked,
            "14:1 제품 없음 — 이 요법의 비율(아목시실린:클라불란산)에 맞는 제품이 목록에 없습니다");
}

TEST(RxLine, ChildWithoutLiquidGetsMilligrams) {
  Drug amox = drugJson(R"j({"id": "amoxicillin", "name_ko": "아목시실린 (경구)", "route": "PO", "regimens": [{"id": "a",
      "mg_per_kg_dose": 15, "times_per_day": 3}], "products": [{"name": "아목시실린캡슐250밀리그램", "unit_mg": 250}]})j");
  // 15 mg/kg × 25 kg = 375 mg, which is one and a half of the 250 mg capsules. The line therefore
  // also carries the ingredient and the milligrams, with the bracket removed from the drug's name.
  RxLine l = lineOf(amox, rxP(96, 25));
  ASSERT_TRUE(l.noLiquid);
  EXPECT_EQ(l.noLiquid->name, "아목시실린");
  EXPECT_EQ(l.noLiquid->amount, "375 mg");
  // At 240 months the patient is an adult, so the same capsule needs no such replacement.
  EXPECT_FALSE(lineOf(amox, rxP(240, 60)).noLiquid);
}

TEST(RxLine, BlockedDoseLineKeepsItsReasonWithoutKidneyResult) {
  RxLine l = lineOf(amoxLike(), rxP(nullopt, nullopt), firstProduct());
  EXPECT_FALSE(l.blocked);  // a fixed adult dose needs no input
  // A dose per kilogram cannot be worked out without a weight, so this line is blocked, and no
  // kidney result is attached.
  RxLine c = rxLineFor(amoxLike(), amoxLike().regimens[1], rxP(nullopt, nullopt), firstProduct());
  ASSERT_TRUE(c.blocked);
  EXPECT_FALSE(c.renal);
}

TEST(RxLine, HighAlertDrugNeedsItsFields) {
  // The doubled backslashes are JSON escapes inside a raw string, so the pattern that is read
  // contains a plain word boundary.
  IntegrityPatterns table = readIntegrity(std::string(R"({"route_words": "정맥|\\bIV\\b", "freq_words": "시간마다",
      "high_alert": [{"class": "opioid", "need": ["용량 단위", "경로", "빈도"]}]})"));
  RxContext ctx = firstProduct();
  // The context holds a pointer to the table, so the table has to live as long as the context is
  // used.
  ctx.integrity = &table;
  Drug m = drugJson(R"({"id": "inj_morphine", "name_ko": "모르핀", "route": "IV/IM", "high_alert": "opioid",
      "regimens": [{"id": "a", "label": "통증", "mg_per_kg_dose": 0.1}, {"id": "b", "label": "통증 정맥 4시간마다",
      "mg_per_kg_dose": 0.1}], "products": [{"name": "모르핀주", "mg_per_ml": 10}]})");
  // The first label names neither a route nor a frequency, so both are reported, and the drug's
  // own "IV/IM" does not fill the route. The second label contains "정맥" and "시간마다", which
  // satisfies both patterns.
  EXPECT_EQ(rxLineFor(m, m.regimens[0], rxP(480, 70), ctx).blocked, "필수 칸: 경로 · 빈도 (고위험 약)");
  EXPECT_FALSE(rxLineFor(m, m.regimens[1], rxP(480, 70), ctx).blocked);
  // Without the table nothing is checked.
  EXPECT_FALSE(rxLineFor(m, m.regimens[0], rxP(480, 70), firstProduct()).blocked);
}
