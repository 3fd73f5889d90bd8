// The preparation text and the given-dose text of every kind of line, from the engine's numbers.
#include "lib/sheet/prep_text.h"

#include <gtest/gtest.h>

#include "lib/text/format.h"
#include "prep_fixture.h"

using namespace tivra;
using namespace prep_fixture;

namespace {
// Builds preparation lines from the fixture's sheet and products, then compares the Korean text
// written from them letter by letter. Each case passes a row, a patient and options to
// buildPrepLine, and the resulting line goes to prepText for how to draw up the dose or to
// givenText for what is logged as given. The expected strings hold the figures, the rounding and
// the punctuation together, so a change in either the engine or the wording shows here. Tests that
// need a row the sheet lacks change a copy of one.
PrepOptions product(const char* id) {
  PrepOptions o;
  o.productId = id;
  return o;
}
// The source word reaches the text: the bracket at the front reads 추정 for this patient and 실측 for
// the measured ones.
PrepPatient estimated(double w) {
  PrepPatient p = kg(w);
  p.weightSource = "추정";
  return p;
}
}  // namespace

TEST(PrepText, EveryTemplate) {
  struct Case {
    const char* row;
    PrepPatient patient;
    PrepOptions opts;
    const char* want;  // nullptr: no text
  } cases[] = {
      {"epi", kg(18), {},
       "[18 kg 실측] 에피네프린 1 mg/mL 1 A → NS 9 mL 섞어 0.1 mg/mL → 1.8 mL IV/IO (0.18 mg) · 3–5분마다\n"
       "원액 1 mg/mL이면 0.18 mL"},
      {"defib", kg(18), {}, "[18 kg 실측] 제세동 36 J → 2회째 72 J → 3회째부터 72 J (비동기)"},
      {"cardiov", estimated(20), {}, "[20 kg 추정] 동기화 심율동전환 10 J → 2회째 40 J → 3회째부터 40 J (동기)"},
      {"ns", kg(18), {}, "[18 kg 실측] NS 볼루스 360 mL (20 mL/kg)"},
      {"ne-peds", kg(10), {},
       "[10 kg 실측] 노르에피네프린 1 mg/mL 3 mL (3 mg) + NS → 총 50 mL (60 mcg/mL) → 시작 0.5 mL/h = 0.05 mcg/kg/min"
       " · 1 mL/h 올릴 때마다 +0.1 · 범위 0.05–0.1 mcg/kg/min (0.5–1 mL/h) · 최대 20 mL/h"},
      {"mor", kg(20), {}, "[20 kg 실측] 모르핀 10 mg/mL 0.2 mL (2 mg) + NS 1.8 mL → 총 2 mL IV"},
      {"pht", kg(20), {}, "[20 kg 실측] 페니토인 50 mg/mL 원액 → 8 mL IV (400 mg) → 20분 이상"},
      {"nal", kg(20), {}, "[20 kg 실측] 날록손 0.4 mg/mL 1 mL → NS 9 mL 섞어 0.04 mg/mL → 5 mL IV (0.2 mg)"},
      {"mid-in", kg(20), product("mid5"),
       "[20 kg 실측] 미다졸람 5 mg/mL 원액 → 1.3 mL 뽑기(투여 1.2 + 분무기 남는 양 0.1) → 코 분무(IN) 양쪽 0.6 mL씩 (6 mg)"},
      {"mid-in", kg(0.5), product("mid5"),
       "[0.5 kg 실측] 미다졸람 5 mg/mL 원액 → 0.13 mL 뽑기(투여 0.03 + 분무기 남는 양 0.1) → 코 분무(IN) 한쪽(양쪽 나누지 않음) (0.15 mg)"},
      {"epi-im", kg(20), {}, "[20 kg 실측] 에피네프린 1 mg/mL 원액 → 0.2 mL IM (0.2 mg) · 1 mL 주사기"},
      {"atr", kg(20), {}, "[20 kg 실측] 아트로핀 0.5 mg/mL 원액 → 0.8 mL IV (0.4 mg)"},
      {"fen-push", kg(20), {}, "[20 kg 실측] 펜타닐 50 mcg/mL 원액 → 0.4 mL IV (20 mcg)"},
      {"glu", kg(20), {}, nullptr},  // no product: nothing to draw,
      {"mid-in", kg(20), {}, nullptr},  // waiting for its product
      {"ett-c", kg(20, 48), {}, nullptr},
      {"info", kg(20), {}, nullptr},
      {"epi-tiny", kg(0.004), {}, nullptr},  // nothing measurable to draw: never "0 mL"
  };
  for (const auto& c : cases) {
    PrepLine l = buildPrepLine(*sheet().row(c.row), c.patient, products(), c.opts);
    auto t = prepText(l);
    // No text means an empty optional; an empty string would fail here.
    if (!c.want) EXPECT_FALSE(t) << c.row << ": " << t.value_or("");
    else {
      ASSERT_TRUE(t) << c.row;
      EXPECT_EQ(*t, c.want) << c.row;
      // Checked apart from the comparison above, so a forbidden notation typed into the expected
      // string is caught as well.
      EXPECT_FALSE(format::forbiddenNotation(*t)) << *t;
    }
  }
}

TEST(PrepText, SlowDiluteDosingWeightAndFixedFluid) {
  Row slow = *sheet().row("pht");
  // 400 mg brought to 10 mg/mL fills 40 mL: 8 mL of drug and 32 mL of saline. Over 20 minutes that
  // runs at 120 mL/h.
  slow.dilution = RowDilution{"dose", "NS", 10, std::nullopt, false};
  PrepLine l = buildPrepLine(slow, kg(20), products(), product("pht"));
  EXPECT_EQ(prepText(l), "[20 kg 실측] 페니토인 50 mg/mL 8 mL (400 mg) + NS 32 mL → 총 40 mL → 120 mL/h로 20분 · 100 mg 바이알 4개");
  // With both the duration and the rate limit gone there is no time to compute from, so the text
  // ends in 천천히 while the volumes stay the same.
  slow.overMin.reset();
  slow.maxRatePerMin.reset();
  EXPECT_EQ(prepText(buildPrepLine(slow, kg(20), products(), product("pht"))),
            "[20 kg 실측] 페니토인 50 mg/mL 8 mL (400 mg) + NS 32 mL → 총 40 mL → 천천히 · 100 mg 바이알 4개");
  EXPECT_EQ(givenText(l), "페니토인 400 mg IV");  // a dose dilution logs no mL

  PrepPatient heavy = kg(120);
  heavy.heightCm = 170;
  heavy.sex = "M";
  heavy.adult = true;
  auto ket = prepText(buildPrepLine(*sheet().row("ket"), heavy, products()));
  ASSERT_TRUE(ket);
  // rfind with position 0 tests only the start of the string; the adjusted weight itself is left
  // open.
  EXPECT_EQ(ket->rfind("[120 kg 실측 · AdjBW ", 0), 0u) << *ket;

  Row fixedFluid = *sheet().row("ns");
  // A fixed volume replaces the one by weight, so the mL/kg note disappears and 30 kg no longer
  // affects the amount.
  fixedFluid.rule.perKg.reset();
  fixedFluid.rule.fixed = 500;
  fixedFluid.repeat = "필요하면 반복";
  EXPECT_EQ(prepText(buildPrepLine(fixedFluid, estimated(30), products())), "[30 kg 추정] NS 볼루스 500 mL · 필요하면 반복");
}

TEST(GivenText, EveryRule) {
  // The shock number counts from 1 and matters to the energy rows; other rows leave it at the
  // default.
  auto given = [](const char* row, const PrepPatient& p, const PrepOptions& o = {}, int shock = 1) {
    return givenText(buildPrepLine(*sheet().row(row), p, products(), o), shock);
  };
  EXPECT_EQ(given("defib", kg(18), {}, 1), "제세동 36 J");
  EXPECT_EQ(given("defib", kg(18), {}, 2), "제세동 72 J");
  // Shock 5 takes the energy of the third and later shocks, which here equals the second.
  EXPECT_EQ(given("defib", kg(18), {}, 5), "제세동 72 J");
  EXPECT_EQ(given("cardiov", kg(20), {}, 2), "동기화 심율동전환 40 J");
  EXPECT_EQ(given("epi", kg(18)), "에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL)");
  EXPECT_EQ(given("mid-in", kg(20)), "미다졸람 6 mg 코 분무(IN)");  // waiting for its product
  EXPECT_EQ(given("mid-in", kg(20), product("mid5")), "미다졸람 6 mg 코 분무(IN)");  // dead space: no mL
  EXPECT_EQ(given("mor", kg(20)), "모르핀 2 mg IV");
  EXPECT_EQ(given("atr", kg(20)), "아트로핀 0.4 mg IV (0.8 mL)");
  EXPECT_EQ(given("fen-vial", kg(20)), "펜타닐 20 mcg IV (0.4 mL)");
  EXPECT_EQ(given("ns", kg(18)), "NS 볼루스 360 mL");
  EXPECT_EQ(given("ne-peds", kg(10)), "노르에피네프린 시작 0.5 mL/h (0.05 mcg/kg/min)");
  // Without a weight no starting rate can be worked out, so the name stands alone.
  EXPECT_EQ(given("ne-peds", PrepPatient{}), "노르에피네프린");
  EXPECT_EQ(given("epi", kg(200)), "에피네프린");  // red: the name alone
  EXPECT_EQ(given("epi-tiny", kg(0.004)), "에피네프린 0.004 mcg IV");  // a zero draw is not written
  PrepPatient red = kg(60, 48);
  // The red guard is set on the patient directly and must remove the dose from drug and energy
  // rows alike.
  red.weightGuard = "red";
  EXPECT_EQ(given("epi", red), "에피네프린");
  EXPECT_EQ(given("defib", red, {}, 2), "제세동");
}
