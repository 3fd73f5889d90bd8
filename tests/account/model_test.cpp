// The account page's state machine and screens: checks made before any request, the confirmation and
// recovery steps, notices and forms, the ready screen's count and the escaped views.
#include <gtest/gtest.h>

#include "account/model.h"
#include "account/view.h"
#include "scripted_net.h"

using namespace tivra;
using namespace tivra::account;
using tivra::testing::ClientRig;

namespace {
// Joins a real service and model to ClientRig's scripted requests. The model gets a raw pointer to
// the service, so service is declared first and destroyed last. The callbacks capture this, so a
// Rig has to stay where it was built.
struct Rig : ClientRig {
  std::unique_ptr<AccountService> service;
  std::unique_ptr<AccountModel> model;
  std::vector<std::string> toasts;
  int statusCalls = 0;
  std::optional<AccountQuota> quota;
  // Without a session the client starts on empty storage; with one it reads a stored session that
  // has an hour left. Either branch must run before the service is built, because *supa is
  // dereferenced there. The base method needs its qualified name since the parameter hides it.
  explicit Rig(bool signedIn = false) {
    if (signedIn) ClientRig::signedIn(3'600'000);
    else make();
    service = std::make_unique<AccountService>(*supa, [] { return std::string("https://tivra.kr/app/"); });
    AccountOptions o;
    o.toast = [this](const std::string& t) { toasts.push_back(t); };
    o.onStatus = [this](const std::optional<Me>&) { ++statusCalls; };
    // Answers at once, inside the model's call, with whatever quota holds at that moment. A test
    // therefore sets quota before setMe.
    o.quota = [this](std::function<void(std::optional<AccountQuota>)> then) { then(quota); };
    model = std::make_unique<AccountModel>(service.get(), std::move(o));
  }
  std::string html() { return accountHtml(model->s, {}); }
};
}  // namespace

TEST(AccountModel, OpeningWithoutSessionSendsNothing) {
  Rig r;
  r.model->open();
  EXPECT_TRUE(r.net.sent.empty());
  EXPECT_EQ(r.model->screen(), "auth");
  EXPECT_NE(r.html().find("AI 질문(Claude)에만 계정이 필요합니다."), std::string::npos);
  // A null service is a valid setup: open() must not need one and the screen becomes "off".
  AccountModel off(nullptr, {});
  off.open();
  EXPECT_EQ(off.screen(), "off");
}

TEST(AccountModel, SignUpChecksAndTheConfirmationScreen) {
  Rig r;
  // Address and password are acceptable here, so the one missing consent alone causes the refusal.
  r.model->signup("a@b.kr", "password1", true, false);
  EXPECT_EQ(r.model->s.err, "이용약관과 개인정보 수집·이용에 동의해 주세요.");
  r.model->signup("not-an-address", "password1", true, true);
  EXPECT_EQ(r.model->s.err, "이메일 주소를 확인해 주세요.");
  // Seven characters, one short of the minimum of eight.
  r.model->signup("a@b.kr", "1234567", true, true);
  EXPECT_EQ(r.model->s.err, "비밀번호는 8자 이상으로 정해 주세요.");
  EXPECT_TRUE(r.net.sent.empty());
  r.model->setAuthMode("signup");
  std::string h = r.html();
  for (const char* t : {"이용약관 동의", "개인정보 수집·이용 동의", "필수", "운영정책", "약관의 세부 기준", "8자 이상",
                        "가입 후 24시간은 3회입니다."})
    EXPECT_NE(h.find(t), std::string::npos) << t;
  // The spaces around the address are trimmed: the confirmation screen below shows it without
  // them.
  r.model->signup(" a@b.kr ", "password1", true, true);
  ASSERT_EQ(r.net.sent.size(), 1u);
  // The reply names a user but carries no tokens, so there is no session yet and the model waits
  // for the mail confirmation.
  r.net.reply(200, R"({"id":"u9","email":"a@b.kr","identities":[{"id":"x"}]})");
  EXPECT_EQ(r.model->screen(), "confirm");
  EXPECT_NE(r.html().find("<b>a@b.kr</b> 로 보낸 <b>[티브라] 가입 확인</b>"), std::string::npos);
  // Leaving the confirmation screen leads to the login form, with the address already filled in.
  r.model->confirmDone();
  EXPECT_EQ(r.model->screen(), "auth");
  EXPECT_EQ(r.model->s.authMode, "login");
  EXPECT_NE(r.html().find("value=\"a@b.kr\""), std::string::npos);
}

TEST(AccountModel, RecoveryCodeForm) {
  Rig r;
  r.model->s.email = "a@b.kr";
  r.model->resetDone("12345", "password1");
  EXPECT_EQ(r.model->s.err, "메일로 받은 6자리 코드를 넣어 주세요.");
  EXPECT_TRUE(r.net.sent.empty());
  // Spaces inside the code are dropped before the length check, so this counts as six digits and
  // goes out as "123456".
  r.model->resetDone("1 2 3 4 5 6", "password1");
  ASSERT_EQ(r.net.sent.size(), 1u);
  EXPECT_NE(r.net.next().body->find("\"123456\""), std::string::npos);
}

TEST(AccountModel, NoticesAndTabs) {
  Rig r;
  r.model->setNotice(std::string(kLinkFailed));
  EXPECT_NE(r.html().find(std::string(kLinkFailed)), std::string::npos);
  r.model->setAuthMode("login", std::string(" typed@b.kr "));
  EXPECT_EQ(r.model->s.notice, kLinkFailed);  // stays on the sign-in form
  EXPECT_EQ(r.model->s.email, "typed@b.kr");
  // No address is passed this time, so the stored one stays, while the move to sign-up clears the
  // notice.
  r.model->setAuthMode("signup");
  EXPECT_EQ(r.model->s.notice, "");
  EXPECT_EQ(r.model->s.email, "typed@b.kr");  // the typed address survives the tab change
  EXPECT_NE(screenKey(r.model->s), "");
}

TEST(AccountModel, ReadyScreenCounts) {
  // Each row gives the quota answer and the text it must produce. A first number of 7 is capped to
  // 5/5. The total shown is 3 when the flag is set and 5 otherwise, even where the second number
  // is 0 or 9.
  struct Case {
    AccountQuota q;
    const char* shown;
  } cases[] = {{{7, 5, false}, "5/5"}, {{2, 0, true}, "2/3 · 가입 후 24시간"}, {{1, 0, false}, "1/5"}, {{4, 9, false}, "4/5"}};
  for (const Case& c : cases) {
    Rig r;
    r.quota = c.q;
    // setMe alone brings up the ready screen: it reports the status once and fetches the quota
    // through the callback, which has answered by the time it returns.
    r.model->setMe(Me{"u1", "a@b.kr", {}, {}, {}, {}, {}, "verified", false});
    EXPECT_EQ(r.statusCalls, 1);
    std::string h = r.html();
    EXPECT_NE(h.find(std::string("<b class=\"ac-left\">") + c.shown + "</b>"), std::string::npos) << h;
  }
  Rig banned;
  // A quota is on offer, yet the model must hold none for a banned account.
  banned.quota = AccountQuota{3, 5, false};
  // The markup in the address shows that the view escapes account data before placing it in the
  // page.
  banned.model->setMe(Me{"u1", "<b>x@y.kr</b>", {}, {}, {}, {}, {}, "banned", false});
  EXPECT_EQ(banned.model->screen(), "banned");
  std::string h = banned.html();
  EXPECT_FALSE(banned.model->s.quota);
  EXPECT_NE(h.find("&lt;b&gt;x@y.kr&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(h.find("이용이 정지된 계정입니다"), std::string::npos);
}

TEST(AccountModel, SessionEndedElsewhere) {
  Rig r(true);
  r.model->setMe(Me{"u1", "a@b.kr", {}, {}, {}, {}, {}, "verified", false});
  // Ends the session in the client without telling the model, which still holds the account from
  // setMe. The next open() has to notice the mismatch and explain it without a request.
  r.supa->clearSession();
  r.model->open();
  EXPECT_EQ(r.model->s.notice, kSessionExpired);
  EXPECT_EQ(r.model->screen(), "auth");
  EXPECT_TRUE(r.net.sent.empty());
}
