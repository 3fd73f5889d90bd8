// The set screen: the combination block and its copy, the drug cards (assumed licence age, age
// split), flags, alerts of contraindicated combinations read both ways, a warning for every line,
// and the preview above the rows that leaves out what the screen leaves out.
#include "app/set_screen.h"

#include <gtest/gtest.h>

#include "app/safety.h"
#include "app_fixture.h"
#include "screen_fixture.h"

namespace tivra::testing {
namespace {

std::string plain(std::string html) {
  for (auto [from, to] : {std::pair<std::string, std::string>{"\xC2\xA0", " "}, {"\xE2\x81\xA0", ""}})
    for (size_t at = html.find(from); at != std::string::npos; at = html.find(from, at + to.size())) html.replace(at, from.size(), to);
  return html;
}
bool has(const std::string& html, const std::string& part) { return plain(html).find(part) != std::string::npos; }
const Set& setOf(const std::string& id) {
  for (const Set& s : sampleData()->sets)
    if (s.id == id) return s;
  throw std::runtime_error("no set " + id);
}
std::string openSet(AppDriver& d, const std::string& words, const std::string& id) {
  if (!words.empty()) d.type(words);
  d.click("[{\"tag\":\"button\",\"data\":{\"open\":\"set:" + id + "\"}}]");
  EXPECT_TRUE(d.app.state().view) << id;
  return d.detail;
}
std::string clickCopy(AppDriver& d, const std::string& attr) {
  Seen s = d.click("[{\"tag\":\"button\",\"data\":{\"" + attr + "\":\"\"}}]");
  return s.copyText().value_or("");
}

TEST(SetScreen, ChildSetComputedAndCopied) {
  AppDriver d;
  std::string h = openSet(d, "4세 16kg", "pc_fever_child");
  EXPECT_TRUE(has(h, "처방 조합 · 4세")) << h;
  EXPECT_TRUE(has(h, "data-copy-rx"));
  EXPECT_TRUE(has(h, "dcard:acetaminophen:child"));
  std::string copy = clickCopy(d, "copyRx");
  EXPECT_TRUE(has(copy, "[소아 발열]")) << copy;
  EXPECT_TRUE(has(copy, "mL"));
  // two drugs of one choose-one group never raise a combination alert
  EXPECT_FALSE(has(h, "병용금기"));
}

TEST(SetScreen, ChildSetWithoutPatientAsksForInput) {
  AppDriver d;
  std::string h = openSet(d, "", "pc_fever_child");
  EXPECT_TRUE(has(h, "조합 복사"));
  EXPECT_TRUE(has(h, "용량 보기"));
  EXPECT_TRUE(has(h, "data-copy-combo=\"pc_fever_child\""));
  Seen s = d.click(R"([{"tag":"button","data":{"copyCombo":"pc_fever_child"}}])");
  EXPECT_TRUE(has(s.copyText().value_or(""), "아세트아미노펜")) << s.copyText().value_or("");
}

TEST(SetScreen, AssumedLicenceAgeIsShownButNeverCopiedSilently) {
  AppDriver d;
  // 20 kg without age; cetirizine is licensed from 2 years: computed at 24 months
  std::string h = openSet(d, "20kg", "pc_rhinitis_chronic");
  EXPECT_TRUE(has(h, "허가 연령 확인 — 나이 넣기")) << h;
  EXPECT_TRUE(has(h, "2세 이상 허가 용법으로 계산했습니다 — 나이를 넣으면 확정"));
  // listed as left out with the age check, and the copy says so too
  EXPECT_TRUE(has(h, "세티리진 (나이 확인 필요 — 허가 연령으로 추정한 용량은 복사하지 않음)")) << h;
  std::string copy = clickCopy(d, "copyRx");
  if (!copy.empty()) EXPECT_TRUE(has(copy, "빠짐: 세티리진 (나이 확인 필요")) << copy;
  // with the age entered, no assumed age
  AppDriver e;
  std::string h2 = openSet(e, "3세 20kg", "pc_rhinitis_chronic");
  EXPECT_FALSE(has(h2, "허가 연령 확인"));
}

TEST(SetScreen, FlagsByAgeAndChronicDays) {
  AppDriver d;
  EXPECT_TRUE(has(openSet(d, "5개월 7kg", "pc_fever_child"), "이부프로펜은 6개월 이상에서만"));
  AppDriver e;
  EXPECT_FALSE(has(openSet(e, "7kg", "pc_fever_child"), "이부프로펜은 6개월 이상에서만"));
  AppDriver f;
  openSet(f, "30세 60kg", "pc_rhinitis_chronic");
  std::string h = plain(f.click(R"([{"tag":"button","data":{"moreTools":""}}])").region("detail").value_or(""));
  EXPECT_TRUE(has(h, ">14일<"));
  EXPECT_TRUE(has(h, ">90일<"));
  EXPECT_TRUE(has(h, "chip sm on\" data-days=\"30\"")) << h;
}

TEST(SetScreen, PairAlertsReadBothWaysAndEveryLineWarns) {
  ScreenFixture f;
  f.patient(400, 60);
  SafetyFacts facts;
  // the pair is stored under ibuprofen's ingredient only
  facts.setDur(Dur(*readDurFile(R"({"ingr": {"A": {"ko": "아세트아미노펜"}, "I": {"ko": "이부프로펜"}},
      "pair": {"I": [["A", "시험용 이유"]]}, "drug": {"acetaminophen": ["A"], "ibuprofen": ["I"]}})")));
  f.ctx.safety = &facts;
  Set set = setOf("set_fever_adult");
  for (auto& it : set.items) it.choice.reset();  // not a choose-one group here
  for (int order = 0; order < 2; ++order) {
    SetScreenOut out = renderSet(f.ctx, set, {});
    EXPECT_TRUE(has(out.html, "병용금기")) << order;
    EXPECT_TRUE(has(out.html, "시험용 이유")) << order;
    std::reverse(set.items.begin(), set.items.end());
  }
  // lactating: the second line's contraindication shows, not only the first line's
  f.ctx.lactating = true;
  f.seams.safety.lactation = [](const Drug& d) {
    return LactFact{true, d.id == "ibuprofen" ? "contra" : "transfer", {}, ""};
  };
  SetScreenOut out = renderSet(f.ctx, set, {});  // both drugs are lines, ibuprofen second
  EXPECT_TRUE(has(out.html, "수유 중 금기 (허가 원문)")) << out.html;
}

TEST(SetScreen, PreviewLeavesOutWhatTheScreenLeavesOut) {
  AppDriver d;
  auto previewOf = [](const Seen& s) {
    std::string side = s.region("side").value_or("");
    size_t at = side.find("rx-preview");
    EXPECT_NE(at, std::string::npos) << side;
    if (at == std::string::npos) return std::string();
    std::string p = side.substr(at);
    return p.substr(0, p.find("</button>"));
  };
  // not pregnant: ibuprofen is the alternative
  EXPECT_TRUE(has(previewOf(d.type("열나요")), "대신: 이부프로펜"));
  // pregnant: the NSAID the set screen removes is not in the preview either
  AppDriver e;
  std::string preview = previewOf(e.type("임신 열나요"));
  EXPECT_TRUE(has(preview, "아세트아미노펜")) << preview;
  EXPECT_FALSE(has(preview, "이부프로펜")) << preview;
  EXPECT_FALSE(has(preview, "부루펜")) << preview;
}

TEST(SetScreen, HelpersPregFirstAgeSplitAskAge) {
  std::vector<std::string> notes = {"가", "임신 중 주의", "나", "수유부"};
  EXPECT_EQ(pregFirst(notes, true), (std::vector<std::string>{"임신 중 주의", "수유부", "가", "나"}));
  EXPECT_EQ(pregFirst(notes, false), notes);
  EXPECT_EQ(ageSplitDrugs(setOf("pc_influenza").items), (std::set<std::string>{"acetaminophen", "ibuprofen", "oseltamivir"}));
  std::string q = askAgeHtml("나이?", false);
  EXPECT_TRUE(has(q, "data-age=\"6\">6개월"));
  EXPECT_TRUE(has(q, "data-ask-age"));
  EXPECT_TRUE(has(askAgeHtml("나이?", true), "data-age-input"));
}

}  // namespace
}  // namespace tivra::testing
