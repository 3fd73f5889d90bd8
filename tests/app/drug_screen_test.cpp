// The drug screen on the main road: a query typed and opened with Enter shows the answer block's big
// number, Enter again and the copy buttons copy the texts of the indication on screen, the unit check
// holds a copy whose unit differs from the one the screen was opened with, a regimen row limits the
// answer, and the sections, kidney panel and pregnancy lines say what the data says and no more.
#include <gtest/gtest.h>

#include "app/drug_screen.h"
#include "app/rx_answer.h"
#include "app_fixture.h"
#include "screen_fixture.h"
#include "ui/html.h"

namespace tivra::testing {
namespace {

// The HTML with the no-break spaces and word joiners of number typography made plain.
std::string plain(std::string html) {
  for (auto [from, to] : {std::pair<std::string, std::string>{"\xC2\xA0", " "}, {"\xE2\x81\xA0", ""}})
    for (size_t at = html.find(from); at != std::string::npos; at = html.find(from, at + to.size())) html.replace(at, from.size(), to);
  return html;
}
bool has(const std::optional<std::string>& html, const std::string& part) {
  return html && plain(*html).find(part) != std::string::npos;
}

// Types the query and presses Enter, once more after a weak-match refusal; answers the last frame.
Seen openWith(AppDriver& d, const std::string& query) {
  Seen s = d.enter(query);
  if (!d.app.state().view) s = d.key("Enter");
  EXPECT_TRUE(d.app.state().view) << query;
  return s;
}

// Types the patient's words and opens the drug's row (a drug the situation sheets answer for is
// reached through its row).
void openDrug(AppDriver& d, const std::string& words, const std::string& id) {
  if (!words.empty()) d.type(words);
  d.click("[{\"tag\":\"button\",\"data\":{\"open\":\"drug:" + id + "\"}}]");
  EXPECT_TRUE(d.app.state().view) << id;
}

std::string click(const std::string& attr, const std::string& value = "") {
  return "[{\"tag\":\"button\",\"data\":{\"" + attr + "\":" + json::quote(value) + "}}]";
}

TEST(DrugScreen, MainRoadNumbers) {
  struct Case {
    const char* query;  // "<words>|<drug id>": the words typed, then the drug's row opened
    const char* big;
    const char* unit;
    const char* sub;
    const char* copyLine;  // the copied prescription's second line
  };
  const Case cases[] = {
      // 16 kg × 25~50 mg/kg/일 ÷ 3 → 2.67~5.33 mL of 50 mg/mL; its middle 4 mL.
      {"4세 16kg 아목시실린", "4", "mL", "4세 · 16 kg · 1회 200 mg",
       "소아 감염 (표준 용량): 아목시실린건조시럽(아목시실린수화물) (아목시실린 50 mg/mL) 4 mL PO 1일 3회, 5~7일"},
      {"3세 14kg 아목시실린", "3.5", "mL", "3세 · 14 kg · 1회 175 mg", nullptr},
      {"70kg 아목시실린", "1", "캡슐", "70 kg · 1회 500 mg",
       "성인 감염: 아목시실린캡슐 500mg (아목시실린 500 mg) 1캡슐 PO 1일 3회, 5~7일"},
      // 1 mcg/kg × 16 kg = 16 mcg of 0.05 mg/mL = 0.32 mL: the injection grid is 0.01 mL below 1 mL.
      {"4세 16kg|inj_fentanyl", "0.32", "mL", "4세 · 16 kg · 1회 16 mcg", nullptr},
      // No age and weight: the adult default, 50~100 mcg → 1~2 mL, its middle 1.5 mL.
      {"|inj_fentanyl", "1.5", "mL", "1회 75 mcg", nullptr},
      {"70kg 나프록센", "2", "정", "70 kg · 첫 회 500 mg · 1회 250 mg", nullptr},
      {"5세 18kg|inj_epinephrine", "0.18", "mg", "5세 · 18 kg · 국내 허가 외 · WAO", nullptr},
      {"70kg 세프트리악손", "1~2", "g", "70 kg", nullptr},
  };
  for (const Case& c : cases) {
    AppDriver d;
    std::string q = c.query;
    if (size_t bar = q.find('|'); bar != std::string::npos) openDrug(d, q.substr(0, bar), q.substr(bar + 1));
    else openWith(d, q);
    ASSERT_TRUE(d.app.shownAnswer()) << c.query;
    ui::AmountSplit sp = ui::splitAmount(d.app.shownAnswer()->amount);
    EXPECT_EQ(sp.big, c.big) << c.query;
    EXPECT_EQ(sp.unit, c.unit) << c.query;
    EXPECT_EQ(ui::textOf(d.app.shownAnswer()->sub), c.sub) << c.query;
    auto copy = d.app.shownCopy();
    ASSERT_TRUE(copy) << c.query;
    if (c.copyLine) EXPECT_EQ(copy->text.substr(copy->text.find('\n') + 1), c.copyLine) << c.query;
    // Every copied text is one indication: one line of the chart text.
    EXPECT_EQ(copy->emr.find('\n'), std::string::npos) << c.query;
  }
}

TEST(DrugScreen, EnterAgainAndTheButtonsCopyTheTextsOnScreen) {
  AppDriver d;
  Seen opened = openWith(d, "4세 16kg 아목시실린");
  Seen copy = d.key("Enter");
  EXPECT_EQ(copy.copyText(), d.app.shownCopy()->text);
  d.copied(*copy.copyReq(), true);
  EXPECT_EQ(d.app.state().toast, "처방 문구를 복사했습니다 — EMR에 붙여넣으세요");
  Seen emr = d.click(click("copyEmr", "drug:amoxicillin"));
  EXPECT_EQ(emr.copyText(), "아목시실린건조시럽(아목시실린수화물) 4mL 1일 3회 5~7일분 (경구)");
  EXPECT_NE(emr.effects("copy").front().find("\"flash\":\"#detail [data-copy-emr]\""), std::string::npos);
  d.copied(*emr.copyReq(), true);
  EXPECT_EQ(d.app.state().toast, "EMR 형식으로 복사했습니다 — 약마다 한 줄");
  Seen care = d.click(click("copyCare"));
  EXPECT_EQ(care.copyText(), "[복약 안내] 4세 · 16 kg\n• 아목시실린건조시럽(아목시실린수화물) (페니실린계 항생제): 한 번에 4 mL, 하루 3번, 5~7일 동안");
  d.copied(*care.copyReq(), true);
  EXPECT_EQ(d.app.state().toast, "보호자 복약 안내를 복사했습니다 — 문자·카톡에 붙여넣으세요");
}

TEST(DrugScreen, UnitCheckOnTheMainRoadUsesTheOpenedText) {
  AppDriver d;
  // Ceftriaxone 2 g typed as 2 mg: the answer is in g.
  openWith(d, "세프트리악손 2 mg");
  EXPECT_EQ(d.app.state().query, "");  // opening emptied the query
  Seen first = d.key("Enter");
  EXPECT_FALSE(first.copyText());
  EXPECT_TRUE(has(first.region("detail"), "<div class=\"gray-line\" data-gray=\"unit\">단위 확인: g?</div>"));
  EXPECT_EQ(first.effects("restartClass").size(), 1u);
  EXPECT_EQ(d.app.state().toast, "검색어 단위와 답 단위가 다릅니다 — 맞으면 한 번 더 누르세요");
  Seen second = d.key("Enter");
  EXPECT_TRUE(second.copyText());
  // The chart button goes through the same gate.
  AppDriver chart;
  openWith(chart, "세프트리악손 2 mg");
  EXPECT_FALSE(chart.click(click("copyEmr", "drug:inj_ceftriaxone")).copyText());
  EXPECT_TRUE(chart.click(click("copyEmr", "drug:inj_ceftriaxone")).copyText());
  // The unit of the answer typed: copied at once.
  AppDriver same;
  openWith(same, "세프트리악손 2 g");
  EXPECT_TRUE(same.key("Enter").copyText());
  // "펜타닐 50 mg" is answered by the order calculator: Enter copies nothing. Its drug row opened
  // from that query still checks the unit typed against the answer's on the first Enter.
  AppDriver order;
  EXPECT_FALSE(order.enter("펜타닐 50 mg").copyText());
  EXPECT_FALSE(order.key("Enter").copyText());
  EXPECT_FALSE(order.app.state().view);
  openDrug(order, "펜타닐 50 mg", "inj_fentanyl");
  EXPECT_EQ(order.app.shownAnswer()->amount, "1.5 mL");
  Seen held = order.key("Enter");
  EXPECT_FALSE(held.copyText());
  EXPECT_TRUE(has(held.region("detail"), "<div class=\"gray-line\" data-gray=\"unit\">단위 확인: mL?</div>"));
  EXPECT_TRUE(order.key("Enter").copyText());
  // A corrected name asks once more before its first copy.
  AppDriver typo;
  openWith(typo, "케타밍 70kg");
  EXPECT_FALSE(typo.key("Enter").copyText());
  EXPECT_EQ(typo.app.state().toast, "오타를 고쳐 찾았습니다 — 맞으면 한 번 더 누르세요");
  EXPECT_TRUE(typo.key("Enter").copyText());
}

// The child's liquid shown in place of the tablet names the tablet it replaced, a product of the drug
// itself (the note once pointed into a copy already gone).
TEST(DrugScreen, AChildsLiquidInPlaceOfTheTabletDrawsWhole) {
  for (const char* q : {"18kg 임신 타이레놀", "철수 18kg 임신 타이레놀 zzqx"}) {
    AppDriver d;
    Seen s = d.type(q);
    ASSERT_TRUE(s.region("detail")) << q;
    EXPECT_TRUE(has(s.region("detail"), "pchip2")) << q;
  }
}

TEST(DrugScreen, ARegimenRowLimitsTheAnswerAndTheCopy) {
  AppDriver d;
  openWith(d, "4세 16kg 아목시실린");
  Seen chosen = d.click("[{\"tag\":\"td\",\"data\":{}},{\"tag\":\"tr\",\"data\":{\"reg\":\"child_aom\"}}]");
  EXPECT_EQ(d.app.state().drugReg, std::optional<std::string>("child_aom"));
  EXPECT_EQ(d.app.shownAnswer()->amount, "13.5 mL");
  EXPECT_TRUE(has(chosen.region("detail"), "고른 적응만 한 줄 처방 — <button type=\"button\" class=\"link\" data-reg=\"child_aom\">모든 적응 보기"));
  EXPECT_NE(d.app.shownCopy()->text.find("13.5 mL PO 1일 2회"), std::string::npos);
  // A link inside the row keeps its own action.
  d.click("[{\"tag\":\"a\",\"data\":{}},{\"tag\":\"tr\",\"data\":{\"reg\":\"child_std\"}}]");
  EXPECT_EQ(d.app.state().drugReg, std::optional<std::string>("child_aom"));
  d.click("[{\"tag\":\"tr\",\"data\":{\"reg\":\"child_aom\"}}]");
  EXPECT_FALSE(d.app.state().drugReg);
  EXPECT_EQ(d.app.shownAnswer()->amount, "4 mL");
  // An id the drug does not have is ignored.
  d.click("[{\"tag\":\"tr\",\"data\":{\"reg\":\"nope\"}}]");
  EXPECT_EQ(d.app.shownAnswer()->amount, "4 mL");
}

TEST(DrugScreen, ToolRowDaysAndWeightQuestion) {
  AppDriver d;
  openWith(d, "아목시실린");
  auto html = d.click(click("moreTools")).region("detail");
  EXPECT_TRUE(has(html, "aria-label=\"처방 일수\"><button type=\"button\" class=\"chip sm\" data-days=\"1\">1일</button>"));
  EXPECT_TRUE(has(html, "data-copy-care=\"\" title=\"보호자에게 줄 쉬운 말 안내\">보호자 안내"));
  EXPECT_TRUE(has(html, "data-copy-link"));  // the share link, from the product's web address
  // No age and weight with child regimens: the weight question follows the answer.
  EXPECT_TRUE(has(html, "<span>소아면 체중을 알려 주세요</span>"));
  html = d.click(click("days", "7")).region("detail");
  EXPECT_TRUE(has(html, "class=\"chip sm on\" data-days=\"7\""));
  EXPECT_EQ(d.app.state().rxDays, std::optional<double>(7));
  AppDriver child;
  openWith(child, "4세 16kg 아목시실린");
  EXPECT_FALSE(has(child.click(click("moreTools")).region("detail"), "소아면 체중을 알려 주세요"));
}

TEST(DrugScreen, PregnancyAndLactationSayWhenTheDataIsMissing) {
  AppDriver d;
  Seen s = openWith(d, "임신 60kg 아목시실린");
  EXPECT_EQ(ui::textOf(d.app.shownAnswer()->warn), "임신 — DUR 자료 없음 · 아래 '임신 · 수유'");
  auto html = d.click(click("moreTools")).region("detail");
  EXPECT_TRUE(has(html, "DUR 자료 없음 — 허가 원문의 임부 항목은 아래 허가사항 원문에서."));
  EXPECT_TRUE(has(html, "<span class=\"lact-tag\">수유 자료 없음</span>"));
  EXPECT_FALSE(has(html, "임부금기 성분 아님"));
  EXPECT_FALSE(has(html, "허가사항에 수유 정보 없음"));
  EXPECT_TRUE(has(html, "https://www.ncbi.nlm.nih.gov/books/NBK501922/?term=amoxicillin"));
  // With the data: the drug is not tagged, and its label says nothing about nursing.
  d.app.seams().safety.pregnancy = [](const Drug&) { return PregFact{true, false, {}}; };
  d.app.seams().safety.lactation = [](const Drug&) { return LactFact{true, "none", {}, ""}; };
  html = d.click(click("moreTools")).region("detail");
  EXPECT_EQ(ui::textOf(d.app.shownAnswer()->warn), "임신 — 식약처 DUR 임부금기 성분 아님 · 아래 '임신 · 수유'");
  EXPECT_TRUE(has(html, "식약처 DUR 임부금기 성분 아님 — 허가 원문의"));
  EXPECT_TRUE(has(html, "허가사항에 수유 정보 없음</span>"));
  // Tagged: the section says so on its right.
  d.app.seams().safety.pregnancy = [](const Drug&) { return PregFact{true, true, {"태아 위험"}}; };
  html = d.click(click("moreTools")).region("detail");
  EXPECT_TRUE(has(html, "<span class=\"row-r\"><span class=\"danger\">임부금기</span>"));
}

TEST(DrugScreen, KidneyValuesReachTheAnswerAndThePanel) {
  AppDriver d;
  Seen s = openWith(d, "70세 70kg 남 cr 3 아목시실린");
  // CrCl (140 − 70) × 70 / (72 × 3) = 22.7: the 10–30 band of the label.
  EXPECT_EQ(ui::textOf(d.app.shownAnswer()->warn), "1회 250~500 mg, 12시간마다 (CrCl 10–30미만)");
  d.click(click("moreTools"));
  std::string html = d.detail;
  EXPECT_TRUE(has(html, "<p>지금 <b>CrCl 22.7</b> → <b>간격 연장</b> · 1회 250~500 mg, 12시간마다</p>"));
  EXPECT_TRUE(has(html, "<span>간 · 신기능</span><span class=\"row-r\">규칙"));
  // A drug without a kidney rule for an entered eGFR says that none applies.
  AppDriver none;
  openWith(none, "egfr 40 70kg 나프록센");
  EXPECT_EQ(ui::textOf(none.app.shownAnswer()->warn), "신기능 eGFR 40 — 이 요법에 신기능 규칙 없음 · 아래 '간 · 신기능'");
}

TEST(DrugScreen, SectionsInTheirOrder) {
  AppDriver d;
  openWith(d, "4세 16kg 아목시실린");
  std::string html = d.detail;
  std::vector<std::string> order;
  for (size_t at = html.find("id=\"sec-"); at != std::string::npos; at = html.find("id=\"sec-", at + 1))
    order.push_back(html.substr(at + 8, html.find('"', at + 8) - at - 8));
  EXPECT_EQ(order, (std::vector<std::string>{"ind", "peds", "preg", "renal", "contra", "om", "prod", "lbl", "src"}));
  EXPECT_TRUE(has(html, "<nav class=\"toc\" aria-label=\"목차\"><button type=\"button\" data-toc=\"ind\">적응</button>"));
  EXPECT_TRUE(has(html, "<summary><span>소아</span><span class=\"row-r\">2"));
  EXPECT_TRUE(has(html, "<summary><span>제외</span><span class=\"row-r\">12세 미만"));
  EXPECT_TRUE(has(html, "<summary>근거 · 출처 2 · "));
  // The first line's calculation steps head "더 보기".
  EXPECT_TRUE(has(html, "<div class=\"v4more\"><h2>더 보기</h2><dl class=\"calc-steps\""));
  // A drug without regimens: its label message and the cards that use it.
  AppDriver ne;
  openDrug(ne, "70kg", "inj_norepinephrine");
  std::string ne_html = ne.detail;
  EXPECT_TRUE(has(ne_html, "<section class=\"ans ans-msg label\"><p>노르에피네프린 · 교감신경흥분제 (승압제) · IV</p>"));
  EXPECT_TRUE(has(ne_html, "id=\"sec-er\""));
  EXPECT_TRUE(has(ne_html, "data-open=\"card:"));
}

TEST(DrugScreen, LongRegimenTablesFoldAndChildOnlyDrugsPointToCards) {
  ScreenFixture f;
  Drug drug = *findDrug(*sampleData(), "inj_epinephrine");
  Regimen base = drug.regimens.back();
  drug.regimens.clear();
  for (int i = 0; i < 9; ++i) {
    Regimen r = base;
    r.id = "r" + std::to_string(i);
    r.label = "적응 " + std::to_string(i);
    drug.regimens.push_back(r);
  }
  f.patient(480, 70);
  // The indication table of the "더 보기" list.
  auto table = [&](const Drug& dr) {
    std::string h = renderDrug(f.ctx, dr).html;
    size_t at = h.find("id=\"sec-ind\"");
    return h.substr(at, h.find("</details>", at) - at);
  };
  std::string html = table(drug);
  EXPECT_TRUE(has(html, "data-reg=\"r6\""));
  EXPECT_FALSE(has(html, "data-reg=\"r7\""));
  EXPECT_TRUE(has(html, "data-show-regs=\"\">2줄 더 보기</button>"));
  drug.regimens.pop_back();
  html = table(drug);
  EXPECT_TRUE(has(html, "data-reg=\"r7\""));
  EXPECT_FALSE(has(html, "data-show-regs"));
  f.ctx.showAllRegs = true;
  drug.regimens.push_back(base);
  EXPECT_FALSE(has(table(drug), "data-show-regs"));

  // Only a child's regimens for an adult: no line, and the emergency cards that use the drug.
  Drug child = *findDrug(*sampleData(), "inj_epinephrine");
  child.regimens = {child.regimens.front()};
  child.regimens.front().max_age_months = 143;
  ScreenOut out = renderDrug(f.ctx, child);
  EXPECT_FALSE(out.answer);
  EXPECT_TRUE(has(out.html, "id=\"sec-er\""));
  EXPECT_TRUE(has(out.html, "data-open=\"card:c_anaphylaxis\">3a. 아나필락시스 →</button>"));
}

}  // namespace
}  // namespace tivra::testing

namespace tivra::testing {
namespace {

bool effectHas(const Seen& s, const std::string& kind, const std::string& part) {
  for (const std::string& e : s.effects(kind))
    if (e.find(part) != std::string::npos) return true;
  return false;
}

TEST(DrugDocument, IndexSourcesSpyAndTables) {
  AppDriver d;
  // The screen previewed while the search box is typed in: its weight tables are fitted and the
  // index wired at the next animation frame. Opened, the same screen keeps what that fitting did
  // until the layout changes; then at once.
  Seen typed = d.type("4세 16kg 아목시실린");
  ASSERT_TRUE(typed.region("detail"));
  EXPECT_TRUE(effectHas(typed, "fit", "{\"late\":true,\"kind\":\"fit\",\"sel\":\"#detail table.wt\",\"cls\":\"blocks\",\"always\":false"));
  EXPECT_TRUE(effectHas(typed, "stickyTop", "\"from\":[\"#detail article.doc .patient\",\"header.top\"],\"prop\":\"--toc-top\""));
  EXPECT_TRUE(effectHas(typed, "stickyTop", "{\"late\":true,"));
  Seen opened = openWith(d, "4세 16kg 아목시실린");
  EXPECT_TRUE(opened.effects("fit").empty());
  EXPECT_TRUE(opened.effects("stickyTop").empty());
  Seen resized = d.send("{\"type\":\"resize\",\"env\":{\"width\":1100}}");
  EXPECT_TRUE(effectHas(resized, "fit", "{\"kind\":\"fit\",\"sel\":\"#detail table.wt\""));
  d.type("4세 16kg 아목시실린");
  Seen go = d.click(click("toc", "lbl"));
  EXPECT_TRUE(effectHas(go, "gotoSection", "\"sel\":\"#detail #sec-lbl\",\"under\":\"#detail article.doc > .toc\",\"gap\":2,\"openFirst\":true"));
  EXPECT_TRUE(effectHas(go, "mark", "\"keys\":[\"toc\",\"outline\"],\"value\":\"lbl\",\"cls\":\"on\""));
  EXPECT_TRUE(effectHas(d.click(click("toc", "peds")), "gotoSection", "\"openFirst\":false"));
  Seen src = d.click(click("srcRef", "S19"));
  EXPECT_TRUE(src.prevent());
  EXPECT_TRUE(effectHas(src, "reveal", "\"sel\":\"#detail #src-S19\",\"block\":\"center\",\"smooth\":true"));
  EXPECT_TRUE(effectHas(src, "restartClass", "\"name\":\"flash\""));
  // Scrolling asks where the sections stand; the last one that reached the index is marked.
  EXPECT_TRUE(effectHas(d.send("{\"type\":\"scroll\"}"), "positions", "\"what\":\"spy\""));
  struct Case {
    const char* items;
    const char* marked;
  };
  const Case cases[] = {
      {"[{\"id\":\"sec-ind\",\"top\":200},{\"id\":\"sec-peds\",\"top\":400}]", "ind"},    // none reached: the first
      {"[{\"id\":\"sec-ind\",\"top\":-50},{\"id\":\"sec-peds\",\"top\":116}]", "peds"},   // 100 + 16 counts as reached
      {"[{\"id\":\"sec-ind\",\"top\":-50},{\"id\":\"sec-peds\",\"top\":117}]", "ind"},
  };
  for (const Case& c : cases) {
    Seen s = d.send(std::string("{\"type\":\"positions\",\"what\":\"spy\",\"edge\":100,\"items\":") + c.items + "}");
    EXPECT_TRUE(effectHas(s, "mark", std::string("\"value\":\"") + c.marked + "\"")) << c.items;
  }
  // A narrow window always draws tables as blocks; a fold opened in the document fits its table.
  EXPECT_TRUE(effectHas(d.send("{\"type\":\"resize\",\"env\":{\"width\":380}}"), "fit", "\"always\":true"));
  EXPECT_TRUE(effectHas(d.send("{\"type\":\"resize\",\"env\":{\"width\":641}}"), "fit", "\"always\":false"));
  Seen fold = d.send("{\"type\":\"toggle\",\"open\":true,\"path\":[{\"tag\":\"details\",\"id\":\"sec-peds\",\"data\":{}},"
                     "{\"tag\":\"main\",\"id\":\"detail\",\"data\":{}}]}");
  EXPECT_EQ(fold.effects("fit").size(), 1u);
  // The label text is drawn once its fold is opened.
  EXPECT_FALSE(has(d.detail, "이 제품의 허가사항 원문이 없습니다."));
  Seen label = d.send("{\"type\":\"toggle\",\"open\":true,\"path\":[{\"tag\":\"details\",\"id\":\"sec-lbl\",\"data\":{}},"
                      "{\"tag\":\"main\",\"id\":\"detail\",\"data\":{}}]}");
  EXPECT_TRUE(has(label.region("detail"), "<details class=\"mrow\" id=\"sec-lbl\" data-sec=\"10\" open>"));
  EXPECT_TRUE(has(label.region("detail"), "이 제품의 허가사항 원문이 없습니다."));
}

}  // namespace
}  // namespace tivra::testing
