// The situation-sheet view inside the controller: which screen a query opens (list, sheet, drug
// rows, order), the patient it is drawn for, what fits, choices that stick, the home's carried
// fields, the row sheet's copy, and copying or printing the whole sheet.
#include <gtest/gtest.h>

#include "sheet_fixture.h"

namespace tivra::testing {
namespace {

int count(const std::string& html, const std::string& part) {
  int n = 0;
  for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1)) ++n;
  return n;
}

std::string detail(AppDriver& d, const std::string& q) {
  Seen s = d.type(q);
  return s.region("detail").value_or("");
}

TEST(SheetRoutes, WeightAloneListsTheSituationsWithValues) {
  AppDriver d;
  std::string h = detail(d, "18kg");
  EXPECT_TRUE(contains(h, "<section class=\"v2-list\">"));
  EXPECT_EQ(count(h, "class=\"v2-li\""), 7);
  EXPECT_TRUE(contains(h, "data-v2-sit=\"arrest\"><b>소생 · 심정지</b><span class=\"h\">에피 IV/IO 1.8\xC2\xA0mL (0.1\xC2\xA0mg/mL)</span>"));
  EXPECT_TRUE(contains(h, "data-v2-sit=\"seizure\"><b>경련</b><span class=\"h ask\">제품 고르기 ›</span>"));
  EXPECT_TRUE(contains(h, "class=\"v2-gi\""));
  // The sheet takes the middle column; the list column shows the browse list; Enter stays silent.
  EXPECT_TRUE(d.app.sheets()->takes("18kg"));
  Seen enter = d.key("Enter");
  EXPECT_FALSE(d.app.state().view);
  EXPECT_EQ(d.app.state().toast, "");
  (void)enter;
}

TEST(SheetRoutes, SeizureWithAndWithoutAPatient) {
  AppDriver d;
  std::string unknown = detail(d, "경련");
  EXPECT_TRUE(contains(unknown, "<p class=\"v2-lead\">성인 줄 먼저 — 소아는 체중 입력</p>"));
  // Adult rows first, tagged; the lead row is the adult midazolam.
  size_t adult = unknown.find("<span class=\"v2-tag-adult\">성인</span><b>미다졸람 10 mg 근주</b>");
  size_t child = unknown.find("<b>미다졸람 코 분무</b>");
  ASSERT_NE(adult, std::string::npos);
  ASSERT_NE(child, std::string::npos);
  EXPECT_LT(adult, child);
  std::string kid = detail(d, "경련 18kg");
  EXPECT_FALSE(contains(kid, "v2-tag-adult"));
  EXPECT_FALSE(contains(kid, "미다졸람 10 mg"));
  EXPECT_TRUE(contains(kid, "<b>로라제팜 정주</b>"));
  // A remaining 4-year-old of 16 kg and the bare word: that patient's sheet.
  AppDriver r;
  r.type("4세 16kg");
  std::string withPt = detail(r, "경련");
  EXPECT_TRUE(contains(withPt, "<span class=\"v2-pt\">4세 · 16 kg</span>"));
  EXPECT_EQ(r.app.sheets()->withPatient("경련"), "경련 4세 16kg");
  std::string adultPt = detail(r, "경련 70kg");  // a new weight: a 70 kg patient of unknown age
  EXPECT_TRUE(contains(adultPt, "<span class=\"v2-pt\">70 kg</span>"));
  EXPECT_TRUE(contains(adultPt, "<b>레비티라세탐 (2차, 성인)</b>"));
  EXPECT_FALSE(contains(adultPt, "코 분무"));
}

TEST(SheetRoutes, NoFittingRowSaysWhatIsKnownAndWhatExists) {
  struct Case {
    const char* query;
    const char* text;
  } cases[] = {
      {"저혈당 70kg", "이 체중에 맞는 줄이 없습니다 — 있는 줄: 10% 포도당 · 50% 포도당 50 mL"},
      {"저혈당 30세", "이 나이에 맞는 줄이 없습니다 — 있는 줄: 10% 포도당 · 50% 포도당 50 mL"},
      {"저혈당 30세 70kg", "이 나이 · 체중에 맞는 줄이 없습니다 — 있는 줄: 10% 포도당 · 50% 포도당 50 mL"},
  };
  for (const Case& c : cases) {
    AppDriver d;
    EXPECT_TRUE(contains(detail(d, c.query), std::string("<p class=\"v2-ask\">") + c.text + "</p>")) << c.query;
  }
}

TEST(SheetRoutes, TypedOrders) {
  AppDriver d;
  EXPECT_TRUE(contains(detail(d, "미다졸람 0.1mg/kg IV"), "체중을 넣어 주세요 (예: 미다졸람 … 18kg)"));
  std::string h = detail(d, "미다졸람 0.1mg/kg IV 18kg");
  EXPECT_TRUE(contains(h, "<h2>오더 계산기</h2>"));
  EXPECT_FALSE(contains(h, "data-v2-give"));
  ASSERT_EQ(d.app.sheets()->current().size(), 1u);
  EXPECT_EQ(d.app.sheets()->current()[0].dose, 1.8);
}

TEST(SheetChoices, AProductChosenOnceServesEveryRowOfTheSameProducts) {
  AppDriver d;
  d.type("경련 18kg");
  Seen s = press(d, "v2Prod", "mid5");  // the press carries its row
  s = d.click(R"([{"tag":"button","data":{"v2Prod":"mid5","v2Row":"A3-01"}}])");
  EXPECT_TRUE(contains(s.region("detail"), "aria-pressed=\"true\">5 mg/mL ✓</button>"));
  EXPECT_EQ(d.mem.storage.values["tivra.v2.prod"], "{\"p:mid1|mid5\":\"mid5\"}");
  // The midazolam drip uses the same two products: it follows.
  d.type("미다졸람 18kg");
  bool drip = false;
  for (const PrepLine& l : d.app.sheets()->current())
    if (l.rowId == "drip-mid") drip = l.product && l.product->id == "mid5";
  EXPECT_TRUE(drip);
}

TEST(SheetChoices, AdultDripsAskOnceForTheirMixture) {
  AppDriver d;
  std::string h = detail(d, "승압제 70kg");
  EXPECT_TRUE(contains(h, "<section class=\"v2-mixask\"><p>처음 한 번: 성인 혼합을 고르세요</p>"));
  EXPECT_TRUE(contains(h, "data-v2-ask-row=\"drip-ne-adult\""));
  Seen kept = press(d, "v2MixKeep");
  EXPECT_EQ(d.mem.storage.values["tivra.v2.mix"], "{\"drip-ne-adult\":\"ne-4in250\"}");
  EXPECT_FALSE(contains(kept.region("detail"), "v2-mixask"));
  // A child's drips are not asked about.
  EXPECT_FALSE(contains(detail(d, "승압제 20kg"), "v2-mixask"));
}

TEST(SheetHome, TypingANewWeightIntoCarriedFieldsDescribesANewPatient) {
  AppDriver d;
  d.type("4세 16kg");
  Seen home = d.type("");
  std::string h = home.region("detail").value_or("");
  EXPECT_TRUE(contains(h, "data-v2-pt=\"kg\" data-report-blur data-select-focus aria-label=\"체중 kg\" value=\"16\""));
  EXPECT_TRUE(contains(h, "환자 <b>4세 · 16 kg</b>"));
  Seen typed = d.send(R"({"type":"input","value":"7","path":[{"tag":"input","data":{"v2Pt":"kg"}}],"focus":{"tag":"input","data":{"v2Pt":"kg"}}})");
  EXPECT_EQ(d.app.boxText(), "7kg");
  EXPECT_EQ(d.app.patient().weightKg, 7);
  EXPECT_FALSE(d.app.patient().ageMonths);  // the carried age went with the old patient
  bool cleared = false;
  for (const std::string& e : typed.effects("setValue")) cleared = cleared || contains(e, "[data-v2-pt=\\\"age\\\"]");
  EXPECT_TRUE(cleared);
  // The home is redrawn around the field being typed in, never replaced by the list for "7kg".
  auto region = typed.region("detail");
  ASSERT_TRUE(region);
  EXPECT_TRUE(contains(region, "환자 <b>7 kg</b>"));
  // Leaving the field shows what the query answers.
  Seen left = d.send(R"({"type":"blur","path":[{"tag":"input","data":{"v2Pt":"kg"}}],"to":null})");
  EXPECT_TRUE(contains(left.region("detail"), "v2-list"));
}

TEST(SheetRowSheet, OpensFromALineCopiesAndSaysSoOnlyAfterTheCopyWentThrough) {
  AppDriver d;
  d.type("경련 16kg");
  Seen open = d.click(R"([{"tag":"b","data":{}},{"tag":"div","cls":"v2-line-h","data":{}},{"tag":"div","data":{"v2Line":"A3-03"}}])");
  auto sheet = layer(open, "v2-rs-layer");
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(contains(sheet, "aria-label=\"로라제팜 정주 준비 한 줄\""));
  EXPECT_FALSE(open.effects("focus").empty());
  Seen copy = press(d, "v2RsCopy");
  ASSERT_TRUE(copy.copyText());
  EXPECT_EQ(*copy.copyText(), "[16 kg 실측] 로라제팜 2 mg/mL 원액 → 0.8 mL IV (1.6 mg) · 5분 뒤 1회 더");
  EXPECT_FALSE(layer(copy, "v2-rs-layer"));  // nothing said before the page answers
  Seen failed = d.copied(*copy.copyReq(), false);
  EXPECT_FALSE(layer(failed, "v2-rs-layer"));
  Seen again = press(d, "v2RsCopy");
  Seen done = d.copied(*again.copyReq(), true);
  EXPECT_TRUE(contains(layer(done, "v2-rs-layer"), "복사했습니다"));
  EXPECT_EQ(d.app.state().toast, "준비 한 줄을 복사했습니다");
  // Arrows move between lines; Esc closes.
  Seen next = bodyKey(d, "ArrowRight");
  EXPECT_TRUE(contains(layer(next, "v2-rs-layer"), "레비티라세탐"));
  Seen esc = bodyKey(d, "Escape");
  EXPECT_EQ(layer(esc, "v2-rs-layer"), std::string());
  // A button inside a line is not the line.
  EXPECT_FALSE(layer(d.click(R"([{"tag":"summary","data":{}},{"tag":"div","data":{"v2Line":"A3-03"}}])"), "v2-rs-layer"));
}

TEST(SheetPrint, RefusedForARedLineOrNoWeightAndSaysWhatIsLeftOut) {
  AppDriver d;
  d.type("경련");  // adult fixed doses: no line has a weight
  d.app.sheets()->printSheet();
  EXPECT_EQ(d.app.state().toast, "빨강 줄이 있거나 체중이 없어 인쇄할 수 없습니다");
  d.type("경련 18kg");
  d.click(R"([{"tag":"button","data":{"v2Prod":"mid1","v2Row":"A3-01"}}])");  // the weaker product: a red line
  d.app.sheets()->printSheet();
  EXPECT_EQ(d.app.state().toast, "빨강 줄이 있거나 체중이 없어 인쇄할 수 없습니다");

  AppDriver ok;
  ok.type("경련 18kg");  // the nasal line still waits for its product
  ok.app.sheets()->printSheet();
  EXPECT_EQ(ok.app.state().toast, "인쇄 5줄 · 빠진 줄 1 — 제품 고르기 1 (화면에서 확인)");
  Seen printed = ok.send(R"({"type":"timer","name":"none"})");
  ASSERT_EQ(printed.effects("print").size(), 1u);
  EXPECT_TRUE(contains(printed.effects("print")[0], "빠진 줄 1 — 제품 고르기 1 · 티브라 · 참고용"));
  EXPECT_TRUE(contains(printed.effects("print")[0], "<title>티브라 준비 한 줄</title>"));
  ok.send(R"({"type":"printed","req":1,"ok":false})");
  EXPECT_EQ(ok.app.state().toast, "인쇄 창을 열 수 없습니다");
  LeftOut left;
  std::string all = ok.app.sheets()->allPrepText(&left);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
  EXPECT_EQ(left.text(), "빠진 줄 1 — 제품 고르기 1");
  ok.app.sheets()->copyAll();
  Seen copied = ok.send(R"({"type":"timer","name":"none"})");  // the frame that carries the copy
  ASSERT_TRUE(copied.copyText());
  EXPECT_EQ(*copied.copyText(), all);
  ok.copied(*copied.copyReq(), true);
  EXPECT_EQ(ok.app.state().toast, "준비 한 줄 5줄을 복사했습니다 · 빠진 줄 1 — 제품 고르기 1");
}

TEST(SheetPatientSession, ConfirmingOnTheSheetIsTheControllersConfirmation) {
  AppDriver d;
  std::string h = detail(d, "경련 4세 60kg");
  EXPECT_TRUE(contains(h, "4세 · 60 kg — 나이에 비해 체중이 너무 벗어납니다. 숫자를 숨겼습니다."));
  EXPECT_TRUE(d.app.weightRed());
  Seen s = press(d, "v2Confirm");
  EXPECT_FALSE(d.app.weightRed());
  EXPECT_FALSE(contains(s.region("detail"), "숫자를 숨겼습니다"));
  // Above 40 kg the sheets take the patient for an adult: the adult's second-line drug with its numbers.
  EXPECT_TRUE(contains(s.region("detail"), "<span class=\"n\">36</span> <span class=\"u\">mL</span>"));
}

}  // namespace
}  // namespace tivra::testing

namespace tivra::testing {
namespace {

TEST(SheetLayout, TheOneScreenLayoutDrawsTheSheetInTheList) {
  protocol::EnvFlags narrow;
  narrow.width = 380;  // the desktop window
  AppDriver d(narrow);
  Seen s = d.type("경련 4세 16kg");
  EXPECT_TRUE(contains(s.region("side"), "data-v2-sheet=\"seizure\""));
  EXPECT_FALSE(s.region("detail"));
  Seen home = d.type("");
  EXPECT_TRUE(contains(home.region("detail"), "data-v2-block=\"pt\""));
  EXPECT_TRUE(home.region("side"));
  EXPECT_TRUE(contains(d.side, "응급 약물 카드"));
  // Widening the window puts the sheet beside the list, and back.
  d.type("경련 4세 16kg");
  Seen wide = d.send(R"({"type":"resize","env":{"width":840}})");
  EXPECT_TRUE(contains(wide.region("detail"), "data-v2-sheet=\"seizure\""));
  EXPECT_TRUE(wide.region("side"));
  EXPECT_TRUE(contains(d.side, "응급 약물 카드"));
  Seen narrowAgain = d.send(R"({"type":"resize","env":{"width":380}})");
  EXPECT_TRUE(contains(narrowAgain.region("side"), "data-v2-sheet=\"seizure\""));
  EXPECT_FALSE(d.send(R"({"type":"resize","env":{"width":390}})").region("side"));  // same layout: nothing
}

}  // namespace
}  // namespace tivra::testing
