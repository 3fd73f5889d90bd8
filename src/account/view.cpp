// The account page's screens.
#include "account/view.h"

#include <algorithm>

#include "ai/limits.h"
#include "policy/view_policy.h"
#include "ui/brand.h"
#include "ui/html.h"

namespace tivra::account {
namespace {

using ui::esc;

// Builds the account page as one HTML string from an AccountState and the view options, changing
// neither. accountHtml wraps what body returns; body picks a screen by the name screenOf gives and
// assembles it from small helpers for fields, buttons and notices. No handlers are written into
// the markup: a button names its action in data-ac with an optional data-arg, and inputs are named
// by data-ac-field, so renaming one of these strings breaks whatever reads it. Addresses, notices
// and errors from the state go through esc at the point where they are inserted.
const std::string kIntro = "AI 질문(Claude)에만 계정이 필요합니다. 계산 · 레퍼런스 · 인쇄는 로그인 없이 됩니다.";
const std::string kFreeLine = "자유 질문 — 노티 다듬기 · 보호자 설명문 · 영문 의뢰서 번역 · 궁금한 것. 약 용량은 티브라 카드에서 확인하세요.";
const std::string kGoogle = "Google로 계속하기";
const std::string kBusy = "보내는 중…";

// The counts come from the shared limits, so with 5 and 3 the line reads "하루 5회" and "24시간은 3회".
// It returns plain text, which the caller escapes as a whole.
std::string steps() {
  return "가입하고 메일의 링크로 이메일 인증을 마치면 Claude(Anthropic) AI 질문을 하루 " + std::to_string(ai::kAiDaily) +
         "회 무료로 씁니다. 가입 후 24시간은 " + std::to_string(ai::kAiNewDaily) + "회입니다.";
}

// Label, value and hint are escaped here, but name, type and extra go in raw, so callers must pass
// fixed, well-formed attribute text for those. An empty value leaves the attribute out.
std::string field(const std::string& label, const std::string& name, const std::string& type, const std::string& value,
                  const std::string& extra, const std::string& hint = "") {
  std::string h = "<label class=\"ac-field\"><span>" + esc(label) + "</span><input data-ac-field=\"" + name + "\" type=\"" + type + "\"" +
                  (value.empty() ? "" : " value=\"" + esc(value) + "\"") + " " + extra + ">";
  if (!hint.empty()) h += "<small class=\"muted\">" + esc(hint) + "</small>";
  return h + "</label>";
}
// The value is filled from the state, so a redraw or a change of form keeps the address held
// there.
std::string emailField(const AccountState& s) {
  return field("이메일", "email", "email", s.email, "maxlength=\"254\" autocomplete=\"email\" spellcheck=\"false\" autocapitalize=\"off\"");
}
// The value is passed as empty on purpose: a password never appears in the markup, and a redrawn
// field starts blank. fresh marks a password being chosen, which switches the autocomplete hint
// and adds the minimum length.
std::string passwordField(const std::string& label, bool fresh) {
  return field(label, "password", "password", "",
               std::string("maxlength=\"72\" autocomplete=\"") + (fresh ? "new-password" : "current-password") + "\"",
               fresh ? std::to_string(kMinPassword) + "자 이상" : "");
}
// The paragraph is written even when the error is empty, so a form has its ac-err element from the
// start. It carries an id, so a screen may include it only once.
std::string errLine(const AccountState& s) {
  return "<p id=\"ac-err\" class=\"ac-err\" data-ac-err role=\"alert\">" + esc(s.err) + "</p>";
}
// While busy the button is disabled and shows kBusy, but data-label still holds the normal label,
// so the text can be restored from the markup.
std::string submit(const AccountState& s, const std::string& label) {
  return "<button type=\"button\" id=\"ac-submit\" class=\"btn ac-submit\" data-ac-submit data-label=\"" + esc(label) + "\"" + (s.busy ? " disabled" : "") +
         ">" + esc(s.busy ? kBusy : label) + "</button>";
}
// what and cls are inserted raw and must be constants; arg and label are escaped. For example,
// act("mode", "비밀번호 찾기", "reset") gives data-ac="mode" with data-arg="reset", while an empty arg
// writes no data-arg.
std::string act(const std::string& what, const std::string& label, const std::string& arg = "", const std::string& cls = "link") {
  return "<button type=\"button\" class=\"" + cls + "\" data-ac=\"" + what + "\"" + (arg.empty() ? "" : " data-arg=\"" + esc(arg) + "\"") +
         ">" + esc(label) + "</button>";
}
std::string notice(const AccountState& s) {
  return s.notice.empty() ? "" : "<p class=\"ac-notice\" role=\"status\">" + esc(s.notice) + "</p>";
}
std::string googlePart(const AccountViewOptions& o) {
  if (!o.google) return "";
  return "<div class=\"ac-or\">또는</div><button type=\"button\" class=\"btn ghost\" data-ac=\"google\">" + esc(kGoogle) +
         "</button><small class=\"muted\">처음이면 ‘가입’에서 약관에 동의한 뒤 Google로 계속하세요.</small>";
}

// The login and signup modes return early; what follows them is the password reset, which has its
// own heading in place of the intro and tabs.
std::string authScreen(const AccountState& s, const AccountViewOptions& o) {
  std::string h;
  bool reset = s.authMode == "reset";
  if (!reset) h += "<p class=\"ac-intro\">" + esc(kIntro) + "</p>";
  h += notice(s);
  if (!reset) {
    // Both the visual class and aria-selected come from the same test, so they cannot disagree.
    // The tabs send the same "mode" action as the reset links below.
    auto tab = [&](const std::string& mode, const std::string& label) {
      bool on = s.authMode == mode;
      return "<button type=\"button\" role=\"tab\" class=\"ac-tab" + std::string(on ? " on" : "") + "\" aria-selected=\"" +
             (on ? "true" : "false") + "\" data-ac=\"mode\" data-arg=\"" + mode + "\">" + esc(label) + "</button>";
    };
    h += "<div class=\"ac-tabs\" role=\"tablist\">" + tab("login", "로그인") + tab("signup", "가입") + "</div>";
  }
  if (s.authMode == "login") {
    h += "<div class=\"ac-form\" data-ac-form=\"login\">" + emailField(s) + passwordField("비밀번호", false) + errLine(s) +
         submit(s, "로그인") + act("mode", "비밀번호 찾기", "reset") + googlePart(o);
    if (o.fileMode) h += "<small class=\"muted\">파일로 연 창에서는 창을 닫으면 로그아웃됩니다. 설치형 앱은 로그인을 기억합니다.</small>";
    return h + "</div>";
  }
  if (s.authMode == "signup") {
    // The box is written without a checked attribute, so consent is never ticked in advance. The
    // button beside it sends the document name with the "policy" action.
    auto consent = [&](const std::string& name, const std::string& label, const std::string& doc) {
      return "<div class=\"ac-consent\"><label><input type=\"checkbox\" data-ac-field=\"" + name + "\"> " + esc(label) +
             " <b class=\"ac-req\">필수</b></label>" + act("policy", "보기", doc) + "</div>";
    };
    h += "<div class=\"ac-form\" data-ac-form=\"signup\">" + emailField(s) + passwordField("비밀번호", true) +
         consent("terms", "이용약관 동의", "terms") + consent("privacy", "개인정보 수집·이용 동의", "privacy") +
         "<div class=\"ac-consent\"><span>운영정책 <small class=\"muted\">약관의 세부 기준</small></span>" + act("policy", "보기", "rules") +
         "</div>" + errLine(s) + submit(s, "가입하기") + googlePart(o) + "<p class=\"muted ac-steps\">" + esc(steps()) + "</p></div>";
    return h;
  }
  h += "<h3 class=\"ac-h\">비밀번호 찾기</h3>";
  // The reset has two steps with separate form names: "email" asks for a code to be sent, and
  // another step value shows the code and new password together.
  if (s.resetStep == "email")
    return h + "<p>가입한 이메일로 6자리 코드를 보냅니다.</p><div class=\"ac-form\" data-ac-form=\"reset-send\">" + emailField(s) +
           errLine(s) + submit(s, "코드 보내기") + act("mode", "로그인으로", "login") + "</div>";
  // This step shows the address as text and has no email field, so s.email must still hold what
  // the first step used.
  return h + "<p><b>" + esc(s.email) + "</b> 메일함에서 6자리 코드를 확인하고, 새 비밀번호를 정하세요.</p>"
             "<div class=\"ac-form\" data-ac-form=\"reset-done\">" +
         field("코드", "code", "text", "", "inputmode=\"numeric\" autocomplete=\"one-time-code\" maxlength=\"10\"") +
         passwordField("새 비밀번호", true) + errLine(s) + submit(s, "비밀번호 바꾸기") + act("reset-again", "코드 다시 보내기") +
         act("mode", "로그인으로", "login") + "</div>";
}

// Dereferences s.me without a test, so it may be used only on screens that screenOf gives for a
// signed-in account.
std::string foot(const AccountState& s) {
  std::string h = "<div class=\"ac-foot\"><span class=\"ac-mail\">" + esc(s.me->email) + "</span>" + act("signout", "로그아웃") +
                  act("delete", "탈퇴");
  // Deletion takes two presses: "delete" in the footer asks for this panel, and only the
  // "delete-go" button inside it confirms.
  if (s.confirmDelete) {
    h += "<div class=\"ac-del\"><p>탈퇴하면 계정이 바로 지워지고 되돌릴 수 없습니다. 계산 · 레퍼런스 · 인쇄는 그대로 쓸 수 있습니다.</p>";
    if (!s.err.empty()) h += errLine(s);
    h += "<button type=\"button\" class=\"btn danger\" data-ac=\"delete-go\"" + std::string(s.busy ? " disabled" : "") + ">탈퇴</button>" +
         act("delete-cancel", "취소", "", "btn ghost") + "</div>";
  }
  return h + "</div>";
}

std::string body(const AccountState& s, const AccountViewOptions& o) {
  std::string screen = screenOf(s);
  if (screen == "off")
    return "<h3 class=\"ac-h\">계정 서버에 연결되지 않은 판입니다</h3><p>이 판에서는 AI 질문을 쓸 수 없습니다. 계산 · 레퍼런스 · 인쇄는 그대로 됩니다.</p>";
  if (screen == "loading") return "<p class=\"muted\">불러오는 중…</p>";
  if (screen == "error")
    return ui::kelmo("sleepy", 64) + "<h3 class=\"ac-h\">연결하지 못했습니다</h3><p class=\"ac-err\">" + esc(s.bootError) +
           "</p><p>계산 · 레퍼런스 · 인쇄는 그대로 쓸 수 있습니다.</p>" + act("retry", "다시 시도", "", "btn");
  if (screen == "policy") return act("policy-close", "‹ 돌아가기") + policyHtml(*s.policy);
  if (screen == "link")
    return "<h3 class=\"ac-h\">이 링크로 로그인할까요?</h3><p>이 브라우저에서 시작하지 않은 로그인 링크입니다. <b>" + esc(*s.linkAsk) +
           "</b> 계정으로 로그인합니다. 본인이 받은 메일의 링크가 맞을 때만 계속하세요.</p>" +
           act("link-yes", "이 계정으로 로그인", "", "btn") + " " + act("link-no", "로그인하지 않기", "", "btn ghost");
  if (screen == "auth") return authScreen(s, o);
  if (screen == "confirm")
    return ui::kelmo("hello", 64) + "<h3 class=\"ac-h\">메일함을 확인하세요</h3><p><b>" + esc(s.confirmPending) +
           "</b> 로 보낸 <b>[티브라] 가입 확인</b> 메일의 링크를 누르면 이메일 인증이 끝납니다.</p>"
           "<p class=\"muted\">메일이 없으면 스팸함도 확인하세요. 다른 기기에서 링크를 눌렀다면 여기서 로그인하세요.</p>" +
           errLine(s) + act("confirm-resend", "메일 다시 보내기", "", "btn ghost") + " " + act("confirm-done", "로그인하러 가기", "", "btn");
  if (screen == "banned")
    return notice(s) + "<h3 class=\"ac-h\">이용이 정지된 계정입니다</h3><p>이용약관에 따라 AI 질문을 쓸 수 없습니다. 계산 · 레퍼런스 · 인쇄는 그대로 쓸 수 있습니다.</p>" +
           foot(s);
  std::string h = notice(s) + ui::kelmo("hello", 64) + "<h3 class=\"ac-h\">" + (s.welcome ? "가입이 끝났어요" : "AI 질문을 쓸 수 있어요") +
                  "</h3><p>Claude(Anthropic)에게 하루 " + std::to_string(ai::kAiDaily) +
                  "회 무료로 물을 수 있습니다. 카드 맨 아래 ‘이 카드에 질문하기’는 그 카드 근거로 답합니다.</p><p class=\"muted\">" +
                  esc(kFreeLine) + "</p><div class=\"ac-row\"><span>오늘 남은 질문</span><b class=\"ac-left\">";
  if (s.quota) {
    // A positive limit is capped at 5; otherwise the default is 3 for a new account and 5 for
    // others. A limit of 8 with 7 remaining shows "5/5"; a limit of 0 with 4 remaining on a new
    // account shows "3/3". Capping remaining by lim keeps the first number from exceeding the
    // second.
    int lim = s.quota->limit > 0 ? std::min(s.quota->limit, ai::kAiDaily) : s.quota->newAccount ? ai::kAiNewDaily : ai::kAiDaily;
    h += std::to_string(std::min(s.quota->remaining, lim)) + "/" + std::to_string(lim);
    if (s.quota->newAccount) h += " · 가입 후 24시간";
  }
  h += "</b></div>";
  if (o.ask) h += act("ask", "Claude에게 질문", "", "btn");
  return h + foot(s);
}

}  // namespace

// Repeats the labels that authScreen passes to submit, so a label has to be changed in both
// places. Busy is tested first because it replaces the label in every mode.
std::string submitText(const AccountState& s) {
  if (s.busy) return kBusy;
  if (s.authMode == "signup") return "가입하기";
  if (s.authMode == "reset") return s.resetStep == "email" ? "코드 보내기" : "비밀번호 바꾸기";
  return "로그인";
}

std::string accountHtml(const AccountState& s, const AccountViewOptions& o) {
  return "<div class=\"ac\" data-ac-screen=\"" + screenOf(s) + "\"" + (s.busy ? " aria-busy=\"true\"" : "") + ">" + body(s, o) +
         "</div>";
}

}  // namespace tivra::account
