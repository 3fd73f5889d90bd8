// The controller driven by scripted page events on the sample data: typing redraws the list, Enter
// opens the top row or refuses with its toast, composition blocks Enter and Esc, Enter again
// copies, Ctrl+Enter copies, clears the patient and hides.
#include <chrono>

#include <gtest/gtest.h>

#include "../slowdown.h"
#include "app/constants.h"
#include "app_fixture.h"
#include "lib/text/utf16.h"
#include "lib/text/utf8.h"

namespace tivra::testing {
namespace {

const std::string kRow = "data-open=\"drug:inj_ketamine\"";

bool has(const std::optional<std::string>& html, const std::string& part) {
  return html && html->find(part) != std::string::npos;
}

TEST(AppTyping, EverySyllableRedrawsTheList) {
  AppDriver d;
  // "케타민" typed on a Korean keyboard: each step is an input event, the open syllable composing.
  const std::pair<const char*, bool> steps[] = {{"ㅋ", true}, {"케", true}, {"켙", true}, {"케타", true},
                                                {"케탐", true}, {"케타미", true}, {"케타민", true}, {"케타민", false}};
  int drawn = 0;
  for (auto [text, composing] : steps) {
    Seen s = d.type(text, composing);
    EXPECT_EQ(d.app.state().query, text);
    if (s.region("side")) ++drawn;
  }
  EXPECT_EQ(drawn, 7);  // a redraw whenever the text changed, none for the committed same text
  EXPECT_NE(d.app.state().hits.size(), 0u);
  EXPECT_EQ(d.app.state().hits.front().id, "inj_ketamine");
  // The last drawing lists the row as selected.
  Seen again = d.type("케타민 ");
  EXPECT_FALSE(again.region("side").has_value()) << "same rows: nothing redrawn";
  Seen back = d.type("");
  EXPECT_TRUE(back.region("side"));  // the browse list of the empty query, shown again as it was kept
  EXPECT_EQ(back.regionMode("side"), "unkeep");
  EXPECT_TRUE(has(d.side, "응급 약물 카드"));
}

TEST(AppTyping, AScreenLeftForAKeyWithoutRowsIsKeptHiddenAndShownAgain) {
  AppDriver d;
  Seen first = d.type("케타민");
  ASSERT_TRUE(has(first.region("detail"), "<article"));
  const std::string screen = d.detail;
  // A key that leaves no row (as a syllable being composed can): the region shows nothing, the
  // screen is kept.
  Seen none = d.type("뷁뷁뷁", true);
  ASSERT_TRUE(d.app.state().hits.empty());
  EXPECT_EQ(none.regionMode("detail"), "park");
  EXPECT_EQ(d.detail, "");
  // The same screen back: shown again without being sent.
  Seen back = d.type("케타민", true);
  EXPECT_EQ(back.regionMode("detail"), "unpark");
  EXPECT_EQ(back.region("detail"), "");
  EXPECT_EQ(d.detail, screen);
  // Another screen after a parking replaces it; the empty query's home replaces it too.
  d.type("뷁뷁뷁", true);
  Seen other = d.type("아목시실린");
  EXPECT_EQ(other.regionMode("detail"), "");
  EXPECT_TRUE(has(other.region("detail"), "<article"));
  EXPECT_NE(d.detail, screen);
  d.type("뷁뷁뷁", true);
  Seen home = d.type("");
  EXPECT_EQ(home.regionMode("detail"), "");
  EXPECT_FALSE(home.region("detail")->empty());
}

// The browse list stays on the page while a typed query's rows are shown: emptying the box shows
// it again instead of sending and laying it out anew.
TEST(AppBrowse, TheListIsKeptWhileRowsAreShownAndShownAgain) {
  AppDriver d;
  const std::string browse = d.side;
  ASSERT_TRUE(has(browse, "응급 약물 카드"));
  struct Step {
    const char* typed;
    const char* mode;  // of the side region's drawing
  } steps[] = {{"케타민", "keep"}, {"아목시실린", "keep"}, {"뷁뷁뷁", "keep"}, {"", "unkeep"}, {"", nullptr},
               {"세프", "keep"}, {"", "unkeep"}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.typed);
    Seen s = d.type(st.typed);
    if (!st.mode) {
      EXPECT_FALSE(s.region("side"));
      continue;
    }
    ASSERT_TRUE(s.region("side"));
    EXPECT_EQ(s.regionMode("side"), st.mode);
    if (std::string(st.mode) == "unkeep") EXPECT_EQ(*s.region("side"), "");
    EXPECT_EQ(d.side == browse, !*st.typed);
  }
}

TEST(AppBrowse, TheListIsDrawnOnceAndTheOpenRowMarked) {
  AppDriver d;
  auto open = [&](const std::string& key) { return d.click("[{\"tag\":\"button\",\"data\":{\"open\":\"" + key + "\"}}]"); };
  const std::string mark = R"({"kind":"mark","sel":"#side .nav-item","keys":["open"],"value":")";
  auto marks = [&](const Seen& s) {
    std::vector<std::string> out;
    for (const std::string& e : s.effects("mark"))
      if (e.rfind(mark, 0) == 0) out.push_back(e);
    return out;
  };
  Seen first = open("drug:amoxicillin");
  // The side list is drawn at start; opening a screen only marks its row and scrolls to it.
  EXPECT_FALSE(first.region("side"));
  EXPECT_EQ(marks(first), std::vector<std::string>{mark + R"(drug:amoxicillin","cls":"sel"})"});
  int sideScrolls = 0;
  for (const std::string& e : first.effects("scroll")) sideScrolls += e.find("#side .nav-item.sel") != std::string::npos;
  EXPECT_EQ(sideScrolls, 1);
  Seen second = open("drug:inj_ceftriaxone");
  EXPECT_FALSE(second.region("side"));
  EXPECT_EQ(marks(second), std::vector<std::string>{mark + R"(drug:inj_ceftriaxone","cls":"sel"})"});
  // A redraw of the same screen marks nothing again; a list drawn after a search is marked anew.
  EXPECT_TRUE(marks(d.type("40세")).empty());
  d.type("아목");
  Seen back = d.type("");
  ASSERT_TRUE(back.region("side"));
  EXPECT_FALSE(has(back.region("side"), " sel"));
  EXPECT_EQ(marks(back).size(), 1u);
}

TEST(AppEnter, OpensTheTopRowAndKeepsTheBoxText) {
  AppDriver d;
  Seen typed = d.type("세프트리악손 70kg");  // a drug without sheet rows: the search rows answer
  Seen s = d.key("Enter");
  EXPECT_TRUE(s.prevent());
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->kind, "drug");
  EXPECT_EQ(d.app.state().view->id, "inj_ceftriaxone");
  // The detail region previewed the row while typing; opening keeps that drawing.
  EXPECT_TRUE(has(typed.region("detail"), "<span class=\"d-h\">세프트리악손</span>"));
  EXPECT_FALSE(s.region("detail"));
  EXPECT_TRUE(s.effects("history").empty());  // only the compact layout keeps history entries
  // The query is cleared while the box keeps its text; the patient stays.
  EXPECT_EQ(d.app.state().query, "");
  EXPECT_EQ(d.app.boxText(), "세프트리악손 70kg");
  EXPECT_EQ(d.app.patient().weightKg, 70);
  EXPECT_EQ(d.app.prefs().recent.front(), "세프트리악손 70kg");
}

TEST(AppEnter, StaysSilentOnAQueryASheetAnswers) {
  AppDriver d;
  Seen typed = d.type("모르핀 70kg");  // a drug with sheet rows and a weight: the sheet is the answer
  EXPECT_TRUE(has(typed.region("detail"), "data-v2-sheet=\"drug\""));
  Seen s = d.key("Enter");
  EXPECT_FALSE(d.app.state().view);
  EXPECT_TRUE(s.effects("history").empty());
  EXPECT_EQ(d.app.state().toast, "");
}

TEST(AppEnter, EachRefusalSaysWhy) {
  struct Case {
    const char* query;
    const char* toast;       // the first press's toast
    bool flashes;            // the gray line flashes
    bool secondOpens;        // a second Enter opens the top row
  };
  const Case cases[] = {
      {"ㅅㅁ", "자음만으로는 목록에서 고르세요 — ↑↓ Enter", false, false},
      {"ㅋ", "자음만으로는 목록에서 고르세요 — ↑↓ Enter", false, false},
      {"아목", "같은 순위 후보가 있습니다 — Tab 으로 고르세요", true, false},
      {"케타밍", "오타를 고쳐 찾았습니다 — 맞으면 Enter 한 번 더", true, true},
      {"통증", "비슷하게 맞는 결과가 여럿입니다 — ↑↓ 로 고르거나 Enter 한 번 더", false, true},
  };
  for (const Case& c : cases) {
    AppDriver d;
    Seen first = d.enter(c.query);
    EXPECT_EQ(d.app.state().toast, c.toast) << c.query;
    EXPECT_EQ(first.region("toast").has_value(), true) << c.query;
    EXPECT_EQ(first.effects("restartClass").size(), c.flashes ? 1u : 0u) << c.query;
    EXPECT_FALSE(d.app.state().view) << c.query;
    EXPECT_EQ(d.app.state().query, c.query);  // the list, query and selection stay
    d.key("Enter");
    EXPECT_EQ(d.app.state().view.has_value(), c.secondOpens) << c.query;
  }
}

TEST(AppEnter, WeakTopMarksTheRowAndASingleRowOpensAtOnce) {
  AppDriver d;
  Seen s = d.enter("통증");
  EXPECT_TRUE(has(s.region("side"), "nav-item two sel weak-hint") || has(s.region("side"), "sel weak-hint"));
  // Opened at once: a single weak row (score 6), and a lead of exactly 2 (11 over 9).
  struct Case {
    const char* query;
    size_t rows;
    const char* opens;
  };
  for (const Case& c : {Case{"독 과량", 1, "poisoning"}, Case{"nal", 3, "inj_naloxone"}}) {
    AppDriver one;
    one.type(c.query);
    ASSERT_EQ(one.app.state().hits.size(), c.rows) << c.query;
    EXPECT_EQ(weakTop(one.app.state().hits), c.rows == 1) << c.query;
    one.key("Enter");
    ASSERT_TRUE(one.app.state().view) << c.query;
    EXPECT_EQ(one.app.state().view->id, c.opens);
    EXPECT_EQ(one.app.state().toast, "") << c.query;
  }
}

TEST(AppEnter, WeakTopBoundaries) {
  auto rows = [](std::vector<double> scores) {
    std::vector<Hit> hits;
    for (double s : scores) {
      Hit h;
      h.score = s;
      hits.push_back(h);
    }
    return hits;
  };
  struct Case {
    std::vector<double> scores;
    bool weak;
  };
  const Case cases[] = {
      {{}, false},        {{7.9}, true},       {{8}, false},        {{7, 1}, true},     {{11, 9}, false},
      {{11, 9.1}, true},  {{10, 8}, false},    {{11.9, 11}, true},  {{12, 11.5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(weakTop(rows(c.scores)), c.weak) << ::testing::PrintToString(c.scores);
}

TEST(AppEnter, BareInitialsAreOneOrTwoConsonants) {
  const std::pair<const char*, bool> cases[] = {{"ㄱ", true}, {"ㅎ", true}, {"ㅅㅁ", true}, {"ㅇㅁㅅ", false},
                                                {"", false},   {"ㅏ", false}, {"ㅅa", false}, {"가", false}};
  for (auto [text, bare] : cases) EXPECT_EQ(bareInitials(text), bare) << text;
  // Three consonants are searched and opened like any query.
  AppDriver d;
  d.enter("ㅇㅁㅅ");
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->id, "amoxicillin");
}

TEST(AppEnter, ShiftOrAltEnterDoesNothing) {
  for (const char* mod : {"shift", "alt"}) {
    SCOPED_TRACE(mod);
    AppDriver d;
    d.app.seams().answer = [](const View&) -> std::optional<CopyAnswer> { return CopyAnswer{"x"}; };
    d.type("모르핀");
    Seen s = d.key("Enter", mod);
    EXPECT_TRUE(s.prevent());
    EXPECT_FALSE(d.app.state().view);
    d.key("Enter");
    ASSERT_TRUE(d.app.state().view);
    EXPECT_FALSE(d.key("Enter", mod).copyText()) << "in the box";
    EXPECT_FALSE(d.key("Enter", mod, false, false).copyText()) << "on the page";
    EXPECT_TRUE(d.key("Enter", "", false, false).copyText());
  }
}

TEST(AppEnter, TabChoosesBetweenTiedRows) {
  // "아목시실" also lists a product row of amoxicillin below the two tied drugs: Tab selects the
  // candidate's own row, never that later product row.
  for (const char* q : {"아목", "아목시실"}) {
    SCOPED_TRACE(q);
    AppDriver d;
    d.type(q);
    ASSERT_EQ(d.app.state().tie.size(), 2u);
    d.key("Tab");
    EXPECT_EQ(d.app.state().selected, 0);
    d.key("Tab");
    EXPECT_EQ(d.app.state().selected, 1);
    EXPECT_EQ(d.app.state().hits[1].id, "combo_amoxclav");
    Seen back = d.key("Tab", "shift");
    EXPECT_TRUE(back.prevent());
    EXPECT_EQ(d.app.state().selected, 0);
    EXPECT_EQ(d.app.state().hits[0].id, "amoxicillin");
    EXPECT_FALSE(d.app.state().hits[0].productSeq);
    d.key("Tab");
    d.key("Enter");
    ASSERT_TRUE(d.app.state().view);
    EXPECT_EQ(d.app.state().view->id, "combo_amoxclav");
  }
  // Moving with the arrow keys opens without Tab.
  AppDriver arrows;
  arrows.type("아목");
  arrows.key("ArrowDown");
  arrows.key("Enter");
  ASSERT_TRUE(arrows.app.state().view);
  EXPECT_EQ(arrows.app.state().view->id, "combo_amoxclav");
}

TEST(AppEnter, TheGrayLineShowsTheTieAndTheCorrection) {
  AppDriver d;
  EXPECT_TRUE(has(d.type("아목").region("side"), "<div class=\"gray-line\" data-gray=\"tie\">같은 순위: 아목시실린 · "));
  EXPECT_TRUE(has(d.type("케타밍").region("side"), "data-gray=\"typo\">케타밍 → &quot;케타민&quot;으로 찾음</div>"));
}

TEST(AppEnter, TypoConfirmedOnceOpensAtOnceLater) {
  AppDriver d;
  d.enter("케타밍");
  d.key("Enter");
  ASSERT_TRUE(d.app.state().view);
  d.key("Escape");  // close the screen
  ASSERT_FALSE(d.app.state().view);
  d.type("");
  d.enter("케타밍");
  EXPECT_TRUE(d.app.state().view);  // the gate's key is still armed
  EXPECT_EQ(d.app.state().query, "");
}

TEST(AppEnter, ASheetClaimIsSilent) {
  AppDriver d;
  d.app.seams().claims = [](const std::string&) { return true; };
  Seen s = d.enter("모르핀");
  EXPECT_FALSE(d.app.state().view);
  EXPECT_EQ(d.app.state().toast, "");
  EXPECT_FALSE(s.region("toast"));
}

TEST(AppComposing, EnterAndEscDoNothingWhileComposing) {
  AppDriver d;
  d.type("케타", true);
  for (const char* k : {"Enter", "Escape"}) {
    Seen s = d.key(k, "", /*composing=*/true);
    EXPECT_FALSE(s.prevent()) << k;
    EXPECT_TRUE(s.doc["regions"].Empty()) << k;
    EXPECT_TRUE(s.doc["effects"].Empty()) << k;
    EXPECT_FALSE(d.app.state().view) << k;
    EXPECT_EQ(d.app.state().query, "케타");
  }
  // Once the syllable is committed, Esc empties the box and Enter opens.
  d.type("케타민");
  Seen esc = d.key("Escape");
  EXPECT_EQ(esc.effects("setValue").size(), 1u);
  EXPECT_EQ(d.app.state().query, "");
}

TEST(AppEscape, StepsBackUntilNothingIsLeft) {
  AppDriver d;
  d.enter("모르핀");
  ASSERT_TRUE(d.app.state().view);
  d.key("Escape");  // closes the screen, the box keeps its text
  EXPECT_FALSE(d.app.state().view);
  EXPECT_EQ(d.app.boxText(), "모르핀");
  d.key("Escape");  // empties the box
  EXPECT_EQ(d.app.boxText(), "");
  Seen last = d.key("Escape");  // in a browser nothing more happens
  EXPECT_TRUE(last.effects("host").empty());
}

TEST(AppCopy, EnterAgainCopiesUntilTheBoxChanges) {
  AppDriver d;
  d.app.seams().answer = [](const View& v) -> std::optional<CopyAnswer> {
    if (v.id != "inj_morphine") return std::nullopt;
    return CopyAnswer{"모르핀 2 mg 정맥"};
  };
  d.enter("모르핀");
  ASSERT_TRUE(d.app.state().view);
  Seen copy = d.key("Enter");
  EXPECT_EQ(copy.copyText(), "모르핀 2 mg 정맥");
  EXPECT_TRUE(copy.prevent());
  d.copied(*copy.copyReq(), true);
  EXPECT_EQ(d.app.state().toast, "처방 문구를 복사했습니다 — EMR에 붙여넣으세요");
  EXPECT_EQ(d.app.boxText(), "모르핀");  // Enter never clears
  // Outside the fields on the page body Enter copies too; on a focused button it does not.
  EXPECT_TRUE(d.key("Enter", "", false, false).copyText());
  Seen onButton = d.send(R"({"type":"key","key":"Enter","path":[{"tag":"button","data":{}}],"focus":{"tag":"button"}})");
  EXPECT_FALSE(onButton.copyText());
  // One character more: Enter searches and opens again.
  d.type("모르핀 ");
  EXPECT_FALSE(d.key("Enter").copyText());
  EXPECT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().query, "");
  // A failed copy says so.
  Seen c2 = d.key("Enter");
  d.copied(*c2.copyReq(), false);
  EXPECT_EQ(d.app.state().toast, "복사가 막혀 있습니다 — 문구를 직접 선택해 복사하세요");
}

// While the settings dialog is open Enter on the page copies nothing; closed again, it copies.
TEST(AppCopy, EnterNeverCopiesUnderADialog) {
  AppDriver d;
  d.app.seams().answer = [](const View&) -> std::optional<CopyAnswer> { return CopyAnswer{"모르핀 2 mg 정맥"}; };
  d.enter("모르핀");
  ASSERT_TRUE(d.app.state().view);
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  ASSERT_TRUE(d.app.state().settings);
  EXPECT_FALSE(d.key("Enter", "", false, false).copyText());
  d.key("Escape", "", false, false);
  ASSERT_FALSE(d.app.state().settings);
  EXPECT_TRUE(d.key("Enter", "", false, false).copyText());
}

TEST(AppCopy, UnitMismatchAsksOnceMore) {
  AppDriver d;
  d.app.seams().answer = [](const View&) -> std::optional<CopyAnswer> { return CopyAnswer{"모르핀 5 mg 정맥"}; };
  d.type("세프트리악손 50 mcg");  // no sheet row computes this order: the search rows answer
  Seen first = d.key("Enter", "ctrl");
  EXPECT_FALSE(first.copyText());
  EXPECT_EQ(d.app.state().toast, "검색어 단위와 답 단위가 다릅니다 — 맞으면 한 번 더 누르세요");
  EXPECT_TRUE(has(first.region("side"), "data-gray=\"unit\">단위 확인: mg?</div>"));
  EXPECT_TRUE(d.key("Enter", "ctrl").copyText());
}

TEST(AppCopy, CtrlEnterCopiesClearsThePatientAndHides) {
  struct Case {
    bool desktop;
    const char* toast;
  };
  for (const Case& c : {Case{true, "복사했습니다 — 창을 숨기고 비웁니다"}, Case{false, "복사했습니다 — 검색 · 환자 값을 비웠습니다"}}) {
    protocol::EnvFlags flags;
    flags.desktop = c.desktop;
    AppDriver d(flags);
    d.app.seams().answer = [](const View&) -> std::optional<CopyAnswer> { return CopyAnswer{"모르핀 5 mg 정맥"}; };
    d.enter("모르핀 70kg");
    // A failed copy clears nothing.
    Seen failed = d.key("Enter", "ctrl");
    d.copied(*failed.copyReq(), false);
    EXPECT_EQ(d.app.patient().weightKg, 70);
    Seen s = d.key("Enter", "ctrl");
    ASSERT_TRUE(s.copyReq());
    Seen after = d.copied(*s.copyReq(), true);
    EXPECT_EQ(d.app.state().toast, c.toast);
    EXPECT_FALSE(d.app.patient().weightKg);
    EXPECT_FALSE(d.app.state().view);
    EXPECT_EQ(d.app.boxText(), "");
    bool hid = false;
    for (const std::string& h : after.effects("host")) hid = hid || h.find("\"hideWindow\"") != std::string::npos;
    EXPECT_EQ(hid, c.desktop);
  }
  // Without an answer nothing happens and the patient stays.
  AppDriver none;
  none.app.seams().answer = [](const View&) { return std::optional<CopyAnswer>(); };
  none.enter("모르핀 70kg");
  EXPECT_FALSE(none.key("Enter", "ctrl").copyText());
  EXPECT_EQ(none.app.patient().weightKg, 70);
}

TEST(AppCopy, CtrlEnterAfterATypoAsksFirst) {
  AppDriver d;
  d.app.seams().answer = [](const View&) -> std::optional<CopyAnswer> { return CopyAnswer{"케타민 1 mg/kg"}; };
  d.type("케타밍 70kg");
  Seen first = d.key("Enter", "ctrl");
  EXPECT_FALSE(first.copyText());
  EXPECT_EQ(d.app.state().toast, "오타를 고쳐 찾았습니다 — 맞으면 한 번 더 누르세요");
  EXPECT_EQ(d.app.patient().weightKg, 70);
  EXPECT_TRUE(d.key("Enter", "ctrl").copyText());
}

TEST(AppToast, RestartsAndClearsOnItsTimer) {
  AppDriver d;
  Seen a = d.enter("ㅅㅁ");
  EXPECT_EQ(a.effects("setTimer").front(), "{\"kind\":\"setTimer\",\"name\":\"toast\",\"ms\":2600}");
  Seen b = d.key("Enter");
  EXPECT_EQ(b.effects("setTimer").size(), 1u);  // restarted by the second toast
  Seen t = d.send(R"({"type":"timer","name":"toast"})");
  EXPECT_EQ(d.app.state().toast, "");
  EXPECT_EQ(t.region("toast"), "");
  // Plain text: markup in a toast is escaped before the number binding; " · " keeps the dot off a line start.
  Seen odd = d.click(R"([{"tag":"button","data":{"hotkey":"<b>5 mg"}}])");
  rapidjson::Document h;
  h.Parse(odd.effects("host").front().c_str());
  Seen answered = d.send("{\"type\":\"host\",\"req\":" + std::to_string(h["req"].GetInt64()) + ",\"ok\":true,\"value\":true}");
  EXPECT_EQ(answered.region("toast"), "단축키를 &lt;b&gt;5\xC2\xA0mg 로 바꿨습니다");
  d.app.seams().answer = [](const View&) -> std::optional<CopyAnswer> { return CopyAnswer{"x"}; };
  d.enter("이부");
  Seen c = d.key("Enter", "ctrl");
  EXPECT_TRUE(has(d.copied(*c.copyReq(), true).region("toast"), "검색\xC2\xA0· 환자 값을 비웠습니다"));
}

TEST(AppPage, ClicksSelectRowsOpenScreensAndRunExamples) {
  AppDriver d;
  d.type("아목");
  Seen sel = d.click(R"([{"tag":"span","data":{}},{"tag":"button","data":{"open":"drug:combo_amoxclav","hit":"1"}}])");
  EXPECT_EQ(d.app.state().selected, 1);
  EXPECT_FALSE(d.app.state().view);  // a row click only selects (and previews) outside the compact layout
  EXPECT_TRUE(has(sel.region("detail"), "아목시실린/클라불란산"));
  d.click(R"([{"tag":"button","data":{"open":"card:c_anaphylaxis"}}])");
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->kind, "card");
  Seen ex = d.click(R"([{"tag":"button","data":{"example":"방광염"}}])");
  EXPECT_EQ(d.app.boxText(), "방광염");
  EXPECT_EQ(d.app.state().query, "방광염");
  EXPECT_EQ(ex.effects("setValue").size(), 1u);
  // Unknown clicks do nothing.
  EXPECT_TRUE(d.click(R"([{"tag":"div","data":{"nothing":"x"}}])").doc["regions"].Empty());
}

TEST(AppPage, NoResultScreenAndCopiedSelection) {
  AppDriver d;
  std::string side = *d.type("없는약이름").region("side");
  EXPECT_NE(side.find("‘<b class=\"ne-q\">없는약이름</b>’ 에 일치하는 항목이 없습니다."), std::string::npos);
  EXPECT_NE(side.find("전체 의약품 사전을 받는 중입니다 — 잠시 뒤 다시 쳐 보세요"), std::string::npos);
  EXPECT_NE(side.find("data-example=\"경련 60kg\""), std::string::npos);
  Seen copy = d.send("{\"type\":\"copy\",\"selection\":\"5\xC2\xA0mg\"}");
  EXPECT_TRUE(copy.prevent());
  EXPECT_EQ(copy.effects("clipboardData").front(), "{\"kind\":\"clipboardData\",\"text\":\"5 mg\"}");
  EXPECT_FALSE(d.send(R"({"type":"copy","selection":"5 mg"})").prevent());
}

// Every example chip the no-result screen offers finds rows on the sample data.
TEST(AppPage, EveryExampleChipFindsRows) {
  AppDriver d;
  std::string side = *d.type("없는약이름").region("side");
  std::vector<std::string> chips;
  const std::string attr = "data-example=\"";
  for (size_t at = side.find(attr); at != std::string::npos; at = side.find(attr, at + 1)) {
    size_t from = at + attr.size();
    chips.push_back(side.substr(from, side.find('"', from) - from));
  }
  EXPECT_EQ(chips.size(), EXAMPLES.size());
  for (const std::string& chip : chips) {
    AppDriver page;
    page.click(R"([{"tag":"button","data":{"example":)" + json::quote(chip) + "}}]");
    EXPECT_EQ(page.app.state().query, chip);
    EXPECT_FALSE(page.app.state().hits.empty()) << chip;
  }
}

TEST(AppSearch, BrandRowChoosesItsProductOnlyWhileItsTextStands) {
  AppDriver d;
  d.type("타이레놀");
  ASSERT_TRUE(d.app.state().hits.front().productSeq);
  std::string seq = *d.app.state().hits.front().productSeq;
  EXPECT_EQ(d.app.state().productChoice.at("acetaminophen"), seq);
  d.type("아세트아미노펜");
  EXPECT_EQ(d.app.state().productChoice.count("acetaminophen"), 0u);
  d.enter("타이레놀");  // opening the brand row keeps it chosen
  d.type("아세트아미노펜");
  EXPECT_EQ(d.app.state().productChoice.at("acetaminophen"), seq);
}

TEST(AppSearch, BrandTabletForAChildIsNotedBesideTheLiquidShown) {
  // The brand's tablet typed for a 4-year-old (the patient of the line before): the screen shows a
  // liquid and notes the tablet it replaced, whether or not an indication is chosen (the note names a
  // product of the drug itself; it once pointed into a copy of the drug gone before the chip was drawn).
  for (bool chosenIndication : {false, true}) {
    SCOPED_TRACE(chosenIndication);
    AppDriver d;
    d.type("아세트아미노펜 4세 16kg");
    d.type("타이레놀");
    if (chosenIndication) {
      size_t at = d.detail.find("data-reg=\"");
      ASSERT_NE(at, std::string::npos);
      at += 10;
      std::string reg = d.detail.substr(at, d.detail.find('"', at) - at);
      d.click(R"([{"tag":"tr","data":{"reg":")" + reg + R"("}}])");
      EXPECT_NE(d.detail.find("aria-selected=\"true\""), std::string::npos);
    }
    EXPECT_NE(d.detail.find("\"pc-note muted\">타이레놀정 500mg — 소아는 물약으로 · 정제는 ▾ 다른 제형</p>"), std::string::npos);
  }
}

TEST(AppSearch, RecentQueriesKeepTheNewestEight) {
  AppDriver d;
  const char* queries[] = {"모르핀", "이부", "모르", "덱사", "세티", "온단", "인슐", "염화", "미다", "노르", "에피"};
  for (const char* q : queries) {
    d.enter(q);
    d.type("");
  }
  ASSERT_EQ(d.app.prefs().recent.size(), 8u);
  EXPECT_EQ(d.app.prefs().recent.front(), "에피");
  EXPECT_EQ(d.app.prefs().recent.back(), "덱사");
  EXPECT_NE(d.mem.storage.values["omsel.prefs.v1"].find("\"에피\""), std::string::npos);
}

TEST(AppLateFiles, TheDictionaryRerunsTheQuery) {
  AppDriver d;
  d.type("없는약이름");
  std::string dict = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/dict.json");
  std::string extra = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/brands_extra.json");
  Seen s = Seen(d.app.setDict(dict, extra));
  EXPECT_TRUE(has(s.region("status-data"), " · 사전 "));
  // The no-result screen no longer says the dictionary is on its way.
  EXPECT_FALSE(has(s.region("side"), "받는 중입니다"));
}

// Taken in between events, the dictionary ends where the one-call install ends: the list typed
// meanwhile is searched without it, then re-run with it, the status counts it, a milestone is marked;
// frames ask for "work" until it is in. An unusable dictionary ends the work and changes nothing.
TEST(AppLateFiles, TheDictionaryTakenInBetweenEventsEndsAsTheWholeInstall) {
  std::string dict = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/dict.json");
  std::string extra = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/brands_extra.json");
  AppDriver whole, sliced;
  whole.type("타이레놀");
  Seen once(whole.app.setDict(dict, extra));
  sliced.type("타이");
  EXPECT_TRUE(Seen(sliced.app.beginDict(dict, extra)).doc.HasMember("work"));
  Seen typed = sliced.type("타이레놀");  // searched while the dictionary is not in yet
  EXPECT_TRUE(typed.doc.HasMember("work"));
  EXPECT_FALSE(has(typed.region("side").value_or(""), "dict:"));
  int works = 0;
  std::optional<Seen> last;
  for (;;) {
    Seen f = sliced.send(R"({"type":"work","ms":0})");
    ++works;
    if (!f.doc.HasMember("work")) {
      last.emplace(std::move(f));
      break;
    }
    ASSERT_LT(works, 100000);
  }
  EXPECT_GT(works, 3);  // the sample dictionary takes several pieces even at no time per slice
  EXPECT_EQ(last->region("side"), once.region("side"));
  EXPECT_EQ(last->region("status-data"), once.region("status-data"));
  EXPECT_EQ(last->effects("milestone"), std::vector<std::string>{R"({"kind":"milestone","name":"tivra-dict"})"});
  EXPECT_EQ(sliced.type("타이레").region("side"), whole.type("타이레").region("side"));

  AppDriver broken;
  broken.type("타이레놀");
  broken.app.beginDict("{\"entries\": {}}", std::nullopt);
  for (int i = 0;; ++i) {
    Seen f = broken.send(R"({"type":"work","ms":5})");
    EXPECT_TRUE(f.effects("milestone").empty());
    EXPECT_FALSE(f.region("status-data"));
    if (!f.doc.HasMember("work")) break;
    ASSERT_LT(i, 100000);
  }
}

// The typo index is built between events after the start; a search that needs it sooner builds
// it on the spot. Either way the same rows come back.
TEST(AppWork, TheTypoIndexIsBuiltBetweenEventsAndSearchesDoNotDependOnIt) {
  AppDriver warmed, cold;
  EXPECT_TRUE(warmed.type("").doc.HasMember("work"));
  int works = 0;
  while (warmed.send(R"({"type":"work","ms":0})").doc.HasMember("work")) ASSERT_LT(++works, 100000);
  EXPECT_GT(works, 3);
  for (const char* q : {"타이레롤", "아세트아미노펜", "고칼륨혈중", "ㅌ", "타"}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(warmed.type(q).region("side"), cold.type(q).region("side"));
  }
}

// The fold opens while the selection is in it and closes when it moves back above; only a toggle
// by hand (a change from the drawn state) keeps it open.
TEST(AppSide, TheDictionaryFoldFollowsTheSelectionUnlessToggledByHand) {
  AppDriver d;
  d.app.setDict(readFile(std::string(TIVRA_SOURCE_DIR) + "/data/dict.json"), std::nullopt);
  const std::string closed = "<details class=\"dict-fold\" data-dict-fold>";
  const std::string open = "<details class=\"dict-fold\" data-dict-fold open>";
  auto toggle = [&](bool on) {
    return d.send(std::string(R"({"type":"toggle","open":)") + (on ? "true" : "false") +
                  R"(,"path":[{"tag":"details","data":{"dictFold":""}},{"tag":"aside","id":"side","data":{}}]})");
  };
  EXPECT_TRUE(has(d.type("타이레놀").region("side"), closed));
  d.key("ArrowDown");
  EXPECT_TRUE(has(d.key("ArrowDown").region("side"), open));
  toggle(true);  // the drawing's own open attribute
  EXPECT_TRUE(has(d.key("ArrowUp").region("side"), closed));
  // Opened by hand: it stays open above the fold until the next search.
  toggle(true);
  EXPECT_TRUE(has(d.key("ArrowUp").region("side"), open));
  toggle(false);
  EXPECT_TRUE(has(d.key("ArrowDown").region("side"), closed));
  toggle(true);
  EXPECT_TRUE(has(d.type("타이레놀 ").region("side"), closed)) << "every search closes it";
}

// The duration of a search reaches the page global the settings dialog reads.
TEST(AppSearch, TheSearchTimeIsAPageGlobal) {
  AppDriver d;
  Seen s = d.type("모르핀");  // the manual clock stands still: 0 ms
  EXPECT_EQ(d.app.lastSearchMs(), 0);
  ASSERT_EQ(s.effects("global").size(), 1u);
  EXPECT_EQ(s.effects("global").front(), R"({"kind":"global","name":"__tivraSearchMs","value":0})");
  EXPECT_TRUE(d.type("").effects("global").empty()) << "a blank search keeps the last figure";
}

}  // namespace
}  // namespace tivra::testing

namespace tivra::testing {
namespace {

TEST(AppHost, AnswersComeBackByRequestId) {
  protocol::EnvFlags flags;
  flags.desktop = true;
  MemoryEnv mem;
  App app(sampleData(), mem.env(), flags);
  Seen start(app.start());
  std::map<std::string, long> reqs;
  for (const std::string& h : start.effects("host")) {
    rapidjson::Document d;
    d.Parse(h.c_str());
    if (d["req"].IsInt64()) reqs[d["op"].GetString()] = d["req"].GetInt64();
  }
  ASSERT_EQ(reqs.size(), 3u);  // the channel, the hot key and the pin; the clipboard preference needs no answer
  auto answer = [&](long req, bool ok, const char* value) {
    app.handle(*protocol::readEvent("{\"type\":\"host\",\"req\":" + std::to_string(req) + ",\"ok\":" + (ok ? "true" : "false") +
                                    ",\"value\":" + value + "}"));
  };
  answer(reqs["appChannel"], true, "\"store\"");
  answer(reqs["getHotkey"], true, "\"alt+space\"");
  EXPECT_EQ(app.channel(), "store");
  EXPECT_EQ(app.hotkey(), "alt+space");
  answer(reqs["getHotkey"], true, "\"ctrl+space\"");  // answered once only
  EXPECT_EQ(app.hotkey(), "alt+space");

  struct Case {
    bool ok;
    const char* value;
    const char* toast;
  };
  const Case cases[] = {{true, "true", "단축키를 Ctrl+Shift+Space 로 바꿨습니다"},
                        {true, "false", "그 조합은 다른 프로그램이 쓰고 있습니다 — 전 단축키 그대로"},
                        {false, "null", "그 조합은 다른 프로그램이 쓰고 있습니다 — 전 단축키 그대로"}};
  for (const Case& c : cases) {
    Seen s(app.handle(*protocol::readEvent(R"({"type":"click","path":[{"tag":"button","data":{"hotkey":"ctrl+shift+space"}}]})")));
    rapidjson::Document d;
    d.Parse(s.effects("host").front().c_str());
    answer(d["req"].GetInt64(), c.ok, c.value);
    EXPECT_EQ(app.state().toast, c.toast);
  }
  EXPECT_EQ(app.hotkey(), "ctrl+shift+space");
}

TEST(AppPage, StateClicksAndCommittedFields) {
  AppDriver d;
  auto click = [&](const std::string& attr, const std::string& value) {
    return d.click("[{\"tag\":\"button\",\"data\":{" + json::quote(attr) + ":" + json::quote(value) + "}}]");
  };
  click("sex", "F");
  EXPECT_EQ(d.app.patient().sex, "F");
  click("sex", "F");  // pressing the chosen side again clears it
  EXPECT_FALSE(d.app.patient().sex);
  click("weight", "20");
  EXPECT_EQ(d.app.patient().weightKg, 20);
  click("days", "5");
  EXPECT_EQ(d.app.state().rxDays, 5);
  click("days", "5");
  EXPECT_FALSE(d.app.state().rxDays);
  Seen dark = click("themeSet", "dark");
  EXPECT_EQ(d.app.prefs().theme, "dark");
  EXPECT_NE(d.mem.storage.values["omsel.prefs.v1"].find("\"theme\":\"dark\""), std::string::npos);
  EXPECT_EQ(dark.doc["attrs"][0]["value"], "dark");
  click("themeSet", "purple");
  EXPECT_EQ(d.app.prefs().theme, "system");
  // A button inside a modal under a data-close backdrop goes on to its own action.
  d.click(R"([{"tag":"button","data":{"open":"drug:ibuprofen"}},{"tag":"div","cls":"modal","data":{}},)"
          R"({"tag":"div","data":{"close":""}}])");
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->id, "ibuprofen");
  // Committed fields.
  Seen clip = d.send(R"({"type":"change","checked":true,"path":[{"tag":"input","data":{"clipsearch":""}}]})");
  EXPECT_TRUE(d.app.prefs().clipSearch);
  EXPECT_EQ(d.app.state().toast, "단축키를 누를 때 클립보드 글자로 검색합니다 (그 순간 한 번만 읽음)");
  EXPECT_NE(clip.effects("host").front().find("setClipboardSearch"), std::string::npos);
  d.send(R"({"type":"change","checked":true,"path":[{"tag":"input","data":{"pregnant":""}}]})");
  EXPECT_TRUE(d.app.patient().pregnant);
}

}  // namespace
}  // namespace tivra::testing

namespace tivra::testing {
namespace {

TEST(AppSide, ColloquialWordsShowTheirGloss) {
  AppDriver d;
  std::string side = d.type("위경련").region("side").value_or("");
  EXPECT_NE(side.find("<p class=\"term-gloss\"><b>위경련</b> 명치 쪽 쥐어짜는 복통 — 위장염 · 소화불량에서 흔함</p>"),
            std::string::npos)
      << side;
}

}  // namespace
}  // namespace tivra::testing

namespace tivra::testing {
namespace {

// Text of n characters made of the sample's drug names: one word without spaces, or a line of words.
std::string longText(size_t n, bool words) {
  std::u16string out;
  const auto& drugs = sampleData()->drugs;
  for (size_t i = 0; out.size() < n; ++i) {
    if (words && !out.empty()) out += i % 4 ? u" " : u" 4세 ";
    for (char16_t c : toU16(drugs[i % drugs.size()].name_ko))
      if (words || (c >= 0xAC00 && c <= 0xD7A3)) out += c;
  }
  out.resize(n);
  return toU8(out);
}

TEST(AppTyping, LongWordsAndLinesAnswerAndTheNextKeystrokeSearches) {
  AppDriver d;
  for (const std::string& text : {longText(4000, false), longText(10000, true)}) {
    auto t0 = std::chrono::steady_clock::now();
    d.type(text);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(s, 2.0 * test::kSlowdown);  // every part of a 4,000-character word took a minute and gigabytes
    d.type("케타민");  // the list as shown after the next keystroke
    EXPECT_TRUE(has(d.side, kRow));
    EXPECT_EQ(d.app.state().hits.front().id, "inj_ketamine");
  }
}

TEST(AppTyping, InvalidBytesNeverReachTheFrame) {
  AppDriver d;
  for (const char* text : {"\xFF\xFE케타민", "케타\xED\xA0\x80민", "\xE3\x81", "<b>\x80</b>"}) {
    std::string frame = protocol::write(d.app.handle(*protocol::readEvent(
        "{\"type\":\"input\",\"value\":" + json::quote(text) + ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}")));
    EXPECT_EQ(validUtf8Prefix(frame), frame.size()) << text;
  }
  // The raw bytes themselves, as the probe or a host could hand them over, are written out repaired.
  std::string frame = protocol::write(d.app.handle(*protocol::readEvent(
      "{\"type\":\"input\",\"value\":\"\xFF케타민\",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}")));
  EXPECT_EQ(validUtf8Prefix(frame), frame.size());
}

}  // namespace
}  // namespace tivra::testing
