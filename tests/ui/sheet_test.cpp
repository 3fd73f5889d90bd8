// The sheet fragments: a line's figure, basis, instruction and pills (red lines keep their numbers),
// the product chooser, text lines, sources of a sheet, the list's values, the home's patient line,
// the row sheet of a blocked line and the swipe between lines.
#include <gtest/gtest.h>

#include "lib/sheet/sheet_data.h"
#include "sheet_fixture.h"
#include "ui/sheet/sheet.h"

namespace tivra::ui {
namespace {

using sheet_ui::line;

// The search is byte for byte, so attribute order, quotes and spaces inside an expected fragment
// all count. Changing the markup breaks the positive checks, while a negative check would keep
// passing if the class it looks for were merely renamed.
bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST(SheetLine, ArrestEpinephrineFigureBasisAndUndilutedLine) {
  // At 18 kg, 0.01 mg/kg gives 0.18 mg, under the 1 mg cap. One 1 mg/1 mL ampoule plus 9 mL makes
  // 10 mL at 0.1 mg/mL, hence 1.8 mL, or 0.18 mL undiluted.
  PrepLine l = line("A1-01", 18);
  EXPECT_EQ(ruleText(l), "0.01 mg/kg · 최대 1 mg");
  EXPECT_EQ(actionText(l), "1 A + NS 9 mL 섞어 0.1 mg/mL");
  EXPECT_EQ(figureLabel(l), "희석 0.1 mg/mL");
  EXPECT_EQ(basisText(l), "에피네프린주 1mg/1mL · 희석 0.1 mg/mL 기준");
  EXPECT_EQ(stockLineText(l), "원액 1 mg/mL이면 0.18 mL");
  // These options are filled by position, so reordering the struct's fields silently changes what
  // the test asks for. The third is the given mark: left empty, the button keeps its plain label.
  std::string h = lineHtml(l, {PENDING_DISPLAY, true, "", false, false});
  EXPECT_TRUE(has(h, "class=\"v2-line sev-ok\""));
  EXPECT_TRUE(has(h, "<span class=\"n\">1.8</span> <span class=\"u\">mL</span><span class=\"l\">희석 0.1 mg/mL</span>"));
  EXPECT_TRUE(has(h, "<p class=\"v2-basis\">에피네프린주 1mg/1mL · <span class=\"v2-nw\">희석 0.1 mg/mL 기준</span></p>"));
  EXPECT_TRUE(has(h, "<p class=\"v2-act v2-stock\">원액 1 mg/mL이면 0.18 mL</p>"));
  EXPECT_TRUE(has(h, "data-v2-give=\"A1-01\" title=\"투여한 시각을 기록\">투여함</button>"));
  // The volume is rounded down, and 0.18 / 0.1 in binary doubles lands just under 1.8. A bare
  // floor of that quotient would come out below the 1.8 expected here.
  EXPECT_TRUE(has(h, "<p>0.18 mg ÷ 0.1 mg/mL (희석) → 1.8 mL (내림)</p>"));
  EXPECT_TRUE(has(h, "<p class=\"v2-src\">검토됨 · 출처 AHA20, PALS</p>"));
  // A given dose shows its time mark on the button.
  EXPECT_TRUE(has(lineHtml(l, {PENDING_DISPLAY, true, "14:02 ×2", false, false}), ">✓ 14:02 ×2</button>"));
  EXPECT_TRUE(has(lineHtml(l, {PENDING_DISPLAY, false, "14:02", true, false}), "<span class=\"v2-tag-adult\">성인</span>"));
}

TEST(SheetLine, ProductChoiceAndARedLine) {
  // Without a choice: the chooser and no figure.
  PrepLine none = line("A3-01", 18);
  // ASSERT stops the test here, since the markup checks below mean little if the line was hidden
  // for another reason.
  ASSERT_EQ(none.hidden, "needProduct");
  std::string h = lineHtml(none);
  EXPECT_TRUE(has(h, "<p class=\"v2-ask pick\">제품 고르기 ›</p>"));
  EXPECT_TRUE(has(h, "data-v2-prod=\"mid5\" data-v2-row=\"A3-01\" aria-pressed=\"false\">5 mg/mL</button>"));
  EXPECT_FALSE(has(h, "v2-hero"));
  // The weaker product on the nasal line: red, yet its numbers stay, struck red, with red pills.
  PrepLine weak = line("A3-01", 18, "mid1");
  // The doubled per-side amount is 3.6 mL, and 0.1 mL of dead space makes the 3.7 mL shown. The
  // per-side text leaves the dead space out: 3.6 / 2 = 1.8 mL, which is over 1 mL and so adds the
  // orange pill. Red still decides the class of the whole line.
  ASSERT_EQ(weak.severity, "red");
  h = lineHtml(weak);
  EXPECT_TRUE(has(h, "class=\"v2-line sev-red\""));
  EXPECT_TRUE(has(h, "<div class=\"v2-hero red\"><span class=\"n\">3.7</span>"));
  EXPECT_TRUE(has(h, "<span class=\"v2-pill red\">5 mg/mL로 바꾸세요</span>"));
  EXPECT_TRUE(has(h, "<span class=\"v2-pill orange\">한쪽 1 mL 초과 – 흡수 감소, 나눠 투여</span>"));
  EXPECT_TRUE(has(h, "aria-pressed=\"true\">1 mg/mL ✓</button>"));
  EXPECT_TRUE(has(h, "<p class=\"v2-prodname\">"));
  EXPECT_EQ(actionText(weak), "한쪽 1.8 mL");
  // The stronger one: the drawn volume with the dead space, chosen among two so no name in the basis.
  PrepLine strong = line("A3-01", 18, "mid5");
  EXPECT_EQ(basisText(strong), "5 mg/mL 기준");
  EXPECT_EQ(figureLabel(strong), "뽑기");
  EXPECT_TRUE(has(lineHtml(strong), "<p>분무기 남는 양 0.1 mL 더해 뽑기</p>"));
}

TEST(SheetLine, DataErrorLineShowsItsReasonAndNoNumber) {
  // A product whose concentration the data cannot mean: the line names it, red, with no figure.
  V2Data d = *readV2(R"({"products": [{"id": "p", "name": "에피<주>", "generic": "에피네프린", "conc": -1,
    "concUnit": "mg/mL", "ampMl": 1}], "packs": [{"pack": "t", "rows": [{"id": "r", "item": "에피네프린",
    "rule": {"kind": "push", "unit": "mg", "perKg": 0.01}, "products": ["p"], "status": "reviewed"}]}]})");
  PrepPatient p;
  p.weightKg = 18;
  PrepLine l = buildPrepLine(*d.row("r"), p, d.productMap());
  std::string h = lineHtml(l);
  EXPECT_TRUE(has(h, "class=\"v2-line sev-red\""));
  EXPECT_TRUE(has(h, "<span class=\"v2-pill red\">데이터 오류 — 에피&lt;주&gt; conc: 음수 (-1) – 숫자 숨김</span>"));
  EXPECT_FALSE(has(h, "v2-hero"));
  // The row sheet has to refuse copying too, so the error does not leave the screen as an order
  // text.
  EXPECT_TRUE(has(rowSheetHtml(l, 0, 1), "data-v2-rs-copy disabled>복사</button>"));
}

TEST(SheetLine, SingleProductNoChooserAndTextLines) {
  // With a single product there is nothing to choose, so the basis names it, unlike the
  // two-product line above.
  PrepLine lora = line("A3-03", 16);
  std::string h = lineHtml(lora);
  EXPECT_FALSE(has(h, "v2-prods"));
  EXPECT_EQ(basisText(lora), "로라제팜주 2mg/1mL · 2 mg/mL 기준");
  // An info line is text, always ok, even with a red weight flag.
  PrepLine info = line("info-cpr", 180);
  // The line's own severity stays red at 180 kg; only the rendering turns it to ok. Code reading
  // the severity directly must not expect the two to agree.
  ASSERT_EQ(info.severity, "red");
  h = lineHtml(info);
  EXPECT_TRUE(has(h, "class=\"v2-line sev-ok\""));
  EXPECT_TRUE(has(h, "<p class=\"v2-text\">깊이 가슴 두께의 1/3"));
  // This fragment also occurs inside data-v2-give, so the check rules out both the class and the
  // data attribute.
  EXPECT_FALSE(has(h, "v2-give"));
  // Missing input says what to enter.
  EXPECT_TRUE(has(lineHtml(line("A1-01", std::nullopt)), "<p class=\"v2-ask\">체중을 넣어 주세요</p>"));
}

TEST(SheetHtml, SourcesSplitTrimmedOnce) {
  PrepLine a = line("A3-03", 16), b = line("A3-02", 16);
  // The two strings use different separators, comma and semicolon. Four entries become three
  // because AHA20 repeats, and RCH survives beside RCHr because whole entries are compared, not
  // prefixes. Order is that of first appearance.
  a.sNo = "AHA20, RCHr";
  b.sNo = "AHA20; RCH";
  SheetPatient p;
  p.weightKg = 16;
  p.ageLabel = "4세";
  std::string h = sheetHtml({"seizure", "경련"}, {a, b}, p);
  EXPECT_TRUE(has(h, "<summary>근거 · 출처 3 ›</summary><p>AHA20 · RCHr · RCH</p>"));
  EXPECT_TRUE(has(h, "<span class=\"v2-pt\">4세 · 16 kg</span><button type=\"button\" class=\"v2-newpt\""));
  SheetOptions o;
  // The call above, with default options, shows the new-patient button; this one, with bar set and
  // no lines, must not.
  o.bar = true;
  o.empty = "이 체중에 맞는 줄이 없습니다";
  h = sheetHtml({"hypoglycemia", "저혈당"}, {}, p, o);
  EXPECT_TRUE(has(h, "<p class=\"v2-ask\">이 체중에 맞는 줄이 없습니다</p>"));
  EXPECT_FALSE(has(h, "v2-newpt"));
}

TEST(HeroSummary, ValuesBesideTheSituations) {
  PrepLine epi = line("A1-01", 18), shock = line("A1-00", 18), noWeight = line("A1-01", std::nullopt);
  // The given label replaces the line's own name; with nullopt, as in the nasal case below, the
  // summary falls back to that name.
  EXPECT_EQ(heroSummary(&epi, std::string("에피")), "에피 IV/IO 1.8 mL (0.1 mg/mL)");
  PrepLine nasal = line("A3-01", 18, "mid5");
  EXPECT_EQ(heroSummary(&nasal, std::nullopt), "미다졸람 코 분무 0.82 mL (5 mg/mL)");
  PrepLine none = line("A3-01", 18);
  EXPECT_EQ(heroSummary(&none, std::string("미다졸람")), "제품 고르기 ›");
  // At 18 kg the two energies work out to 2 and then 4 J/kg.
  EXPECT_EQ(heroSummary(&shock, std::nullopt), "36 J → 72 J");
  // A missing weight gives no summary at all, whereas a missing product gives a prompt. A null
  // line is accepted and also gives none.
  EXPECT_EQ(heroSummary(&noWeight, std::string("에피")), std::nullopt);
  EXPECT_EQ(heroSummary(nullptr, std::nullopt), std::nullopt);
  // The list marks a summary that asks for something.
  Situation s{"seizure", "경련", {"경련"}, {}, {}, {}, false, false};
  // The list entry holds a pointer to the situation, so that object has to outlive the call.
  std::string h = listHtml({{&s, std::string("제품 고르기 ›")}}, SheetPatient{}, true);
  EXPECT_TRUE(has(h, "<span class=\"h ask\">제품 고르기 ›</span>"));
}

TEST(SheetHome, PatientLineAsTyped) {
  HomeOptions o;
  EXPECT_EQ(homePtSummary(o), std::nullopt);
  EXPECT_TRUE(has(homeBlocksHtml(o), "환자 없음 <b>나이 · 체중 넣기</b>"));
  // The order is age, weight, height, as typed text; the units are added by the summary.
  o.values = {"5", "18", "110"};
  o.sex = "M";
  EXPECT_EQ(homePtSummary(o), "5세 · 18 kg · 110 cm · 남");
  o.open = true;
  std::string h = homeBlocksHtml(o);
  EXPECT_TRUE(has(h, "class=\"v2-home open\""));
  EXPECT_TRUE(has(h, "data-v2-pt=\"kg\" aria-label=\"체중 kg\" value=\"18\""));
  EXPECT_TRUE(has(h, "data-new-patient aria-label=\"환자 지우기\""));
  EXPECT_TRUE(has(h, "<button type=\"button\" class=\"v2-sex on\" data-v2-sex=\"M\" aria-pressed=\"true\">남</button>"));
  EXPECT_TRUE(has(h, "data-v2-chip=\"노르핀 60kg\""));
}

TEST(RowSheet, BlockedLineCannotBeCopiedAndCopiedSaysSoOnlyWhenTold) {
  PrepLine weak = line("A3-01", 18, "mid1");  // red: copy-blocked, its text still shown, marked
  // The index counts from zero while the position shown counts from one, so 0 of 5 reads 1 / 5.
  std::string h = rowSheetHtml(weak, 0, 5);
  EXPECT_TRUE(has(h, "<p class=\"v2-rs-text blocked\">[18 kg 실측] 미다졸람"));
  EXPECT_TRUE(has(h, "data-v2-rs-copy disabled>복사</button>"));
  EXPECT_TRUE(has(h, "<span class=\"v2-rs-pos\">1 / 5</span>"));
  PrepLine none = line("A3-01", 18);
  // Without a product there is no dose text to mark, so the fixed blocked text stands in its
  // place.
  EXPECT_TRUE(has(rowSheetHtml(none, 1, 5), std::string(">") + BLOCKED_TEXT + "</p>"));
  PrepLine epi = line("A1-01", 18);
  h = rowSheetHtml(epi, 0, 1);
  // The bracket straight after the attribute proves that the button is not disabled.
  EXPECT_TRUE(has(h, "data-v2-rs-copy>복사</button>"));
  EXPECT_TRUE(has(h, "0.18 mg) · 3–5분마다<br>원액 1 mg/mL이면 0.18 mL"));
  EXPECT_FALSE(has(h, "복사했습니다"));
  // Only the second flag, set here, brings up the copied message.
  EXPECT_TRUE(has(rowSheetHtml(epi, 0, 1, {false, true}), "<span class=\"v2-rs-ok\" role=\"status\">복사했습니다</span>"));
  h = bigViewHtml(epi);
  EXPECT_TRUE(has(h, "<p class=\"v2-big-n\"><span class=\"n\">1.8</span> <span class=\"u\">mL</span></p>"));
  // The escaped bytes are a UTF-8 no-break space, which keeps the number and its unit on one line.
  // A hex escape takes in any hex digits that follow, so the text after it must not begin with
  // one.
  EXPECT_TRUE(has(h, "<p class=\"v2-big-p\">에피네프린 0.1\xC2\xA0mg/mL</p>"));
  EXPECT_TRUE(has(h, "희석액 · 1 A + NS 9 mL"));
}

// A negative dx moves forward and a positive one back. The threshold is inclusive: 47 stays, 48
// moves. The ends clamp rather than wrap, so index 4 of 5 stays at 4, and an empty list gives 0.
TEST(SwipeIndex, FortyEightPixelsMovesOneLine) {
  struct Case {
    int index, total;
    double dx;
    int want;
  } cases[] = {{0, 5, 47, 0}, {0, 5, -47, 0}, {0, 5, -48, 1}, {4, 5, -60, 4}, {2, 5, 48, 1}, {0, 5, 60, 0}, {0, 0, -60, 0}};
  // EXPECT lets the remaining cases run after a failure, and the streamed index and dx tell which
  // case failed.
  for (auto& c : cases) EXPECT_EQ(swipeIndex(c.index, c.total, c.dx), c.want) << c.index << " " << c.dx;
}

}  // namespace
}  // namespace tivra::ui
