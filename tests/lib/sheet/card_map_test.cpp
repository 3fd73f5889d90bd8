// Memo cleaning, the classic-row map with legacyPrep, stored sheet choices and the short texts the
// classic screens build from a sheet line.
#include "lib/sheet/card_map.h"

#include <gtest/gtest.h>

#include "lib/text/format.h"
#include "lib/text/note.h"
#include "lib/sheet/sheet_data.h"
#include "shipped.h"
#include "prep_fixture.h"

using namespace tivra;
using namespace prep_fixture;

namespace {
// The map stores pointers to the rows and no copies, so the sheet data has to outlive it.
RowMap rowMap(const V2Data& d) {
  RowMap m;
  for (const Row* r : d.rows()) m[r->id] = r;
  return m;
}
PrepOptions product(const char* id) {
  PrepOptions o;
  o.productId = id;
  return o;
}
}  // namespace

TEST(Note, PublicNote) {
  // Internal markers are removed together with the parentheses or brackets around them, or up to
  // the next separator, and ordinary parentheses such as a dilution ratio stay. A multiplier goes
  // only when it directly follows a removed memo.
  struct Case {
    std::optional<std::string> in;
    const char* want;
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"  희석 시 침전  ", "희석 시 침전"},
      {"희석 시 침전 (x-kr #22)", "희석 시 침전"},
      {"x-kr #20 · 5 mg/mL 제형과 5배", "5 mg/mL 제형과 5배"},
      {"x-kr #20 · 5배 · 천천히", "천천히"},       // a bare multiplier after an internal memo
      {"천천히 · 5배 · ref-AB", "천천히 · 5배"},     // not a memo: the multiplier stays
      {"빛 차단 [재검증] · 냉장", "빛 차단 · 냉장"},
      {"냉장 · x-verify3 용량 다시 · 이 부분도 메모", "냉장"},
      {"주의 (내부 (p-A) 확인) · 희석 (1:10 · 생리식염수)", "주의 · 희석 (1:10 · 생리식염수)"},
      {"p-AB 보관", "p-AB 보관"},  // not a marker: two letters
  };
  for (const auto& c : cases) EXPECT_EQ(publicNote(c.in), c.want) << c.in.value_or("(none)");
}

TEST(Note, SourceTitleAndDoseNote) {
  EXPECT_EQ(sourceTitle(std::nullopt), "");
  EXPECT_EQ(sourceTitle("PALS 2020"), "PALS 2020");
  EXPECT_EQ(sourceTitle("미다졸람 허가사항 · 식약처 API 원문 대조 night12"), "미다졸람 허가사항");
  EXPECT_EQ(sourceTitle("케타민 — 원문 직접 대조 night3 (night3 보강)"), "케타민");
  EXPECT_EQ(sourceTitle("night7 되살리기  아데노신 표"), "아데노신 표");
  EXPECT_EQ(doseNote(std::nullopt), "");
  EXPECT_EQ(doseNote("최대 0.2 mg/kg/min"), "최대 0.2 mg/kg/min");
  // The part that restates the formula, a unit times the body weight, is dropped because the dose
  // line already carries the arithmetic; the limit or the advice beside it is kept.
  EXPECT_EQ(doseNote("mg/kg/min × 체중 · 최대 0.2 mg/kg/min"), "최대 0.2 mg/kg/min");
  EXPECT_EQ(doseNote("mg/kg × 체중 = mg, 천천히 · mL × 체중"), "천천히");
}

TEST(V2Map, LegacyPrepByAgeAndMissingRows) {
  const V2Data& d = sheet_fixture::shipped();
  RowMap rows = rowMap(d);
  ProductMap products = d.productMap();
  // The size is pinned, so adding or dropping a mapped card fails here until the count is changed
  // on purpose.
  EXPECT_EQ(V2_MAP.size(), 30u);
  const std::string sux = v2Key("card", "rsi", "석시닐콜린 (소아)");
  EXPECT_EQ(sux, "card:rsi:석시닐콜린 (소아)");
  auto rowFor = [&](LegacyPatient p) {
    // A missing result becomes the text none, so a lookup that finds nothing fails the comparison
    // without dereferencing an empty value.
    auto l = legacyPrep(sux, p, rows, products);
    return l ? l->rowId : "none";
  };
  // The age limit is inclusive: 120 months takes the row for ten years and up, 119 the younger
  // one. Without an age the weight is used to estimate it.
  EXPECT_EQ(rowFor({30, 120}), "A3-08-ge10");
  EXPECT_EQ(rowFor({30, 119}), "A3-08");
  EXPECT_EQ(rowFor({37, std::nullopt}), "A3-08-ge10");  // 37 kg is the estimate for 120 months
  EXPECT_EQ(rowFor({36, std::nullopt}), "A3-08");
  auto l = legacyPrep(sux, {30, 120, true}, rows, products);
  // The third patient field marks the weight as estimated, and the mark has to survive into the
  // line so that the card can say so.
  EXPECT_EQ(l->weightSource, "추정");
  EXPECT_EQ(l->dose, 30);
  EXPECT_FALSE(legacyPrep("card:poisoning:프랄리독심 (소아)", {20}, rows, products));  // pending, hidden
  EXPECT_FALSE(legacyPrep("card:seizure:로라제팜 IV", {20}, rows, products));      // no such row
  EXPECT_FALSE(legacyPrep("card:x:y", {20}, rows, products));
  EXPECT_EQ(legacyPrep(v2Key("card", "cardiac_arrest", "소아 에피네프린 IV/IO (심정지)"), {18}, rows, products)->dose, 0.18);
}

TEST(V2Map, StoredPicks) {
  EXPECT_TRUE(readV2Picks(std::nullopt).empty());
  EXPECT_TRUE(readV2Picks("").empty());
  EXPECT_TRUE(readV2Picks("{oops").empty());
  EXPECT_TRUE(readV2Picks("[1]").empty());
  // A value that is not a string is skipped without losing the valid picks beside it, so two of
  // the three entries remain.
  V2Picks p = readV2Picks(R"({"mid-in": "mid5", "p:mid1|mid5": "mid1", "bad": 3})");
  EXPECT_EQ(p.size(), 2u);
  EXPECT_EQ(p["mid-in"], "mid5");
  const Row& midIn = *sheet().row("mid-in");
  EXPECT_EQ(v2ProdKey(midIn), "p:mid1|mid5");

  // This is a local copy of the sheet. The map below points into it, so the copy must stay alive
  // through both legacyPrep calls.
  V2Data fx = sheet();
  RowMap rows;
  for (const Row* r : fx.rows()) rows[r->id] = r;
  rows["A3-08"] = sheet().row("mid-in");  // a mapped key pointing at a row with two products
  auto byGroup = legacyPrep("card:rsi:석시닐콜린 (소아)", {20, 24}, rows, products(), {{"p:mid1|mid5", "mid1"}});
  ASSERT_TRUE(byGroup);
  ASSERT_TRUE(byGroup->product);
  EXPECT_EQ(byGroup->product->id, "mid1");
  // A pick stored for the row itself beats one stored for its product group: the group says mid1,
  // the row says mid5, and mid5 is used.
  auto byRow = legacyPrep("card:rsi:석시닐콜린 (소아)", {20, 24}, rows, products(),
                          {{"p:mid1|mid5", "mid1"}, {"mid-in", "mid5"}});
  EXPECT_EQ(byRow->product->id, "mid5");
}

TEST(V2Map, ShortTexts) {
  PrepLine waiting = line("mid-in", kg(20));
  EXPECT_EQ(hiddenText(waiting), "제품 고르기 ›");
  // The dose, 20 kg × 0.3 mg/kg = 6 mg, does not depend on the product, so it is shown while the
  // volume waits for the choice between the two strengths.
  EXPECT_EQ(prepPlain(waiting), "6 mg — 제품 고르기 (농도 1 mg/mL · 5 mg/mL)");
  EXPECT_EQ(prodConcText(waiting), "");
  EXPECT_EQ(hiddenText(line("epi", PrepPatient{})), "체중을 넣어 주세요");
  PrepPatient red = kg(60, 48);
  // The weight is present here, so the hidden numbers come from the red guard and not from a
  // missing value.
  red.weightGuard = "red";
  EXPECT_EQ(hiddenText(line("epi", red)), "숫자 숨김 — 체중 확인");
  EXPECT_EQ(hiddenText(line("atr", kg(20))), "");

  PrepLine epi = line("epi", kg(18));
  EXPECT_EQ(prodConcText(epi), "1 mg/mL");
  EXPECT_EQ(prepDilText(epi), "1 A + NS 9 mL 섞어 0.1 mg/mL");
  EXPECT_EQ(prepPlain(epi), "0.18 mg = 1.8 mL 1 A + NS 9 mL 섞어 0.1 mg/mL (에피네프린주 1mg/mL)");
  EXPECT_EQ(prepRuleText(epi), "0.01 mg/kg");
  auto view = prepEpiView(epi, "arrest");
  ASSERT_TRUE(view);
  // With an arrest kind the plain text is taken from the epinephrine view, so the copied line and
  // the card cannot differ.
  EXPECT_EQ(prepPlain(epi, "arrest"), view->plain);
  EXPECT_FALSE(prepEpiView(line("epi", PrepPatient{}), "arrest"));

  PrepLine capped = line("epi", kg(120));
  // 120 kg × 0.01 is 1.2 mg, above the 1 mg limit, so the rule text names the limit and the plain
  // text marks the dose as capped. The 18 kg line above shows neither.
  EXPECT_EQ(prepRuleText(capped), "0.01 mg/kg · 최대 1 mg");
  EXPECT_NE(prepPlain(capped).find(" · 상한"), std::string::npos);

  PrepLine mor = line("mor", kg(20));
  EXPECT_EQ(prepDilText(mor), "+ NS 1.8 mL → 총 2 mL");
  EXPECT_EQ(prepMl(mor), 0.2);
  PrepLine ns = line("ns", kg(18));
  EXPECT_EQ(prepMl(ns), 360);
  EXPECT_EQ(prepPlain(ns), "360 mL");

  PrepLine tiny = line("fen-vial", kg(1));
  // 1 mcg from a 50 mcg/mL vial would be 0.02 mL, too little to measure; after dilution to 5
  // mcg/mL it is 0.2 mL.
  EXPECT_EQ(prepSuggestText(tiny), "바이알 1 mL + NS 9 mL → 5 mcg/mL → 0.2 mL");
  EXPECT_EQ(prepPlain(tiny), "1 mcg — 희석 필요: 바이알 1 mL + NS 9 mL → 5 mcg/mL → 0.2 mL (펜타닐 50mcg/mL 바이알)");
  EXPECT_EQ(prepSuggestText(epi), "");
}

TEST(V2Map, CalculationSteps) {
  // Joins the steps as label, value and kind, so that one comparison also checks their order. It
  // prints the first number of each value, which is enough here because these doses are not
  // ranges.
  auto text = [](const std::vector<CalcStep>& steps) {
    std::string out;
    for (const auto& s : steps) out += s.label + "=" + format::num(s.value.first) + " " + s.kind.value_or("") + "; ";
    return out;
  };
  EXPECT_EQ(text(prepSteps(line("epi", PrepPatient{}))), "");
  EXPECT_EQ(text(prepSteps(line("epi", kg(18)))),
            "체중=18 input; × 0.01 mg/kg=0.18 mul; ÷ 0.1 mg/mL (희석)=1.8 div; 원액 1 mg/mL이면=0.18 div; ");
  // The cap comes before the divisions: 1.2 mg is cut to 1 mg, and both volumes, 10 mL diluted and
  // 1 mL undiluted, follow from the capped dose.
  EXPECT_EQ(text(prepSteps(line("epi", kg(120)))),
            "체중=120 input; × 0.01 mg/kg=1.2 mul; 상한 적용 (최대 1 mg)=1 cap; ÷ 0.1 mg/mL (희석)=10 div; "
            "원액 1 mg/mL이면=1 div; ");
  EXPECT_EQ(text(prepSteps(line("mor", kg(20)))),
            "체중=20 input; × 0.1 mg/kg=2 mul; ÷ 10 mg/mL (내림)=0.2 div; + NS 1.8 mL=2 div; ");
  EXPECT_EQ(text(prepSteps(line("ns", kg(60)))), "체중=60 input; × 20 mL/kg=1,200 mul; 상한 적용 (최대 1,000 mL)=1,000 cap; ");
  // A minimum dose works the other way: 2 kg × 0.02 gives 0.04 mg, which is raised to 0.1 mg and
  // then divided by 0.5 mg/mL to give 0.2 mL.
  EXPECT_EQ(text(prepSteps(line("atr", kg(2)))), "체중=2 input; × 0.02 mg/kg=0.04 mul; 하한 적용=0.1 cap; ÷ 0.5 mg/mL (내림)=0.2 div; ");
  PrepPatient est = kg(16);
  est.weightSource = "추정";
  EXPECT_EQ(prepSteps(line("atr", est))[0].label, "체중 (나이로 추정)");
}
