// The AI client: cleaning, the request it sends, every reply read into a result, the error lines and
// the allowance with its older fallback.
#include "ai/ask.h"

#include <gtest/gtest.h>

#include "../account/scripted_net.h"
#include "lib/text/utf16.h"

using namespace tivra;
using namespace tivra::ai;
using tivra::testing::ClientRig;

namespace {

// Tests the AI question client on two levels: some functions are called directly with a status and
// a body, and the client itself runs over a scripted network where a request waits until the test
// replies. Bodies are parsed here and handed on as a document, or as null when the text is no
// JSON, so broken and readable replies meet the same reader. AiRig feeds the client its account
// and device through callbacks that read the rig's fields when called, so a test may change them
// later. Client tests ask, inspect the waiting request, reply, then read the stored result.
AskResult read(int status, const std::string& body, std::string_view mode = "card") {
  rapidjson::Document d;
  d.Parse(body.c_str());
  return toAskResult(status, d.HasParseError() ? nullptr : &d, mode);
}

// Has no parse check, unlike read(), so a body given here must be valid JSON; "[]" and "5" are
// valid and test the shape check. The document dies on return, so the quota must not point into
// it.
std::optional<AiQuota> quotaOf(const std::string& body) {
  rapidjson::Document d;
  d.Parse(body.c_str());
  return parseQuotaV3(&d);
}

// The client's callbacks capture this, so a rig has to stay at the address where it was built.
struct AiRig {
  ClientRig rig;
  // False makes the account callback return null, which is a different case from an account whose
  // session has been cleared.
  bool signedIn = true;
  // When reset, a question leaves the device key out of its body, while the quota call sends it as
  // null.
  std::optional<std::string> device = "0a1b2c3d-0000-4abc-9def-0123456789ab";
  std::unique_ptr<AiClient> client;
  AiRig() {
    rig.signedIn(3'600'000);
    client = std::make_unique<AiClient>([this] { return signedIn ? rig.supa.get() : nullptr; },
                                        [this] { return device; });
  }
  // Written by the callback of ask(), possibly long after ask() has returned.
  std::optional<AskResult> last;
  // The result when it came at once, else "pending" (it lands in `last` when the test replies).
  AskResult ask(const AskRequest& req) {
    // Cleared so that a result from an earlier question cannot pass for this one's.
    last.reset();
    client->ask(req, [this](AskResult r) { last = std::move(r); });
    // "pending" and "none" are the rig's own kinds. A request still waiting from an earlier
    // question also reads as pending, so reply to that one first.
    if (!last && !rig.net.pending.empty()) return AskResult{"pending"};
    return last.value_or(AskResult{"none"});
  }
};

}  // namespace

TEST(AiAsk, CleaningQuestionsAndHistory) {
  EXPECT_FALSE(cleanAsk("   \n ", "card"));
  // Too long a question is cut, not refused, and the limit depends on the mode: 600 letters become
  // 500 for a card, 2500 become 2000 for free.
  EXPECT_EQ(cleanAsk(std::string(600, 'q'), "card"), std::string(500, 'q'));
  EXPECT_EQ(cleanAsk(std::string(2500, 'q'), "free"), std::string(2000, 'q'));
  EXPECT_EQ(cleanAsk("  소아 용량?  ", "card"), "소아 용량?");
  // Filtering has to come before the cut to two turns. The blank question and the phone number go
  // first, leaving 첫 질문, 셋째 and 넷째, of which the last two stay; cutting first would leave just 넷째.
  // A long answer is shortened from 5000 to 4000, not dropped.
  std::vector<HistoryTurn> turns{{"첫 질문", "첫 답"}, {"둘째", "010-1234-5678 로 전화"}, {"셋째", "답 셋"},
                                 {" ", "빈 질문"}, {"넷째", std::string(5000, 'a')}};
  auto kept = cleanHistory(turns);
  ASSERT_EQ(kept.size(), 2u);  // of three answered turns the last two; the phone-number answer is dropped
  EXPECT_EQ(kept[0].q, "셋째");
  EXPECT_EQ(kept[1].a.size(), 4000u);
}

TEST(AiAsk, RefusalsBeforeAnyRequest) {
  AiRig r;
  EXPECT_EQ(r.ask({"card", "   "}).kind, "bad_request");
  // A phone number written with spaces is caught as well, and the check applies to both modes.
  EXPECT_EQ(r.ask({"free", "보호자 010 1234 5678 에게 설명"}).kind, "pii");
  EXPECT_EQ(r.ask({"card", "900101-1234567 환자"}).kind, "pii");
  EXPECT_TRUE(r.rig.net.sent.empty());
  r.signedIn = false;
  EXPECT_EQ(r.ask({"card", "질문"}).kind, "auth");
  EXPECT_FALSE(r.client->signedIn());
  // Here the callback still returns an account object, but its session is gone; that must read as
  // auth too, with nothing sent.
  AiRig noSession;
  noSession.rig.supa->clearSession();
  EXPECT_EQ(noSession.ask({"card", "질문"}).kind, "auth");
  EXPECT_TRUE(noSession.rig.net.sent.empty());
}

// The body is compared as one text, so the order of the keys counts as much as their values.
TEST(AiAsk, CardRequestBody) {
  AiRig r;
  AskContext ctx{{{"card:a", "A", "[L1] 처방: x", {"S1"}}}, AskPatient{24.0, std::nullopt}};
  EXPECT_TRUE(r.client->signedIn());
  // The input is reduced on the way out: 600 letters go as 500, the history turn is left out in
  // card mode, and the empty patient field gets no key.
  EXPECT_EQ(r.ask({"card", std::string(600, 'q'), ctx, {{"무시", "됨"}}}).kind, "pending");
  const auto& req = r.rig.net.next();
  EXPECT_EQ(req.url, "https://proj.example.co/functions/v1/ask");
  EXPECT_EQ(*req.body, R"({"mode":"card","question":")" + std::string(500, 'q') +
                           R"(","context":{"cards":[{"id":"card:a","title":"A","text":"[L1] 처방: x","sources":["S1"]}],)"
                           R"("patient":{"ageMonths":24}},"device":"0a1b2c3d-0000-4abc-9def-0123456789ab"})");
  r.rig.net.reply(200, R"({"ok":true,"answer":"[L1]","quotes":{"1":"처방: x"},"remaining":4,"limit":5})");
  ASSERT_TRUE(r.last);
  EXPECT_EQ(r.last->kind, "answer");
  EXPECT_EQ(r.last->mode, "card");
  EXPECT_EQ(r.last->quotes->at("1"), "처방: x");
  EXPECT_EQ(r.last->limit, 5);
}

TEST(AiAsk, FreeRequestAndReplies) {
  AiRig r;
  r.device.reset();
  std::optional<AskResult> got;
  r.client->ask({"free", "노티 써줘", std::nullopt, {{"a", "b"}}}, [&](AskResult x) { got = x; });
  // Context and device are absent here, so their keys are left out instead of being sent as null.
  EXPECT_EQ(*r.rig.net.next().body, R"({"mode":"free","question":"노티 써줘","history":[{"q":"a","a":"b"}]})");
  // This reply gives neither a mode nor a shown name: the mode falls back to the one asked with,
  // and the name follows from "lite".
  r.rig.net.reply(200, R"({"ok":true,"answer":"네","model":"lite","remaining":3,"limit":5})");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->kind, "answer");
  EXPECT_EQ(got->mode, "free");
  EXPECT_EQ(got->modelName, "Haiku 5.5");
  EXPECT_EQ(got->remaining, 3);
  // A failure raised by the client: auth_invalid reads as "auth", anything else as "network".
  got.reset();
  r.client->ask({"free", "또"}, [&](AskResult x) { got = x; });
  r.rig.net.failRequest();
  EXPECT_EQ(got->kind, "network");
  EXPECT_EQ(askErrorLine(*got, "free"), "연결이 안 돼요 — 잠시 뒤 다시 보내 주세요");
  got.reset();
  r.client->ask({"free", "또"}, [&](AskResult x) { got = x; });
  // The 401 sets off a token refresh, so this single question uses up two replies.
  r.rig.net.reply(401, "{}");
  r.rig.net.reply(400, R"({"error":"invalid_grant"})");  // the refresh token refused: the first 401 stands
  EXPECT_EQ(got->kind, "auth");
}

// A 200 is an answer only when ok is the boolean true and the answer is a string with visible
// text, so "true", 5 and spaces all end as upstream. The status counts too: a 500 carrying a good
// answer is still upstream. A 403 with an unknown or unreadable error falls back to forbidden, a
// 400 with an unknown one to bad_request.
TEST(AiAsk, ReadingReplies) {
  struct Case {
    int status;
    std::string body, mode, kind;
  } cases[] = {
      {200, R"({"ok":true,"answer":"답"})", "card", "answer"},
      {200, R"({"ok":true,"answer":"   "})", "card", "upstream"},
      {200, R"({"ok":true,"answer":5})", "card", "upstream"},
      {200, R"({"ok":"true","answer":"답"})", "card", "upstream"},
      {200, R"({"ok":false,"blocked":true})", "free", "blocked"},
      {200, R"({"ok":false})", "free", "upstream"},
      {200, "[]", "free", "upstream"},
      {200, "not json", "free", "upstream"},
      {401, "{}", "card", "auth"},
      {403, R"({"error":"email_unconfirmed"})", "card", "email_unconfirmed"},
      {403, R"({"error":"banned"})", "card", "banned"},
      {403, R"({"error":"other"})", "card", "forbidden"},
      {403, "", "card", "forbidden"},
      {429, R"({"scope":"device"})", "card", "quota"},
      {400, R"({"error":"pii"})", "card", "pii"},
      {400, R"({"error":"too_long"})", "card", "too_long"},
      {400, R"({"error":"x"})", "card", "bad_request"},
      {503, R"({"error":"month_cap"})", "card", "month_cap"},
      {503, R"({"error":"busy"})", "card", "upstream"},
      {500, R"({"ok":true,"answer":"답"})", "card", "upstream"},
  };
  for (auto& c : cases) EXPECT_EQ(read(c.status, c.body, c.mode).kind, c.kind) << c.status << " " << c.body;

  // A quota refusal means nothing is left, so the 2 in the body gives way to 0, while the limit of
  // 3 is kept.
  AskResult q = read(429, R"({"scope":"device","limit":3,"remaining":2})");
  EXPECT_EQ(q.scope, "device");
  EXPECT_EQ(q.remaining, 0);
  EXPECT_EQ(q.limit, 3);
  EXPECT_EQ(read(429, R"({"scope":"attempts"})").scope, "attempts");
  // An unknown scope is read as "user", which has its own error line.
  EXPECT_EQ(read(429, R"({"scope":"weird"})").scope, "user");
  EXPECT_EQ(read(503, R"({"error":"month_cap"})").message, "이번 달 AI 질문 마감");
}

TEST(AiAsk, AnswerFields) {
  // Good and bad entries share one body to show that filtering works entry by entry: a bad source
  // or quote is dropped and its neighbours stay.
  AskResult a = read(200, R"({"ok":true,"answer":"[L2] 그대로","mode":"card","model":"fallback","modelName":" Opus 4.1 ",)"
                          R"("sources":["S1","x","S22",3],"remaining":2.9,"limit":10,)"
                          R"("quotes":{"2":"처방: x","12345":"너무 긴 번호","a":"b","3":4}})");
  EXPECT_EQ(a.answer, "[L2] 그대로");
  EXPECT_EQ(a.model, "fallback");
  EXPECT_EQ(a.modelName, "Opus 4.1");
  EXPECT_EQ(a.sources, (std::vector<std::string>{"S1", "S22"}));
  // Rounded down, so a part of a question never counts as a whole one.
  EXPECT_EQ(a.remaining, 2);
  EXPECT_FALSE(a.limit);  // a limit of 10 is ignored
  ASSERT_TRUE(a.quotes);
  // Key 12345 is too long, "a" is no number, and the value under "3" is not a string.
  EXPECT_EQ(*a.quotes, (std::map<std::string, std::string>{{"2", "처방: x"}}));
  // The model's shown name.
  struct { std::string fields, model, name; } names[] = {
      {R"("model":"main","modelName":"123abc")", "main", "Fable 5.2"},
      {R"("model":"lite","modelName":")" + std::string(30, 'a') + "\"", "lite", "Haiku 5.5"},
      {R"("model":"other")", "main", "Fable 5.2"},
      {R"("modelName":"Sonnet 9")", "main", "Sonnet 9"},
      {R"("model":"main","noEvidence":true)", "", ""},
      {R"("x":1)", "", ""},
  };
  // An unusable shown name, such as 123abc or one of 30 letters, gives way to the default name of
  // its model. An unknown model, or a good name alone, counts as main. With noEvidence both stay
  // empty although the body says main.
  for (auto& n : names) {
    AskResult r = read(200, R"({"ok":true,"answer":"a",)" + n.fields + "}", "free");
    EXPECT_EQ(r.model.value_or(""), n.model) << n.fields;
    EXPECT_EQ(r.modelName, n.name) << n.fields;
  }
  EXPECT_TRUE(read(200, R"({"ok":true,"answer":"a","noEvidence":true,"model":"main"})").noEvidence);
  // Quotes only in card mode; none left means none.
  EXPECT_FALSE(read(200, R"({"ok":true,"answer":"a","quotes":{"1":"x"}})", "free").quotes);
  EXPECT_FALSE(read(200, R"({"ok":true,"answer":"a","quotes":{"x":"y"}})").quotes);
  // The reply's own mode overrides the one asked with.
  EXPECT_EQ(read(200, R"({"ok":true,"answer":"a","mode":"free","quotes":{"1":"x"}})", "card").mode, "free");
  EXPECT_EQ(read(200, R"({"ok":true,"answer":"a","remaining":-3,"limit":4})").remaining, 0);
  EXPECT_EQ(read(200, R"({"ok":true,"answer":"a","remaining":-3,"limit":4})").limit, 4);
}

TEST(AiAsk, WithheldAnswersNeverShowTheBackendText) {
  // With no kind in the reply the mode decides the reason: free gives dose, card gives number. The
  // message then comes from the app's own lines, so the backend's "10 mg" is not shown.
  AskResult freeNoKind = read(200, R"({"ok":false,"blocked":true,"message":"10 mg"})", "free");
  EXPECT_EQ(freeNoKind.reason, "dose");
  EXPECT_EQ(freeNoKind.message, "용량은 티브라 카드에서 확인하세요");
  AskResult cardNoKind = read(200, R"({"ok":false,"blocked":true,"message":"10 mg","remaining":4,"limit":5})", "card");
  EXPECT_EQ(cardNoKind.reason, "number");
  EXPECT_EQ(cardNoKind.message, kBlockedText);
  EXPECT_EQ(cardNoKind.remaining, 4);
  EXPECT_EQ(cardNoKind.limit, 5);
  // An explicit kind beats the mode's default; these two rows cross them to prove it.
  EXPECT_EQ(read(200, R"({"ok":false,"blocked":true,"kind":"dose"})", "card").reason, "dose");
  EXPECT_EQ(read(200, R"({"ok":false,"blocked":true,"kind":"number"})", "free").reason, "number");
  EXPECT_EQ(kBlockedText.find_first_of("0123456789"), std::string_view::npos);
  // A blocked result carries its text in message, so it has no error line.
  EXPECT_EQ(askErrorLine(cardNoKind, "card"), "");
}

// The mode changes the network line and the scope changes the quota line. Answer and blocked give
// an empty line because they are not errors.
TEST(AiAsk, ErrorLines) {
  struct { std::string kind, scope, mode, line; } cases[] = {
      {"network", "", "free", "연결이 안 돼요 — 잠시 뒤 다시 보내 주세요"},
      {"network", "", "card", "연결이 안 돼요 — 카드는 그대로 볼 수 있어요"},
      {"auth", "", "card", "로그인이 끝났어요 — 다시 로그인해 주세요"},
      {"email_unconfirmed", "", "card", "이메일 인증을 마치면 쓸 수 있어요"},
      {"banned", "", "card", "이용이 정지된 계정입니다."},
      {"forbidden", "", "card", "이 계정으로는 지금 AI 질문을 쓸 수 없어요"},
      {"quota", "device", "card", "이 기기에서 오늘 쓸 질문을 다 썼어요 — 내일 다시"},
      {"quota", "attempts", "card", "오늘은 더 물을 수 없어요 — 내일 다시"},
      {"quota", "user", "free", "오늘 질문을 다 썼어요 — 내일 다시"},
      {"month_cap", "", "card", "이번 달 AI 질문 마감"},
      {"pii", "", "card", "환자 이름 · 주민번호 · 전화번호 · 등록번호는 빼고 물어보세요"},
      {"too_long", "", "card", "질문이 너무 길어요 — 조금 줄여 주세요"},
      {"bad_request", "", "card", "질문을 다시 써 주세요"},
      {"upstream", "", "free", "지금 답을 받지 못했어요 — 횟수는 그대로예요"},
      {"answer", "", "card", ""},
      {"blocked", "", "free", ""},
  };
  for (auto& c : cases) {
    AskResult r;
    r.kind = c.kind;
    r.scope = c.scope;
    EXPECT_EQ(askErrorLine(r, c.mode), c.line) << c.kind;
  }
  // Pins the size of the text table: adding or removing a key means changing this number.
  EXPECT_EQ(aiTextKeys().size(), 32u);
  EXPECT_EQ(aiText("gate"), "가입하면 Claude 무료 하루 5회");
  for (auto k : aiTextKeys()) {
    EXPECT_FALSE(aiText(k).empty()) << k;
    // Only the gate line may hold a digit, since it states the daily five.
    if (k != "gate") EXPECT_EQ(aiText(k).find_first_of("0123456789"), std::string::npos) << k;
  }
}

TEST(AiQuota, ParseV3AndLegacy) {
  // Numbers are brought into range and rounded down: limit 10 and remaining 7 both come out as 5,
  // used 1.5 as 1. Unlike here, an answer's limit of 10 is ignored.
  auto q = quotaOf(R"({"signed_in":true,"limit":10,"remaining":7,"used":1.5,"new_account":true,"confirmed":false,)"
                   R"("banned":true,"device_remaining":0,"first_model":"main"})");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->limit, 5);
  EXPECT_EQ(q->remaining, 5);
  EXPECT_EQ(q->used, 1);
  EXPECT_TRUE(q->newAccount && !q->confirmed && q->banned && q->firstMain && q->v3);
  EXPECT_EQ(q->deviceRemaining, 0);
  // Text is not taken for a boolean, so "yes" leaves newAccount false and "no" leaves confirmed
  // true.
  auto plain = quotaOf(R"({"limit":3,"remaining":2,"new_account":"yes","confirmed":"no","first_model":"lite"})");
  ASSERT_TRUE(plain);
  // The values go by position, with remaining first, limit second and v3 last, so reordering the
  // fields would change what this compares.
  EXPECT_EQ(*plain, (AiQuota{2, 3, std::nullopt, false, true, false, std::nullopt, false, true}));
  // Limit and remaining must both be present as numbers, otherwise there is no quota at all.
  for (const char* bad : {R"({"limit":"5","remaining":2})", R"({"remaining":2})", "[]", "5", R"({"limit":5})"})
    EXPECT_FALSE(quotaOf(bad)) << bad;
  // The older call yields one bare number, rounded down and held between 0 and 5; v3 stays false.
  EXPECT_EQ(legacyQuota(7.9), (AiQuota{5, 5, std::nullopt, false, true, false, std::nullopt, false, false}));
  EXPECT_EQ(legacyQuota(2.7).remaining, 2);
  EXPECT_EQ(legacyQuota(-1).remaining, 0);
  // Two of five used and still none left points at the device. With all five used the account
  // itself is spent, and with used unknown the device is not blamed.
  AiQuota capped{0, 5, 2, false, true, false, 0, false, true};
  EXPECT_TRUE(deviceCapped(capped));
  capped.used = 5;
  EXPECT_FALSE(deviceCapped(capped));
  capped.used.reset();
  EXPECT_FALSE(deviceCapped(capped));
}

TEST(AiQuota, Requests) {
  struct Step {
    int status;
    std::string body;
  };
  struct Case {
    std::vector<Step> steps;
    std::string kind;
  } cases[] = {
      {{{200, R"({"limit":5,"remaining":4})"}}, "ok"},
      {{{200, R"({"signed_in":false,"limit":5,"remaining":4})"}}, "auth"},
      {{{200, R"({"remaining":4})"}}, "network"},
      {{{404, R"({"code":"PGRST202","message":"Could not find the function"})"}, {200, "3"}}, "ok"},
      {{{400, R"({"code":"PGRST202"})"}, {200, R"("3")"}}, "network"},
      {{{404, "{}"}, {401, "{}"}, {400, R"({"error":"invalid_grant"})"}}, "auth"},
      {{{500, "{}"}}, "network"},
  };
  // A 404, or a 400 with PGRST202, leads to the older call, whose reply must be a bare number: 3
  // passes, "3" does not. A readable reply without a limit ends as network and does not try the
  // older call.
  for (auto& c : cases) {
    AiRig r;
    std::optional<QuotaResult> got;
    r.client->quota([&](QuotaResult q) { got = q; });
    EXPECT_EQ(r.rig.net.next().url, "https://proj.example.co/rest/v1/rpc/ai_quota_v3");
    EXPECT_EQ(*r.rig.net.next().body, R"({"p_device":"0a1b2c3d-0000-4abc-9def-0123456789ab"})");
    // One reply can cause the next request, so the steps must stand in that order: 404, then the
    // older call's 401, then the refused refresh.
    for (auto& s : c.steps) r.rig.net.reply(s.status, s.body);
    ASSERT_TRUE(got) << c.kind;
    EXPECT_EQ(got->kind, c.kind) << c.steps[0].body;
  }
  AiRig legacy;
  std::optional<QuotaResult> got;
  legacy.device.reset();
  legacy.client->quota([&](QuotaResult q) { got = q; });
  EXPECT_EQ(*legacy.rig.net.next().body, R"({"p_device":null})");
  legacy.rig.net.reply(404, "{}");
  EXPECT_EQ(legacy.rig.net.next().url, "https://proj.example.co/rest/v1/rpc/ai_quota_me");
  legacy.rig.net.reply(200, "9");
  EXPECT_EQ(got->quota->remaining, 5);
  EXPECT_FALSE(got->quota->v3);
  AiRig out;
  // got still holds the earlier result, so "auth" shows that this call answered at once.
  out.signedIn = false;
  out.client->quota([&](QuotaResult q) { got = q; });
  EXPECT_EQ(got->kind, "auth");
}

// A follow-up's previous question gives way: the new question always arrives whole.
TEST(AiFollowUp, PreviousQuestionIsCutNeverTheNewOne) {
  std::string next = "소아에서는 몇 mg 인가요?";
  std::string joined = ai::followUpQuestion("앞의 짧은 질문", next);
  EXPECT_EQ(joined, "앞 질문: 앞의 짧은 질문\n이어서: " + next);
  // The two labels take 6 units each and the new question 15, which leaves 473 of 500, so at least
  // 17 of these 490 must go.
  std::string longPrev;
  for (int i = 0; i < 490; ++i) longPrev += "가";
  joined = ai::followUpQuestion(longPrev, next);
  // Counted in UTF-16 units, where each of these syllables is one unit but three bytes.
  EXPECT_EQ(u16Length(joined), 500u);
  EXPECT_EQ(joined.substr(joined.size() - next.size()), next);
  EXPECT_EQ(joined.rfind("앞 질문: 가", 0), 0u);
  // A new question that leaves no room for the previous one is sent alone.
  std::string big;
  for (int i = 0; i < 600; ++i) big += "나";
  // At 600 units the new question is itself cut to 500, without labels.
  EXPECT_EQ(ai::followUpQuestion(longPrev, big), u16Slice(big, 0, 500));
  EXPECT_EQ(ai::followUpQuestion("   ", next), next);
}
