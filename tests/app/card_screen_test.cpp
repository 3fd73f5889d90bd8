// The emergency card screen through the controller: columns, rows for adult and child, the child
// masks, the answer by age, weight and kidney values, the panels and their partial writes.
#include <gtest/gtest.h>

#include "app/card/card_screen.h"
#include "app_fixture.h"
#include "ui/answer.h"
#include "ui/html.h"

namespace tivra::testing {
namespace {

bool has(const std::string& s, const std::string& x) { return s.find(x) != std::string::npos; }
// The text a reader sees: tags dropped, no-break spaces as spaces, word joiners gone.
std::string T(const std::string& html) {
  std::string t = ui::textOf(html);
  for (size_t at; (at = t.find("\u00a0")) != std::string::npos;) t.replace(at, 2, " ");
  for (size_t at; (at = t.find("\u2060")) != std::string::npos;) t.erase(at, 3);
  for (size_t at; (at = t.find("&nbsp;")) != std::string::npos;) t.replace(at, 6, " ");
  return t;
}

struct CardDriver : AppDriver {
  using AppDriver::AppDriver;
  const CardOut& open(const std::string& query, const std::string& id) {
    type(query);
    click("[{\"tag\":\"button\",\"data\":{\"open\":\"card:" + id + "\"}}]");
    const CardOut* c = app.shownCard();
    EXPECT_TRUE(c) << id;
    return *c;
  }
  Seen input(const std::string& attr, const std::string& which, const std::string& value) {
    return send("{\"type\":\"input\",\"value\":" + json::quote(value) + ",\"path\":[{\"tag\":\"input\",\"data\":{\"" + attr +
                "\":\"" + which + "\"}}]}");
  }
};

const CardRowOut* row(const CardOut& c, const std::string& label) {
  for (const CardRowOut& r : c.rows)
    if (r.label == label) return &r;
  return nullptr;
}
std::string big(const CardOut& c) {
  if (!c.answer) return "";
  ui::AmountSplit s = ui::splitAmount(c.answer->amount);
  return s.sentence ? s.text : s.big + " " + s.unit;
}

TEST(CardScreen, ColumnsByWeight) {
  CardDriver d;
  EXPECT_EQ(d.open("패혈성 쇼크 50kg", "c_septic_shock").columns, (std::vector<double>{50, 70}));
  EXPECT_EQ(d.open("패혈성 쇼크 62kg", "c_septic_shock").columns, (std::vector<double>{62, 50, 70}));
  EXPECT_EQ(d.open("소아 발열 12kg", "peds_fever").columns, (std::vector<double>{12}));
  CardDriver none;
  const CardOut& c = none.open("소아 발열", "peds_fever");
  EXPECT_TRUE(c.columns.empty());
  EXPECT_TRUE(has(none.detail, "체중을 넣으면 계산"));
}

TEST(CardScreen, AdultNeverSeesChildRows) {
  CardDriver d;
  const CardOut& c = d.open("SVT 40세 70kg", "tachy_svt");
  EXPECT_TRUE(row(c, "아데노신 6 mg"));
  EXPECT_FALSE(row(c, "아데노신 소아 1차"));
  // Every row a child row: one line instead of the table.
  CardDriver a;
  const CardOut& arrest = a.open("심정지 40세 70kg", "c_arrest");
  EXPECT_TRUE(row(arrest, "성인 에피네프린 IV/IO"));
  EXPECT_FALSE(row(arrest, "소아 아미오다론"));
}

TEST(CardScreen, ChildMasksAdultAmounts) {
  CardDriver d;
  const CardOut& c = d.open("패혈성 쇼크 4세 16kg", "c_septic_shock");
  // An adult fixed row is masked and gives no number; the per-kg rows are computed for 16 kg.
  ASSERT_TRUE(row(c, "세프트리악손"));
  for (const CardCell& cell : row(c, "세프트리악손")->cells) EXPECT_EQ(cell.text, "(성인 숫자 가림)");
  EXPECT_FALSE(has(d.detail, "2 g"));
  EXPECT_EQ(row(c, "결정질액 볼루스")->cells[0].text, "480 mL");
  EXPECT_TRUE(has(d.detail, "성인 기준 카드"));
  // On a card with adult fixed lines the notice says amounts are hidden and the line is swapped.
  CardDriver s;
  s.open("SVT 4세 16kg", "tachy_svt");
  EXPECT_TRUE(has(T(s.detail), "소아 16 kg — 성인 고정 용량은 가리고"));
  EXPECT_TRUE(has(T(s.detail), "소아 16 kg 아데노신 소아 1차: "));
  EXPECT_FALSE(has(s.detail, "아데노신 6 mg IV 급속"));
}

TEST(CardScreen, AnaphylaxisChildAnswerAndRows) {
  CardDriver d;
  const CardOut& c = d.open("아나필락시스 4세 16kg", "c_anaphylaxis");
  EXPECT_EQ(big(c), "0.16 mg");
  EXPECT_TRUE(has(T(d.detail), "0.16 mL"));
  EXPECT_EQ(c.columns, (std::vector<double>{16, 50, 70}));
  ASSERT_TRUE(row(c, "에피네프린 IM"));
  EXPECT_TRUE(has(row(c, "에피네프린 IM")->cells[0].text, "0.16 mL"));
  EXPECT_TRUE(has(row(c, "에피네프린 IM")->cells[1].text, "0.5 mg"));  // 50 kg capped at 0.5 mg
  // The auto-injector bands: above 7.5 and up to 25 kg 0.15 mg; above 25 kg 0.3 mg.
  EXPECT_TRUE(has(row(c, "자가주사기 (체중별)")->cells[0].text, "0.15 mg"));
  EXPECT_TRUE(has(row(c, "자가주사기 (체중별)")->cells[1].text, "0.3 mg"));
  // The infusion row: 0.05~0.1 mcg/kg/min × 16 kg of 1 mg made up to 250 mL (4 mcg/mL).
  EXPECT_TRUE(has(row(c, "저혈압 지속 시 에피네프린 정주")->cells[0].text, "12~24 mL/h"));
  EXPECT_TRUE(has(T(d.detail), "N/S로 총 250 mL (N/S 249 mL) = 4 mcg/mL"));
}

TEST(CardScreen, BandEdges) {
  // A band holds above its min (exclusive) and up to its max (inclusive).
  struct Case {
    const char* q;
    const char* cell;
  } cases[] = {{"아나필락시스 7.5kg", "— 구간 밖"}, {"아나필락시스 7.6kg", "0.15 mg"}, {"아나필락시스 25kg", "0.15 mg"},
               {"아나필락시스 25.1kg", "0.3 mg"}};
  for (const Case& k : cases) {
    CardDriver d;
    const CardOut& c = d.open(k.q, "c_anaphylaxis");
    ASSERT_TRUE(row(c, "자가주사기 (체중별)")) << k.q;
    EXPECT_TRUE(has(row(c, "자가주사기 (체중별)")->cells[0].text, k.cell)) << k.q << " " << row(c, "자가주사기 (체중별)")->cells[0].text;
  }
}

TEST(CardScreen, FixedDoseAnswerAndNextDoses) {
  CardDriver d;
  const CardOut& c = d.open("SVT", "tachy_svt");
  EXPECT_EQ(big(c), "2 mL");  // 6 mg of 3 mg/mL
  EXPECT_TRUE(has(c.answer->sub, "고정 용량"));
  EXPECT_TRUE(has(c.answer->sub, "1바이알"));
  EXPECT_TRUE(has(d.detail, "다음 용량"));
  EXPECT_TRUE(has(T(d.detail), "아데노신 12 mg 12 mg"));
  EXPECT_TRUE(has(c.answer->top, "1순위"));  // the vagal manoeuvre leads
  EXPECT_EQ(c.skip, 2);
  // The 12 mg row opens two vials.
  EXPECT_TRUE(has(row(c, "아데노신 12 mg")->cells[0].text, "2바이알"));
}

TEST(CardScreen, ChildLineWithoutWeightHasNoAdultNumber) {
  // "심정지 소아": the answer is the child line; the adult 1 mg row never gives its number.
  CardDriver d;
  const CardOut& c = d.open("심정지 소아", "c_arrest");
  EXPECT_FALSE(c.answer);
  EXPECT_TRUE(has(d.detail, "필수 칸: 체중"));
  EXPECT_TRUE(has(c.answerText, "소아"));
}

TEST(CardScreen, WeightAskAndEstimatedWeight) {
  CardDriver d;
  d.open("아나필락시스", "c_anaphylaxis");
  EXPECT_TRUE(has(d.detail, "필수 칸: 체중"));
  EXPECT_TRUE(has(d.detail, "소아면 체중을 알려 주세요"));
  CardDriver e;
  const CardOut& c = e.open("아나필락시스 4세", "c_anaphylaxis");  // 16 kg from the age
  EXPECT_EQ(big(c), "0.16 mg");
  EXPECT_TRUE(has(c.answer->sub, "16 kg 추정"));
  EXPECT_TRUE(has(c.answer->note, "나이로 추정한 체중 16 kg"));
}

TEST(CardScreen, DailyRowSplitsIntoDoses) {
  CardDriver d;
  const CardOut& c = d.open("소아 발열 20kg", "peds_fever");
  EXPECT_EQ(big(c), "150 mg");  // 30 mg/kg/일 × 20 kg = 600 mg ÷ 4
  EXPECT_TRUE(has(c.answer->how, "6시간마다 · 1일 4회"));
  EXPECT_TRUE(has(c.answer->sub, "÷ 4 · 1일 600 mg"));
  EXPECT_TRUE(has(row(c, "이부프로펜 (하루 총량)")->cells[0].text, "1회 150 mg"));
  // The daily maximum caps the day: 50 kg → 1500 mg capped to 1200, 300 mg a dose.
  CardDriver h;
  const CardOut& heavy = h.open("소아 발열 12세 50kg", "peds_fever");
  EXPECT_EQ(big(heavy), "300 mg");
  EXPECT_TRUE(has(heavy.answer->sub, "상한 적용"));
}

TEST(CardScreen, ConditionWarning) {
  CardDriver d;
  d.open("SVT 임신 eGFR 40", "tachy_svt");
  EXPECT_TRUE(has(d.detail, "임신 외 1 — 카드 자료 없음 · 약 화면"));
  CardDriver o;
  o.open("자간증 임신 eGFR 40", "eclampsia");
  EXPECT_TRUE(has(o.detail, "eGFR 40 — 카드 자료 없음 · 약 화면"));
}

TEST(CardScreen, StepPanel) {
  CardDriver d;
  d.open("SVT", "tachy_svt");
  EXPECT_TRUE(has(d.detail, "<b>1 / 3</b>"));
  EXPECT_TRUE(has(d.detail, "data-step=\"tachy_svt:0\" disabled>처음으로"));
  d.click("[{\"tag\":\"button\",\"data\":{\"step\":\"tachy_svt:9\"}}]");  // clamped to the last
  EXPECT_TRUE(has(d.detail, "<b>3 / 3</b>"));
  EXPECT_TRUE(has(d.detail, "data-step=\"tachy_svt:2\" disabled>다음 단계 ›"));
}

TEST(CardScreen, NoCopyButtonsAndCitationsFolded) {
  CardDriver d;
  d.open("심정지 40세 70kg", "c_arrest");
  EXPECT_FALSE(has(d.detail, "data-copy=\""));
  EXPECT_FALSE(has(d.detail, "제세동 200 J (이상파형) (AHA 2025)"));  // the source name goes to the list
  EXPECT_TRUE(has(d.detail, "링크 복사"));
}

// Ingredients without a licensed Korean product carry their supply tag on every line; the
// "없으면 →" line follows the first line that names it; a licensed ingredient has no tag.
TEST(CardScreen, SupplyTagsOnLines) {
  CardDriver d;
  d.open("중독", "poisoning");
  auto count = [](const std::string& s, const std::string& x) {
    size_t n = 0;
    for (size_t at = s.find(x); at != std::string::npos; at = s.find(x, at + x.size())) ++n;
    return n;
  };
  std::string t = T(d.detail);
  EXPECT_TRUE(has(t, "포메피졸 15 mg/kg IV 부하 (독성 센터와 상의) 국내 허가품 없음없으면 → 에탄올 요법 (독성 센터와 상의)"));
  EXPECT_EQ(count(t, "없으면 → 에탄올 요법"), 1u);
  EXPECT_TRUE(has(d.detail, "title=\"한국희귀·필수의약품센터 긴급 도입 문의\">국내 허가품 없음</span>"));
  EXPECT_TRUE(has(t, "피소스티그민 0.5~2 mg IV 5분 이상 (QRS 넓음 · 경련이면 쓰지 않음) 국내 허가품 없음"));
  EXPECT_TRUE(has(t, "하이드록소코발라민 5 g IV 15분 원내 확인"));
  EXPECT_FALSE(has(t, "날록손 0.4 mg IV (소아 0.1 mg/kg) 국내"));  // licensed: no tag
  // An answer that names fomepizole (its lead line here) closes with the supply line; the lines
  // below keep their tags without repeating the alternative.
  auto data = std::make_shared<AppData>(*sampleData());
  for (Card& card : data->cards)
    if (card.id == "poisoning") card.primary[0] = "포메피졸 15 mg/kg IV 부하 — 메탄올 의심";
  CardDriver q(data);
  q.open("중독", "poisoning");
  std::string qt = T(q.detail);
  EXPECT_EQ(count(qt, "없으면 → 에탄올 요법"), 1u) << qt;
  size_t ans = q.detail.find("<p class=\"supply-line\"><span class=\"tag t-supply\"");
  ASSERT_NE(ans, std::string::npos);
  EXPECT_LT(ans, q.detail.find("data-rows"));  // inside the answer, before the next steps
  EXPECT_TRUE(has(qt, "국내 허가품 없음 없으면 → 에탄올 요법 (독성 센터와 상의) · 한국희귀·필수의약품센터 긴급 도입 문의"));
}

// A hero row that the situation sheet also holds answers with the sheet's calculation.
TEST(CardScreen, SheetRowAnswer) {
  CardDriver d;
  const CardOut& c = d.open("SVT 4세 16kg", "tachy_svt");
  EXPECT_EQ(big(c), "0.53 mL");  // 0.1 mg/kg × 16 kg = 1.6 mg of 3 mg/mL
  EXPECT_TRUE(has(c.answer->name, "아데노신 소아 1차"));
  EXPECT_EQ(c.answer->sub, "16 kg · 0.1 mg/kg · 1.6 mg");
  EXPECT_EQ(c.answer->how, "최대 6 mg");
  ASSERT_FALSE(c.heroSteps.empty());
  EXPECT_EQ(c.heroSteps.front().label, "체중");
}

TEST(CardPanels, FluidsByAgeAndWeight) {
  CardDriver d;
  const CardOut& child = d.open("유지 수액 10세", "maintenance_fluids");  // 37 kg from the age
  EXPECT_EQ(big(child), "100/50/20 mL/kg/일");
  EXPECT_TRUE(has(child.answer->name, "소아 Holliday–Segar"));
  EXPECT_TRUE(has(child.panel, "76.7 mL/h · 하루 1,840 mL"));
  EXPECT_TRUE(has(child.panel, "볼루스 10 mL/kg = 370 mL"));
  CardDriver a;
  const CardOut& adult = a.open("유지 수액 70kg", "maintenance_fluids");
  EXPECT_EQ(big(adult), "25~30 mL/kg/일");
  EXPECT_EQ(adult.skip, 1);
  EXPECT_TRUE(has(adult.panel, "(나이 미입력 — 40 kg 이상이라 성인 기준)"));
  EXPECT_TRUE(has(adult.panel, "72.9~87.5 mL/h · 하루 1,750~2,100 mL"));
  EXPECT_TRUE(has(adult.panel, "Na · K · Cl 각 약 70 mmol"));
  CardDriver k;
  EXPECT_TRUE(has(k.open("유지 수액 30kg", "maintenance_fluids").panel, "(나이 미입력 — 40 kg 미만이라 소아 기준)"));
  CardDriver b;  // a 60 kg teenager: the bolus stops at 500 mL
  EXPECT_TRUE(has(b.open("유지 수액 17세 60kg", "maintenance_fluids").panel, "10 mL/kg = 500 mL 상한 500 mL"));
  CardDriver n;  // a newborn: the blocking text, the potassium check still from Holliday–Segar
  const CardOut& nb = n.open("유지 수액 생후 10일 3.5kg", "maintenance_fluids");
  EXPECT_TRUE(has(nb.panel, "28일 미만 신생아는 계산하지 않음"));
  EXPECT_EQ(nb.kclRate, 15);  // 350 mL a day is 14.6 mL/h, rounded
}

TEST(CardPanels, PotassiumCheckWritesOnlyItsBox) {
  CardDriver d;
  d.open("유지 수액 70kg", "maintenance_fluids");
  Seen s = d.input("kcl", "conc", "40");
  s = d.input("kcl", "rate", "125");
  EXPECT_FALSE(s.region("detail"));
  ASSERT_TRUE(s.region("kcl-out"));
  EXPECT_TRUE(has(T(*s.region("kcl-out")), "시간당 5 mEq · 24시간 120 mEq"));
  EXPECT_TRUE(has(T(*s.region("kcl-out")), "1일 100 mEq 이하"));
  // A blank box asks for its value instead of counting as 0 ("허가 상한 안").
  s = d.input("kcl", "conc", "");
  EXPECT_TRUE(has(*s.region("kcl-out"), "칼륨 값을 넣으세요"));
  EXPECT_FALSE(has(*s.region("kcl-out"), "허가 상한 안"));
  s = d.input("kcl", "conc", "20");
  s = d.input("kcl", "rate", "100");
  EXPECT_TRUE(has(*s.region("kcl-out"), "<b>허가 상한 안</b>"));
  EXPECT_EQ(kclOut(40, 500).find("허가 상한 안"), std::string::npos);  // 20 mEq/h is the limit
  EXPECT_NE(kclOut(40, 500).find("1일"), std::string::npos);
}

TEST(CardPanels, BurnsAndItsBox) {
  CardDriver d;
  d.open("화상 70kg", "burns");
  EXPECT_TRUE(has(d.detail, "면적 % 를 넣으세요"));
  Seen s = d.input("burn", "tbsa", "15");
  EXPECT_FALSE(s.region("detail"));
  ASSERT_TRUE(s.region("burn-out"));
  std::string out = T(*s.region("burn-out"));
  EXPECT_TRUE(has(out, "2,100 mL"));  // 2 × 70 × 15
  EXPECT_TRUE(has(out, "성인 2 mL × 70 kg × 15 %"));
  EXPECT_TRUE(has(out, "공식 적용 기준(성인 20 % 이상) 아래"));
  s = d.send("{\"type\":\"change\",\"checked\":true,\"path\":[{\"tag\":\"input\",\"data\":{\"burnElec\":\"\"}}]}");
  out = T(*s.region("burn-out"));
  EXPECT_TRUE(has(out, "전기화상 4 mL"));
  EXPECT_TRUE(has(out, "(1~1.5 mL/kg/h)"));
  // The area stays when the card is opened again.
  d.open("화상 70kg", "burns");
  EXPECT_TRUE(has(d.detail, "value=\"15\""));
}

TEST(CardPanels, Ventilator) {
  CardDriver d;
  const CardOut& c = d.open("인공호흡기 40세", "ventilator_initial");
  EXPECT_TRUE(has(c.panel, "키와 성별을 알려 주세요"));
  CardDriver m;
  const CardOut& man = m.open("인공호흡기 40세 170cm 남", "ventilator_initial");
  EXPECT_TRUE(has(man.panel, "PBW 65.9 kg (키 170 cm · 남)"));
  EXPECT_TRUE(has(man.panel, "8 mL/kg (시작) 527 mL"));
  EXPECT_TRUE(has(man.panel, "6 mL/kg (목표) 395 mL"));
  CardDriver k;
  const CardOut& kid = k.open("인공호흡기 4세 16kg", "ventilator_initial");
  EXPECT_TRUE(has(kid.panel, "일회호흡량 — 소아"));
  EXPECT_TRUE(has(kid.panel, "6 mL/kg 96 mL"));
}

}  // namespace
}  // namespace tivra::testing
