// The account page, sign-in returns, reports and usage in the controller: a crafted sign-in link is
// adopted only after the member says yes (one started in this browser goes on at once), the report
// queue survives refusals without blocking later reports, and the ping and the counts keep their days
// and hours.
#include <gtest/gtest.h>

#include "../account/scripted_net.h"
#include "account/oauth.h"
#include "account/stored_session.h"
#include "app_fixture.h"
#include "lib/feedback/feedback.h"
#include "lib/usage/usage.h"

using namespace tivra;
using tivra::testing::AppDriver;
using tivra::testing::base64Url;
using tivra::testing::parseDoc;
using tivra::testing::Seen;
using tivra::testing::token;

namespace {

const std::string kUrl = "http://127.0.0.1:5400";
const ServerConfig kServer{kUrl, token(R"({"role":"anon"})")};
constexpr double kNow = 1'765'929'600'000;  // 2025-12-17T00:00:00Z

struct Rig {
  AppDriver d{{}, kServer};
  Rig() { d.mem.clock.now = kNow; }
  static std::vector<rapidjson::Document> fetches(const Seen& s) { return s.fetches(); }
  Seen answer(const rapidjson::Document& f, int status, const std::string& body = "") { return d.reply(f, status, body); }
  // The address's fragment changed (a sign-in return arrives so, or with the start).
  Seen address(const std::string& search, const std::string& hash) {
    return d.send(R"({"type":"hash","search":)" + json::quote(search) + R"(,"hash":)" + json::quote(hash) + "}");
  }
  Seen host(const std::string& name) { return d.send(R"({"type":"address","host":)" + json::quote(name) + "}"); }
  // The address the page was left with: its query string and fragment.
  static std::string left(const Seen& s) {
    auto a = s.effects("address");
    if (a.size() != 1u) return "(" + std::to_string(a.size()) + " address effects)";
    auto d = parseDoc(a[0]);
    return std::string(d["search"].GetString()) + d["hash"].GetString();
  }
  Seen fire(const std::string& name) { return d.send(R"({"type":"timer","name":)" + json::quote(name) + "}"); }
  Seen click(const std::string& attr, const std::string& value = "") {
    return d.click(R"([{"tag":"button","data":{")" + attr + R"(":)" + json::quote(value) + "}}]");
  }
  // A confirmation link's fragment with tokens of account `sub` that pass the local checks.
  std::string link(const std::string& sub, const std::string& email) {
    std::string at = base64Url(R"({"alg":"EdDSA"})") + "." +
                     base64Url(R"({"iss":")" + kUrl + R"(/auth/v1","aud":"authenticated","exp":)" + std::to_string(long(kNow / 1000) + 3600) +
                               R"(,"sub":")" + sub + R"(","email":")" + email + R"("})") + ".c2ln";
    return "#access_token=" + at + "&refresh_token=rt9&expires_in=3600&type=signup";
  }
};

}  // namespace

TEST(SignInReturn, ALinkThisBrowserDidNotStartAsksFirst) {
  Rig r;
  Seen s = r.address("", r.link("u7", "other@b.kr"));
  EXPECT_EQ(Rig::left(s), "");  // tokens never stay in the address
  EXPECT_FALSE(r.d.mem.storage.get(account::kSessionKey));                   // nothing adopted
  auto overlay = s.region("overlay");
  ASSERT_TRUE(overlay);
  EXPECT_NE(overlay->find("이 링크로 로그인할까요?"), std::string::npos);
  EXPECT_NE(overlay->find("<b>other@b.kr</b>"), std::string::npos);
  r.click("ac", "link-no");
  EXPECT_FALSE(r.d.mem.storage.get(account::kSessionKey));
  // Saying yes adopts it.
  Rig yes;
  yes.address("", yes.link("u7", "other@b.kr"));
  yes.click("ac", "link-yes");
  EXPECT_TRUE(yes.d.mem.storage.get(account::kSessionKey));
  EXPECT_EQ(yes.d.app.aiDoor().gate, "ok");
}

TEST(SignInReturn, ALinkThisBrowserStartedGoesOn) {
  Rig r;
  account::markAuthPending(r.d.mem.storage, kNow - 60'000);
  Seen s = r.address("?q=1", r.link("u7", "me@b.kr"));
  EXPECT_TRUE(r.d.mem.storage.get(account::kSessionKey));
  EXPECT_FALSE(r.d.mem.storage.get(account::kAuthPendingKey));
  EXPECT_EQ(Rig::left(s), "?q=1");
  // Another member's link while one is signed in keeps the sign-in and says so.
  account::markAuthPending(r.d.mem.storage, kNow);
  r.address("", r.link("u8", "x@b.kr"));
  EXPECT_EQ(r.d.app.acct().s.notice, account::kLinkOtherAccount);
  EXPECT_EQ(r.d.app.accountSupa()->session()->user.id, "u7");
}

TEST(Reports, RefusedReportIsDroppedAndTheRestSent) {
  Rig r;
  enqueue(r.d.mem.storage, makeFeedback("drug:a", "", "number", "", "1", kNow));
  enqueue(r.d.mem.storage, makeFeedback("drug:b", "", "number", "", "1", kNow));
  r.d.click(R"([{"tag":"button","data":{"open":"drug:acetaminophen"}}])");
  r.click("fb", "drug:acetaminophen");
  r.click("fbChoice", "missing");
  Seen sent = r.click("fbSend");
  auto all = Rig::fetches(sent);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(std::string(all[0]["url"].GetString()), kUrl + "/rest/v1/feedback");
  EXPECT_EQ(parseDoc(all[0]["body"].GetString()).Size(), 3u);
  EXPECT_EQ(std::string(all[0]["headers"]["Prefer"].GetString()), "return=minimal");
  auto one = Rig::fetches(r.answer(all[0], 400, R"({"message":"bad row"})"));
  ASSERT_EQ(one.size(), 1u);  // each report alone
  auto two = Rig::fetches(r.answer(one[0], 400));
  ASSERT_EQ(two.size(), 1u);
  auto three = Rig::fetches(r.answer(two[0], 201));
  ASSERT_EQ(three.size(), 1u);
  Seen done = r.answer(three[0], 503);
  auto q = readQueue(r.d.mem.storage);
  ASSERT_EQ(q.size(), 1u);  // the temporary failure waits; the refused one is out
  EXPECT_EQ(q[0].screen, "drug:acetaminophen");
  EXPECT_NE(done.region("toast")->find("지금은 못 보내 이 기기에 1건"), std::string::npos);
  EXPECT_TRUE(r.d.mem.storage.get("tivra.feedback.dropped.v1"));
}

TEST(Reports, WithoutServerTheReportWaitsAndTheToastNamesTheQueue) {
  AppDriver d;
  d.type("철수 18kg 임신 타이레놀 zzqx");
  Seen open = d.click(R"([{"tag":"button","data":{"fbAsk":"wrong"}}])");
  Seen s = d.click(R"([{"tag":"button","data":{"fbAskSend":""}}])");
  auto q = readQueue(d.mem.storage);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].query, "철수 타이레놀 zzqx");
  EXPECT_EQ(q[0].screen, "search-wrong");
  EXPECT_NE(s.region("toast")->find("서버 연결 전이라 이 기기에 1건 (설정 → 오류 신고에서 복사)"), std::string::npos);
}

TEST(Usage, PingOncePerKoreanDay) {
  Rig r;
  r.d.mem.clock.now = kNow + 14 * 3'600'000;  // 23:00 in Seoul
  r.host("tivra.kr");
  auto ping = Rig::fetches(r.fire("usage.ping"));
  ASSERT_EQ(ping.size(), 1u);
  auto body = parseDoc(ping[0]["body"].GetString());
  EXPECT_EQ(std::string(body["p_kind"].GetString()), "web");
  EXPECT_EQ(std::string(ping[0]["headers"]["Authorization"].GetString()), "Bearer " + kServer.anonKey);
  r.answer(ping[0], 204);
  r.d.app.pingOnceToday();
  EXPECT_TRUE(Rig::fetches(r.d.send(R"({"type":"scroll"})")).empty());  // the same Korean day
  r.d.mem.clock.now = kNow + 15 * 3'600'000;                                // just after 15:00 UTC
  r.d.app.pingOnceToday();
  EXPECT_EQ(Rig::fetches(r.d.send(R"({"type":"scroll"})")).size(), 1u);
  // A loopback page schedules nothing.
  Rig local;
  Seen s = local.host("localhost");
  EXPECT_TRUE(s.effects("setTimer").empty() ||
              std::none_of(s.effects("setTimer").begin(), s.effects("setTimer").end(),
                           [](const std::string& t) { return t.find("usage.") != std::string::npos; }));
}

TEST(Usage, SixtyCountsAFailureAtTheFifthLeavesFiftySix) {
  Rig r;
  EventCounts e;
  for (int i = 0; i < 60; ++i) e.counts.push_back({"sheet_open|s" + std::to_string(i), 1});
  writeEvents(r.d.mem.storage, e);
  r.d.app.flushEvents();
  Seen s = r.d.send(R"({"type":"scroll"})");
  for (int i = 0; i < 4; ++i) {
    auto f = Rig::fetches(s);
    ASSERT_EQ(f.size(), 1u);
    s = r.answer(f[0], 204);
  }
  auto fifth = Rig::fetches(s);
  ASSERT_EQ(fifth.size(), 1u);
  EXPECT_TRUE(Rig::fetches(r.answer(fifth[0], 500)).empty());
  EXPECT_EQ(readEvents(r.d.mem.storage).counts.size(), 56u);
  // Within the hour nothing goes; after it the next 50.
  r.d.app.flushEvents();
  EXPECT_TRUE(Rig::fetches(r.d.send(R"({"type":"scroll"})")).empty());
  r.d.mem.clock.now += 3'600'000;
  size_t sent = 0;
  r.d.app.flushEvents();
  s = r.d.send(R"({"type":"scroll"})");
  while (true) {
    auto f = Rig::fetches(s);
    if (f.empty()) break;
    ++sent;
    s = r.answer(f[0], 204);
  }
  EXPECT_EQ(sent, 50u);
  EXPECT_EQ(readEvents(r.d.mem.storage).counts.size(), 6u);
}

// The account page is a page of the settings dialog: its back row, its form kept across redraws, Esc
// back to the first page, whose rows count the waiting reports; the data page holds the report section.
TEST(AccountPage, APageOfTheSettingsDialog) {
  Rig r;
  enqueue(r.d.mem.storage, makeFeedback("drug:a", "", "number", "", "1", kNow));
  r.click("settings");
  Seen acct = r.click("settingsPage", "acct");
  auto overlay = acct.region("overlay");
  ASSERT_TRUE(overlay);
  EXPECT_NE(overlay->find("aria-label=\"설정\""), std::string::npos);
  EXPECT_NE(overlay->find("‹ 설정"), std::string::npos);
  EXPECT_NE(overlay->find("data-account-root"), std::string::npos);
  EXPECT_NE(overlay->find("type=\"password\""), std::string::npos);
  EXPECT_EQ(overlay->find("오류 신고"), std::string::npos);  // the reports live on the data page
  // A redraw with the same form on screen leaves the typed fields alone.
  r.d.send(R"({"type":"input","value":"me@b.kr","path":[{"tag":"input","data":{"acField":"email"}}]})");
  Seen again = r.click("settingsPage", "acct");
  EXPECT_FALSE(again.region("overlay"));
  EXPECT_TRUE(again.region("ac-err"));
  Seen back = r.d.key("Escape", "", false, false);
  ASSERT_TRUE(back.region("overlay"));
  EXPECT_NE(back.region("overlay")->find("못 보낸 신고 1"), std::string::npos);
  EXPECT_EQ(back.region("overlay")->find("data-account-root"), std::string::npos);
  Seen data = r.click("settingsPage", "data");
  EXPECT_NE(data.region("overlay")->find("오류 신고 1"), std::string::npos);
  // The usage box is the usage ping's own switch, kept on the device.
  r.click("settingsPage", "info");
  r.d.send(R"({"type":"change","checked":false,"path":[{"tag":"input","data":{"usage":""}}]})");
  EXPECT_FALSE(usageEnabled(r.d.mem.storage));
}

// The operator row appears once the member record says operator; the page loads the member list,
// drops it when left, and a member without rights never sees the row.
TEST(AccountPage, TheOperatorPageLoadsItsListAndForgetsIt) {
  for (bool admin : {true, false}) {
    Rig r;
    r.address("", r.link("u7", "op@er.kr"));
    r.click("ac", "link-yes");
    r.click("close");
    Seen home = r.click("settings");
    auto me = Rig::fetches(home);
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(std::string(me[0]["url"].GetString()), kUrl + "/rest/v1/rpc/me");
    Seen checked = r.answer(me[0], 200, std::string(R"({"id":"u7","status":"verified","is_admin":)") + (admin ? "true" : "false") + "}");
    if (!admin) {
      EXPECT_FALSE(checked.region("overlay"));
      continue;
    }
    ASSERT_TRUE(checked.region("overlay"));
    EXPECT_NE(checked.region("overlay")->find("data-settings-page=\"ops\""), std::string::npos);
    Seen loading = r.click("settingsPage", "ops");
    EXPECT_NE(loading.region("overlay")->find("불러오는 중…"), std::string::npos);
    auto list = Rig::fetches(loading);
    ASSERT_EQ(list.size(), 1u);
    Seen shown = r.answer(list[0], 200,
                          R"({"total":1234,"new7":3,"confirmed":1000,"month_cost":"12.5","members":[)"
                          R"({"joined":"2026-12-01","email":"<b>x@y.kr</b>","confirmed":true,"last_login":"12-17 09:30","asks":4},)"
                          R"({"joined":"2026-11-30","email":"","confirmed":false,"last_login":null,"asks":0}]})");
    const std::string page = *shown.region("overlay");
    for (const char* want : {"1,234", "총 가입자", "&lt;b&gt;x@y.kr&lt;/b&gt;", "2026-12-01 가입 · 인증 · 로그인 12-17 09:30 · 질문 4",
                             "(이메일 없음)", "미인증 · 로그인 없음 · 질문 0", "최근 2명만 보입니다", "$12.5", "설정을 닫으면 지워집니다"})
      EXPECT_NE(page.find(want), std::string::npos) << want;
    Seen back = r.d.key("Escape", "", false, false);
    EXPECT_EQ(back.region("overlay")->find("총 가입자"), std::string::npos);
  }
}
