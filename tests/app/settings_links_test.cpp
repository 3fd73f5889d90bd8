// Settings through the host bridge, the first-run confirmation, deep links and share links.
#include "app_fixture.h"
#include "lib/hcp/hcp.h"
#include "lib/links/links.h"

namespace tivra::testing {
namespace {

// Gives the request number of the first host effect with this operation, or -1 if the frame sent
// none. Tests use the -1 too, to show that nothing was asked.
long reqOf(const Seen& s, const std::string& op) {
  for (const std::string& h : s.effects("host")) {
    rapidjson::Document d;
    d.Parse(h.c_str());
    if (op == d["op"].GetString() && d["req"].IsInt64()) return d["req"].GetInt64();
  }
  return -1;
}
// Plays the host's reply. The value is pasted in as raw JSON, so a string would need its own
// quotes. ok says whether the call went through and value what it returned: a refusal can be ok
// true with value false.
Seen answer(AppDriver& d, long req, bool ok, const std::string& value) {
  return d.send("{\"type\":\"host\",\"req\":" + std::to_string(req) + ",\"ok\":" + (ok ? "true" : "false") + ",\"value\":" + value + "}");
}
protocol::EnvFlags desktop() {
  protocol::EnvFlags f;
  f.desktop = true;
  return f;
}
// A frame that carries no overlay region and one that empties it both give "", so a test that must
// tell them apart has to look at region() itself.
std::string overlay(const Seen& s) { return s.region("overlay").value_or(""); }

// The new key counts just when the host accepts it. Here the host answers properly (ok true) but
// with false, so the choice is dropped and a toast explains it.
TEST(SettingsHost, ARefusedHotKeyKeepsTheOldOneMarked) {
  AppDriver d(desktop());
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  Seen page = d.click(R"([{"tag":"button","data":{"settingsPage":"text"}}])");
  // Nothing has been chosen yet, so the mark on ctrl+space shows the default; that is why hotkey()
  // is still empty at the end.
  const std::string oldOn = "class=\"on\" aria-pressed=\"true\" data-hotkey=\"ctrl+space\"";
  EXPECT_NE(overlay(page).find(oldOn), std::string::npos);
  Seen s = d.click(R"([{"tag":"button","data":{"hotkey":"alt+space"}}])");
  Seen after = answer(d, reqOf(s, "setHotkey"), true, "false");
  EXPECT_EQ(d.app.state().toast, "그 조합은 다른 프로그램이 쓰고 있습니다 — 전 단축키 그대로");
  EXPECT_FALSE(d.app.hotkey());
  // The answer's frame may leave the overlay out; if it does carry one, the old key must still be
  // marked.
  if (auto o = after.region("overlay")) EXPECT_NE(o->find(oldOn), std::string::npos);
}

TEST(SettingsHost, StartAtLogonIsReadOnceAndRevertsOnFailure) {
  AppDriver d(desktop());
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  Seen page = d.click(R"([{"tag":"button","data":{"settingsPage":"text"}}])");
  // Opening the page is what sends the question; no click on the checkbox is needed.
  long get = reqOf(page, "getAutostart");
  ASSERT_GT(get, 0);
  Seen got = answer(d, get, true, "true");
  EXPECT_NE(overlay(got).find("data-autostart checked"), std::string::npos);
  Seen off = d.send(R"({"type":"change","checked":false,"path":[{"tag":"input","data":{"autostart":""}}]})");
  // This time ok is false: the call itself failed. The state goes back to the last one known from
  // the host, so the box is drawn checked again although the page had sent it unchecked.
  Seen failed = answer(d, reqOf(off, "setAutostart"), false, "null");
  EXPECT_EQ(d.app.state().toast, "자동 실행을 바꾸지 못했습니다");
  EXPECT_EQ(d.app.autostartOn(), true);
  EXPECT_NE(overlay(failed).find("data-autostart checked"), std::string::npos);
  Seen off2 = d.send(R"({"type":"change","checked":false,"path":[{"tag":"input","data":{"autostart":""}}]})");
  // The value true means that the change was made, not that autostart is on: the request was to
  // switch it off, and autostartOn() is false afterwards.
  answer(d, reqOf(off2, "setAutostart"), true, "true");
  EXPECT_EQ(d.app.state().toast, "자동 실행을 껐습니다");
  EXPECT_EQ(d.app.autostartOn(), false);
  // Leaving and coming back does not ask again.
  d.click(R"([{"tag":"button","data":{"settingsPage":""}}])");
  // The state learned from the first answer is kept for the session, so the second visit sends no
  // getAutostart.
  EXPECT_EQ(reqOf(d.click(R"([{"tag":"button","data":{"settingsPage":"text"}}])"), "getAutostart"), -1);
}

// Every case runs in a fresh app, so no earlier answer colours the page. A failed call and an
// answered "error" state must end in the same message.
TEST(SettingsHost, UpdateCheckStates) {
  struct Case {
    bool ok;
    // want is a part of the page's text; "최신입니다 (v" stops before the version so that the test does
    // not depend on the current one.
    std::string value, want;
  } cases[] = {
      {true, R"({"state":"latest"})", "최신입니다 (v"},
      {true, R"({"state":"update","info":{"version":"9.1.0"}})", "새 버전 v9.1.0 — "},
      {true, R"({"state":"error","error":"timeout"})", "확인 실패: 인터넷 · 서버 문제"},
      {true, R"({"state":"store"})", "Microsoft Store 에서 업데이트됩니다"},
      {false, "null", "확인 실패: 인터넷 · 서버 문제"},
  };
  for (const Case& c : cases) {
    AppDriver d(desktop());
    d.click(R"([{"tag":"button","data":{"settings":""}}])");
    d.click(R"([{"tag":"button","data":{"settingsPage":"info"}}])");
    Seen checking = d.click(R"([{"tag":"button","data":{"checkUpdate":""}}])");
    // The waiting text belongs to the click's own frame, before the host has answered.
    EXPECT_NE(overlay(checking).find("확인하는 중…"), std::string::npos);
    Seen done = answer(d, reqOf(checking, "checkUpdateDetailed"), c.ok, c.value);
    EXPECT_NE(overlay(done).find(c.want), std::string::npos) << c.value;
  }
  AppDriver d(desktop());
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  d.click(R"([{"tag":"button","data":{"settingsPage":"info"}}])");
  Seen checking = d.click(R"([{"tag":"button","data":{"checkUpdate":""}}])");
  // Installing needs a found update first, so the check is answered with one before the install
  // button is clicked.
  answer(d, reqOf(checking, "checkUpdateDetailed"), true, R"({"state":"update","info":{"version":"9.1.0"}})");
  Seen installing = d.click(R"([{"tag":"button","data":{"installUpdate":""}}])");
  EXPECT_NE(overlay(installing).find("내려받아 설치하는 중"), std::string::npos);
  // As with the hot key, ok true with value false is a failure, and the page must leave its
  // "installing" text for one that says to try again.
  Seen failed = answer(d, reqOf(installing, "installUpdate"), true, "false");
  EXPECT_NE(overlay(failed).find("설치 실패 — 인터넷 · 서버 문제. 잠시 뒤 다시 시도하세요"), std::string::npos);
}

TEST(SettingsPages, TheDataPageNamesTheOldBrandNamesOnceLoaded) {
  AppDriver d;
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  // The page stays open while the dictionary arrives, so the frame of setDict has to redraw it;
  // with no dictionary there is no price-master line at all.
  std::string before = overlay(d.click(R"([{"tag":"button","data":{"settingsPage":"data"}}])"));
  EXPECT_EQ(before.find("심평원"), std::string::npos);
  std::string dict = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/dict.json");
  std::string extra = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/brands_extra.json");
  std::string after = overlay(Seen(d.app.setDict(dict, extra)));
  // The price master's date, and the count of old names the file holds.
  EXPECT_NE(after.find(" · 심평원 약가마스터 2026-11-01 (옛 상품명 5개 · 공공누리 1유형). 수출용"), std::string::npos) << after;
  // Without its price-master date the file's build date stands in; a file without old names counts 0.
  AppDriver e;
  // A second app, as the first already holds the price-master date and the old names.
  e.click(R"([{"tag":"button","data":{"settings":""}}])");
  e.click(R"([{"tag":"button","data":{"settingsPage":"data"}}])");
  std::string bare = overlay(Seen(e.app.setDict(dict, std::string(R"({"_built":"2026-10-02","entries":[],"old_names":[]})"))));
  EXPECT_NE(bare.find("심평원 약가마스터 2026-10-02 (옛 상품명 0개"), std::string::npos) << bare;
}

// The empty page name is the first page. Esc undoes one level at a time: from "data" to the first
// page with settings still open, then out of settings.
TEST(SettingsPages, EscGoesBackToTheFirstPageThenCloses) {
  AppDriver d;
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  d.click(R"([{"tag":"button","data":{"settingsPage":"data"}}])");
  d.key("Escape");
  EXPECT_TRUE(d.app.state().settings);
  EXPECT_EQ(d.app.settingsPage(), "");
  Seen closed = d.key("Escape");
  EXPECT_FALSE(d.app.state().settings);
  EXPECT_EQ(overlay(closed), "");
}

TEST(SettingsPages, TextSizeAndThemePersist) {
  AppDriver d;
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  Seen s = d.click(R"([{"tag":"button","data":{"textSet":"l"}}])");
  // The choice is stored at the click itself, as JSON with the size under "ref"; the next start
  // reads it back from there.
  EXPECT_EQ(d.mem.storage.get("omsel.text.v1"), std::optional<std::string>(R"({"ref":"l"})"));
  ASSERT_EQ(s.effects("style").size(), 1u);
  EXPECT_NE(s.effects("style")[0].find("\"value\":\"1.08\""), std::string::npos);
  d.click(R"([{"tag":"button","data":{"themeSet":"dark"}}])");
  MemoryEnv& mem = d.mem;
  // A second app over the same storage stands for a restart: whatever it knows of the size and
  // theme must come from what the first one stored.
  App again(sampleData(), mem.env());
  Seen start(again.start());
  EXPECT_EQ(again.textPref(), "l");
  EXPECT_EQ(again.prefs().theme, "dark");
}

// The start sets the root's text size only when it differs from the style sheet's (1); a size set
// back to the middle one is set, as the root then holds another.
TEST(SettingsPages, StartSetsOnlyAnOwnTextSize) {
  // An unreadable stored value counts as none. Together with "m", whose zoom is 1, it writes no
  // style, while "s" and "l" write 0.92 and 1.08.
  const std::pair<std::optional<std::string>, std::vector<std::string>> cases[] = {
      {std::nullopt, {}},
      {R"({"ref":"m"})", {}},
      {R"({"ref":"s"})", {"0.92"}},
      {R"({"ref":"l"})", {"1.08"}},
      {"not json", {}},
  };
  auto zooms = [](const Seen& s) { return s.styleValues("--ref-zoom"); };
  for (const auto& [stored, want] : cases) {
    MemoryEnv mem;
    if (stored) mem.storage.set("omsel.text.v1", *stored);
    App app(sampleData(), mem.env());
    EXPECT_EQ(zooms(Seen(app.start())), want) << stored.value_or("(none)");
  }
  // The other half of the rule, in a running app: a click writes the size even when it is 1, or
  // the 1.08 of the click before would stay.
  AppDriver d;
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  EXPECT_EQ(zooms(d.click(R"([{"tag":"button","data":{"textSet":"l"}}])")), std::vector<std::string>{"1.08"});
  EXPECT_EQ(zooms(d.click(R"([{"tag":"button","data":{"textSet":"m"}}])")), std::vector<std::string>{"1"});
}

TEST(FirstRun, AsksOnceAndRemembers) {
  MemoryEnv mem;
  // The fixed clock gives the date that is stored with the role and compared below.
  mem.clock.now = 1798761600000.0;  // 2027-01-01
  App app(sampleData(), mem.env());
  // The page has to say that it is not driven by automation, or the question would not come up.
  protocol::Event start = *protocol::readEvent(R"({"type":"start","page":{"webdriver":false}})");
  Seen s(app.start(start));
  ASSERT_TRUE(app.hcpOpen());
  ASSERT_EQ(s.effects("layer").size(), 1u);
  EXPECT_NE(s.effects("layer")[0].find("data-hcp-start disabled"), std::string::npos);
  // The app is built directly over mem, without AppDriver, so clicks are written out as events;
  // data is raw JSON.
  auto click = [&](const char* data) {
    return Seen(app.handle(*protocol::readEvent(std::string("{\"type\":\"click\",\"path\":[{\"tag\":\"button\",\"data\":") + data + "}]}")));
  };
  Seen role = click(R"({"hcpRole":"간호사"})");
  EXPECT_NE(role.effects("layer")[0].find("data-hcp-start disabled"), std::string::npos);
  // The button is disabled in the page, but the app must also refuse the click by itself: with a
  // role chosen and no confirmation, the layer stays open.
  click(R"({"hcpStart":""})");  // not yet
  EXPECT_TRUE(app.hcpOpen());
  Seen ok = click(R"({"hcpOk":""})");
  EXPECT_EQ(ok.effects("layer")[0].find("data-hcp-start disabled"), std::string::npos);
  Seen go = click(R"({"hcpStart":""})");
  EXPECT_FALSE(app.hcpOpen());
  // A null html takes the layer off the page; hcpOpen() alone would not show that the page was
  // told.
  EXPECT_NE(go.effects("layer")[0].find("\"html\":null"), std::string::npos);
  EXPECT_EQ(mem.storage.get(HCP_KEY), std::optional<std::string>(R"({"role":"간호사","at":"2027-01-01"})"));
  // The stored role is in the list, so a new app over the same storage does not ask.
  App again(sampleData(), mem.env());
  again.start(start);
  EXPECT_FALSE(again.hcpOpen());
  // A stored role outside the list asks again; a browser driven by automation is not asked unless "hcp=1".
  mem.storage.set(HCP_KEY, R"({"role":"학생","at":"2027-01-01"})");
  App third(sampleData(), mem.env());
  third.start(start);
  EXPECT_TRUE(third.hcpOpen());
  MemoryEnv fresh;
  App driven(sampleData(), fresh.env());
  driven.start(*protocol::readEvent(R"({"type":"start","page":{"webdriver":true,"search":""}})"));
  EXPECT_FALSE(driven.hcpOpen());
  App asked(sampleData(), fresh.env());
  asked.start(*protocol::readEvent(R"({"type":"start","page":{"webdriver":true,"search":"?hcp=1"}})"));
  EXPECT_TRUE(asked.hcpOpen());
}

TEST(DeepLinks, ShockCardWithCreatinineAndTheFragmentCleared) {
  MemoryEnv mem;
  App app(sampleData(), mem.env());
  // The link carries three things: the percent-encoded search text, the screen to open, and a
  // creatinine of 1.8, which goes into the renal input and opens it.
  Seen s(app.start(*protocol::readEvent(
      R"({"type":"start","page":{"webdriver":true,"hash":"#q=%EC%87%BC%ED%81%AC&open=card:c_septic_shock&cr=1.8","search":""}})")));
  ASSERT_TRUE(app.state().view);
  EXPECT_EQ(app.state().view->kind, "card");
  EXPECT_EQ(app.state().view->id, "c_septic_shock");
  EXPECT_EQ(app.state().renal.scr, std::optional<double>(1.8));
  EXPECT_TRUE(app.state().renal.open);
  EXPECT_EQ(app.boxText(), "쇼크");
  ASSERT_EQ(s.effects("address").size(), 1u);
  // Search and fragment are both written back empty, so the link's values no longer stand in the
  // address once they are taken over.
  EXPECT_EQ(s.effects("address")[0], R"({"kind":"address","search":"","hash":""})");
  // The query-string form drops only its "q".
  MemoryEnv mem2;
  App form(sampleData(), mem2.env());
  // Here the text comes from the query string, which may hold parameters of others: "x=1" has to
  // survive when "q" is removed.
  Seen f(form.start(*protocol::readEvent(R"({"type":"start","page":{"webdriver":true,"hash":"","search":"?x=1&q=%EB%AA%A8%EB%A5%B4%ED%95%80"}})")));
  EXPECT_EQ(form.boxText(), "모르핀");
  EXPECT_EQ(f.effects("address")[0], R"({"kind":"address","search":"?x=1","hash":""})");
  // An undecodable text is ignored and the address stays.
  MemoryEnv mem3;
  App bad(sampleData(), mem3.env());
  // E0 opens a three-byte UTF-8 character and just two bytes are given, so the text cannot be
  // decoded.
  Seen b(bad.start(*protocol::readEvent(R"({"type":"start","page":{"webdriver":true,"hash":"#q=%E0%A4"}})")));
  EXPECT_TRUE(b.effects("address").empty());
  EXPECT_EQ(bad.boxText(), "");
}

// A changed fragment in a running app is read like the one at the start: days=5 becomes the
// prescription's days and egfr=40 the renal input.
TEST(DeepLinks, AHashChangeOpensItsScreenAndDaysBecomeTheDays) {
  AppDriver d;
  d.send(R"({"type":"hash","hash":"#q=%EC%95%84%EB%82%98%ED%95%84%EB%9D%BD%EC%8B%9C%EC%8A%A4&open=card:c_anaphylaxis&days=5&egfr=40","search":""})");
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->id, "c_anaphylaxis");
  EXPECT_EQ(d.app.state().rxDays, std::optional<double>(5));
  EXPECT_EQ(d.app.state().renal.egfr, std::optional<double>(40));
}

// Gives "" when the click copied nothing, so a missing link fails the checks that follow.
std::string copiedLink(AppDriver& d) {
  Seen s = d.click(R"([{"tag":"button","data":{"copyLink":""}}])");
  return s.copyText().value_or("");
}

// Goes the whole way round: a typed patient and an open card become a link, the link is read back,
// and a second app opens it with the same card and weight.
TEST(ShareLinks, PatientPrefixAndOpenParameter) {
  AppDriver d;
  d.type("3세 14kg 아나필락시스");
  d.click(R"([{"tag":"button","data":{"open":"card:c_anaphylaxis"}}])");
  ASSERT_TRUE(d.app.state().view);
  ASSERT_EQ(d.app.state().view->id, "c_anaphylaxis");
  // The button says that the typed age and weight go with the link, as they do.
  EXPECT_NE(d.detail.find("data-copy-link=\"\" title=\"" + std::string(SHARE_TITLE_CARD) + "\""), std::string::npos);
  EXPECT_EQ(d.detail.find("환자 정보는 넣지 않음"), std::string::npos);
  std::string link = copiedLink(d);
  EXPECT_EQ(link.rfind("https://tivra.omsel.kr/app/#q=", 0), 0u) << link;
  EXPECT_NE(link.find("&open=card:c_anaphylaxis"), std::string::npos);
  // Reads the link with the app's own reader, from the # on, so the check covers decoding and not
  // just the look of the link.
  auto back = readDeepLink(link.substr(link.find('#')), "");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->query.rfind("3세 14kg ", 0), 0u) << back->query;
  EXPECT_EQ(d.app.state().toast, "");  // the toast waits for the copy's answer
  // The receiving page opens the same card.
  AppDriver r;
  r.send("{\"type\":\"hash\",\"hash\":" + json::quote(link.substr(link.find('#'))) + ",\"search\":\"\"}");
  ASSERT_TRUE(r.app.state().view);
  EXPECT_EQ(r.app.state().view->id, "c_anaphylaxis");
  // The weight reaches the other app purely through the query text "3세 14kg", which it parses as
  // if typed.
  EXPECT_EQ(r.app.patient().weightKg, 14);
  // An 18-month-old; a weight estimated from the age stays out.
  AppDriver m;
  m.type("18개월 아나필락시스");
  m.click(R"([{"tag":"button","data":{"open":"card:c_anaphylaxis"}}])");
  ASSERT_TRUE(m.app.state().view);
  std::string l2 = copiedLink(m);
  auto b2 = readDeepLink(l2.substr(l2.find('#')), "");
  // The age stays in months as typed, "18개월", since rounding it to years would change the patient.
  EXPECT_EQ(b2->query.rfind("18개월 ", 0), 0u) << b2->query;
  // A weight in the link would reach the receiver as a typed one, with nothing to show that it was
  // an estimate.
  EXPECT_EQ(b2->query.find("kg"), std::string::npos);
}

}  // namespace
}  // namespace tivra::testing
