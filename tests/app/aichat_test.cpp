// The AI dialog in the controller: ways in, one question at a time, answers with quote cards that lead
// back to their line, the follow-up, refusals at the door, the allowance read and redraws that leave
// the typed input alone.
#include <gtest/gtest.h>

#include "../account/scripted_net.h"
#include "account/stored_session.h"
#include "app_fixture.h"
#include "lib/text/utf16.h"

using namespace tivra;
using tivra::testing::AppDriver;
using tivra::testing::parseDoc;
using tivra::testing::Seen;
using tivra::testing::token;

namespace {

// Drives the AI dialog end to end without a network: a scripted page event goes in, and the frame
// that comes back is checked for regions, effects and requests. Requests appear as "fetch"
// effects, and a test plays the server by handing one of them to `answer`, which replies under the
// same request id. A typical run opens a drug screen and the dialog, answers the allowance read,
// types, sends and answers the ask. Controller state such as drafts, turns and the remaining count
// is checked beside the drawn HTML. Time comes from a manual clock, so it moves only when a test
// moves it.
const ServerConfig kServer{"http://127.0.0.1:5400", token(R"({"role":"anon"})")};

struct Rig {
  AppDriver d{{}, kServer};
  explicit Rig(bool signedIn = true) {
    d.mem.clock.now = 1'700'000'000'000;
    // The session is stored after the `AppDriver` constructor has already run `app.start()`, so
    // only later reads of the storage can see it. Its time lies 36,000,000 ms (ten hours) ahead,
    // far beyond the 300,001 ms that the longest test advances the clock.
    if (signedIn)
      d.mem.storage.set(account::kSessionKey,
                        account::storedSessionJson({"at1", "r1", d.mem.clock.now + 36'000'000, {"u1", "a@b.kr"}}));
  }
  static std::vector<rapidjson::Document> fetches(const Seen& s) { return s.fetches(); }
  Seen answer(const rapidjson::Document& f, int status, const std::string& body, const std::string& focus = "null") {
    return d.reply(f, status, body, focus);
  }
  // Builds the input event the page would send from a tab's own box: a single-line input for
  // "card", a textarea otherwise. The same node serves as path and focus, so the controller sees
  // the member typing in that box.
  Seen typeIn(const std::string& tab, const std::string& text) {
    std::string tag = tab == "card" ? "input" : "textarea";
    std::string node = R"({"tag":")" + tag + R"(","id":"aic-in-)" + tab + R"(","data":{"aiIn":""}})";
    return d.send(R"({"type":"input","value":)" + json::quote(text) + R"(,"composing":false,"path":[)" + node +
                  R"(],"focus":)" + node + "}");
  }
  // `attr` is the camel-case dataset key, so "aiSend" stands for the attribute data-ai-send.
  Seen click(const std::string& attr, const std::string& value = "") {
    return d.click(R"([{"tag":"button","data":{")" + attr + R"(":)" + json::quote(value) + "}}]");
  }
  // Opens the acetaminophen screen and the dialog on it.
  void openOnDrug() {
    d.click(R"([{"tag":"button","data":{"open":"drug:acetaminophen"}}])");
    ASSERT_TRUE(d.app.state().view);
    Seen s = click("aiOpen");
    ASSERT_TRUE(d.app.chat());
    // Keeps the requests of the opening click so that a test can answer the allowance read as
    // `quota[0]`; the list is empty until this helper has run.
    quota = fetches(s);
  }
  std::vector<rapidjson::Document> quota;
};

// One of five questions is used, leaving 4; the answers below that report 3 therefore show a real
// change.
const std::string kQuota = R"({"limit":5,"remaining":4,"used":1,"confirmed":true,"first_model":"lite"})";

}  // namespace

TEST(AiChat, SearchWithoutCardRowsOpensTheFreeTabWithTheQuery) {
  Rig r(false);
  r.d.type("zzqx 이거 뭐야?");
  // Precondition of the case: the query may find nothing or only other kinds of rows, but no card,
  // drug or set that could serve as evidence.
  ASSERT_TRUE(r.d.app.state().hits.empty() ||
              std::none_of(r.d.app.state().hits.begin(), r.d.app.state().hits.end(), [](const Hit& h) {
                return h.kind == "card" || h.kind == "drug" || h.kind == "set";
              }));
  r.d.app.openChat("search", "zzqx 이거 뭐야?");
  const auto& c = *r.d.app.chat();
  EXPECT_FALSE(c.cardOk);
  EXPECT_EQ(c.tab, "free");
  EXPECT_EQ(c.drafts.at("free"), "zzqx 이거 뭐야?");
  EXPECT_TRUE(c.turns.at("free").empty());
  EXPECT_EQ(c.back, "search");
}

TEST(AiChat, SearchWithCardRowsAndNoSessionShowsTheSignUpLine) {
  Rig r(false);
  r.d.type("아세트아미노펜 몇 mg");
  Seen s = r.d.key("Enter");  // the entry row is selected first: Enter opens the dialog
  ASSERT_TRUE(r.d.app.chat());
  EXPECT_TRUE(r.d.app.chat()->cardOk);
  // Without a session neither the allowance nor the question is requested, and no turn is
  // recorded.
  EXPECT_TRUE(Rig::fetches(s).empty());
  auto html = s.region("aichat");
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("data-ai-signup"), std::string::npos);
  EXPECT_TRUE(r.d.app.chat()->turns.at("card").empty());
}

TEST(AiChat, CardQuestionAnswerQuoteCardAndItsLine) {
  Rig r;
  r.openOnDrug();
  ASSERT_EQ(r.quota.size(), 1u);  // the allowance is read afresh on opening
  EXPECT_NE(std::string(r.quota[0]["url"].GetString()).find("/rest/v1/rpc/ai_quota_v3"), std::string::npos);
  Seen q = r.answer(r.quota[0], 200, kQuota);
  r.typeIn("card", "소아 1회 용량?");
  Seen sent = r.click("aiSend");
  auto asks = Rig::fetches(sent);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_NE(std::string(asks[0]["url"].GetString()).find("/functions/v1/ask"), std::string::npos);
  auto body = parseDoc(asks[0]["body"].GetString());
  EXPECT_EQ(std::string(body["question"].GetString()), "소아 1회 용량?");
  ASSERT_TRUE(body.HasMember("context"));
  EXPECT_EQ(std::string(body["context"]["cards"][0]["id"].GetString()), "drug:acetaminophen");
  // Sending empties the draft in the state, and a "setValue" effect makes the page's box follow.
  EXPECT_TRUE(r.d.app.chat()->drafts.at("card").empty());
  EXPECT_FALSE(sent.effects("setValue").empty());

  Seen answered = r.answer(asks[0], 200,
      R"({"ok":true,"mode":"card","answer":"용량은 이렇습니다 [L1] 그리고 [L99]","quotes":{"1":"x"},"remaining":3,"limit":5})");
  auto html = answered.region("aichat");
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("class=\"q-card\" data-ai-line=\"1\""), std::string::npos) << *html;
  EXPECT_EQ(html->find("[L"), std::string::npos);
  // The count in the answer replaces the 4 from the allowance read, and the box outside the dialog
  // is redrawn with it.
  EXPECT_EQ(r.d.app.aiDoor().remaining, 3);
  ASSERT_TRUE(answered.region("ai-box"));
  EXPECT_NE(answered.region("ai-box")->find("오늘 3/5"), std::string::npos);

  // Following a quote closes the dialog and asks the page to find words on the screen behind it.
  Seen landed = r.click("aiLine", "1");
  EXPECT_FALSE(r.d.app.chat());
  auto find = landed.effects("findLine");
  ASSERT_EQ(find.size(), 1u);
  auto f = parseDoc(find[0]);
  EXPECT_GT(f["words"].Size(), 0u);
  EXPECT_FALSE(f["later"].GetBool());  // the screen was already open
}

TEST(AiChat, FollowUpCutsThePreviousQuestionNeverTheNewOne) {
  Rig r;
  r.openOnDrug();
  r.answer(r.quota[0], 200, kQuota);
  std::string prev;
  // The syllable is three UTF-8 bytes but one UTF-16 unit, so this question is 490 units long.
  for (int i = 0; i < 490; ++i) prev += "가";
  r.typeIn("card", prev);
  auto first = Rig::fetches(r.click("aiSend"));
  r.answer(first[0], 200, R"({"ok":true,"mode":"card","answer":"답","remaining":3})");
  // The open screen changes; the follow-up keeps the first evidence.
  r.d.click(R"([{"tag":"button","data":{"open":"drug:ibuprofen"}}])");
  std::string next = "그럼 체중 20kg 소아는 하루 최대 몇 mg 인가요?";
  r.typeIn("card", next);
  auto second = Rig::fetches(r.click("aiSend"));
  ASSERT_EQ(second.size(), 1u);
  auto body = parseDoc(second[0]["body"].GetString());
  std::string q = body["question"].GetString();
  // The limit counts UTF-16 units. The two labels take 6 units each, line break included, and the
  // new question 30, which leaves 458 for the earlier question's 490.
  EXPECT_EQ(u16Length(q), 500u);
  EXPECT_EQ(q.rfind("앞 질문: 가", 0), 0u);
  EXPECT_EQ(q.substr(q.size() - next.size()), next);
  EXPECT_NE(q.find("\n이어서: " + next), std::string::npos);
  EXPECT_EQ(std::string(body["context"]["cards"][0]["id"].GetString()), "drug:acetaminophen");
}

TEST(AiChat, OneQuestionAtATimeAcrossTabsAndTypingSurvives) {
  Rig r;
  r.openOnDrug();
  r.answer(r.quota[0], 200, kQuota);
  r.typeIn("card", "용량?");
  auto ask = Rig::fetches(r.click("aiSend"));
  ASSERT_EQ(ask.size(), 1u);
  // Switching tabs does not release the pending card question; the send in the free tab is refused
  // with a toast and its draft stays.
  r.click("aiTab", "free");
  r.typeIn("free", "노티 다듬어 줘");
  Seen busy = r.click("aiSend");
  EXPECT_TRUE(Rig::fetches(busy).empty());
  ASSERT_TRUE(busy.region("toast"));
  EXPECT_NE(busy.region("toast")->find("앞 질문의 답을 기다리는 중이에요"), std::string::npos);
  EXPECT_EQ(r.d.app.chat()->drafts.at("free"), "노티 다듬어 줘");
  // The card answer arrives while the member types in the free tab: only the info line and the send
  // button change; the box being typed in is not redrawn and its draft is not set again.
  Seen soft = r.answer(ask[0], 200, R"({"ok":true,"mode":"card","answer":"답","remaining":3})",
                       R"({"tag":"textarea","id":"aic-in-free","data":{"aiIn":""}})");
  EXPECT_FALSE(soft.region("aichat"));
  EXPECT_TRUE(soft.region("aic-info"));
  EXPECT_TRUE(soft.effects("setValue").empty());
  EXPECT_EQ(r.d.app.chat()->drafts.at("free"), "노티 다듬어 줘");
  // Every full drawing patches around the focused input.
  Seen tab = r.click("aiTab", "card");
  // Stays false when the frame has no dialog region at all, so a missing redraw fails as well as a
  // plain replacement.
  bool patched = false;
  for (const auto& reg : tab.doc["regions"].GetArray())
    if (std::string(reg["id"].GetString()) == "aichat") patched = std::string(reg["mode"].GetString()) == "patch";
  EXPECT_TRUE(patched);
}

TEST(AiChat, RefusedSessionPutsTheQuestionBack) {
  Rig r;
  r.openOnDrug();
  r.answer(r.quota[0], 200, kQuota);
  r.typeIn("card", "용량은?");
  auto ask = Rig::fetches(r.click("aiSend"));
  // The function refuses the token, the refresh is refused too: the session is gone.
  auto refresh = Rig::fetches(r.answer(ask[0], 401, R"({"error":"auth"})"));
  // The 401 does not end the session yet: it leads to exactly one further request, the refresh,
  // and only its refusal does.
  ASSERT_EQ(refresh.size(), 1u);
  Seen refused = r.answer(refresh[0], 400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})");
  // The unanswered question leaves the turns and returns to the draft, so it can be sent again
  // after signing in.
  EXPECT_EQ(r.d.app.chat()->drafts.at("card"), "용량은?");
  EXPECT_TRUE(r.d.app.chat()->turns.at("card").empty());
  EXPECT_TRUE(r.d.app.aiDoor().expired);
  auto html = refused.region("aichat");
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("로그인이 끝났어요 → "), std::string::npos);
  EXPECT_NE(html->find("다시 로그인"), std::string::npos);
}

TEST(AiChat, WithheldFreeAnswerLinksToTheDoseScreen) {
  Rig r;
  r.d.app.openAsk();
  auto quota = Rig::fetches(Seen(protocol::Frame{}));
  r.typeIn("free", "아세트아미노펜 소아 용량 알려줘");
  Seen sent = r.click("aiSend");
  auto fetches = Rig::fetches(sent);
  ASSERT_FALSE(fetches.empty());
  // The ask is taken as the last request of the frame, which allows others before it.
  const auto& ask = fetches.back();
  Seen held = r.answer(ask, 200, R"({"ok":false,"blocked":true,"kind":"dose","remaining":4})");
  const auto& turn = r.d.app.chat()->turns.at("free").back();
  ASSERT_TRUE(turn.link);
  EXPECT_NE(held.region("aichat")->find("용량은 티브라 카드에서 확인하세요"), std::string::npos);
  // A withheld answer still carries a count, and that count is taken over.
  EXPECT_EQ(r.d.app.aiDoor().remaining, 4);
  r.click("aiGo", "0");
  EXPECT_FALSE(r.d.app.chat());
  // Either result counts as arriving: an open screen or a query put in the search.
  EXPECT_TRUE(r.d.app.state().view || !r.d.app.state().query.empty());
}

TEST(AiChat, TwoAllowanceReadsWithinFiveMinutesMakeOneCall) {
  Rig r;
  r.openOnDrug();
  r.answer(r.quota[0], 200, kQuota);
  r.d.mem.clock.now += 100'000;
  // Called outside an event, so the scroll event that follows supplies the frame in which a
  // request would show.
  r.d.app.refreshAiQuota(false);
  Seen none = r.d.send(R"({"type":"scroll"})");
  EXPECT_TRUE(Rig::fetches(none).empty());
  // Together 300,001 ms have now passed since the first answer, just over the five minutes
  // (300,000 ms); the earlier 100,000 ms were within them.
  r.d.mem.clock.now += 200'001;
  r.d.app.refreshAiQuota(false);
  Seen again = r.d.send(R"({"type":"scroll"})");
  EXPECT_EQ(Rig::fetches(again).size(), 1u);
}

TEST(AiChat, EscLeavesTheInputFirstThenCloses) {
  Rig r;
  r.openOnDrug();
  r.typeIn("card", "질문");
  std::string key = R"({"type":"key","key":"Escape","path":[{"tag":"input","id":"aic-in-card","data":{"aiIn":""}}],)"
                    R"("focus":{"tag":"input","id":"aic-in-card","data":{"aiIn":""}}})";
  Seen first = r.d.send(key);
  EXPECT_EQ(first.effects("blur").size(), 1u);
  EXPECT_TRUE(r.d.app.chat());
  // The scripted page does not act on the "blur" effect, so the second Escape states by itself
  // that the focus has left the input.
  r.d.send(R"({"type":"key","key":"Escape","path":[{"tag":"body","data":{}}],"focus":null})");
  EXPECT_FALSE(r.d.app.chat());
}
