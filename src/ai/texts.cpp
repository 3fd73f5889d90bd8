// The AI assistant's fixed texts and error lines.
#include "ai/texts.h"

#include "account/errors.h"

namespace tivra::ai {
namespace {

// Holds the assistant's fixed Korean lines in a constant table and chooses among them. aiText
// looks a line up by key, building two of them at call time, and askErrorLine turns a result's
// kind, with the scope for a spent allowance, into a key for aiText. The table stores views of
// string literals, so they stay valid for the whole run.
struct Entry {
  std::string_view key, text;
};

// The two empty texts must stay: aiTextKeys lists the keys from this table, in this order, while
// aiText supplies those two lines itself.
constexpr Entry kTexts[] = {
    {"gate", ""},  // made with the allowance: see aiText
    {"signup", "가입하기"},
    {"login", "로그인"},
    {"gateLink", "설정 › 계정(Q&A)"},
    {"unconfirmed", "이메일 인증을 마치면 쓸 수 있어요"},
    {"banned", ""},  // the account error text of `banned`
    {"forbidden", "이 계정으로는 지금 AI 질문을 쓸 수 없어요"},
    {"expired", "로그인이 끝났어요 — 다시 로그인해 주세요"},
    {"quota", "오늘 질문을 다 썼어요 — 내일 다시"},
    {"quotaShort", "오늘 질문을 다 썼어요"},
    {"quotaDevice", "이 기기에서 오늘 쓸 질문을 다 썼어요 — 내일 다시"},
    {"quotaDeviceShort", "이 기기에서 오늘 다 썼어요"},
    {"quotaAttempts", "오늘은 더 물을 수 없어요 — 내일 다시"},
    {"monthCap", "이번 달 AI 질문 마감"},
    {"pii", "환자 이름 · 주민번호 · 전화번호 · 등록번호는 빼고 물어보세요"},
    {"bad", "질문을 다시 써 주세요"},
    {"tooLong", "질문이 너무 길어요 — 조금 줄여 주세요"},
    {"upstream", "지금 답을 받지 못했어요 — 횟수는 그대로예요"},
    {"network", "연결이 안 돼요 — 카드는 그대로 볼 수 있어요"},
    {"networkFree", "연결이 안 돼요 — 잠시 뒤 다시 보내 주세요"},
    {"busyOther", "앞 질문의 답을 기다리는 중이에요"},
    {"expiredGate", "로그인이 끝났어요"},
    {"relogin", "다시 로그인"},
    {"empty", "물어볼 말을 써 주세요"},
    {"placeholder", "이 카드에 대해 물어보세요"},
    {"placeholderNext", "이어서 묻기"},
    {"placeholderFree", "무엇이든 물어보세요 — 노티 · 번역 · 공부 · 엑셀 · 일상"},
    {"placeholderFreeShort", "무엇이든 물어보세요"},
    {"piiHint", "환자 이름·번호는 빼고"},
    {"foot", "참고 정보 · 숫자는 위 카드 기준"},
    {"dose", "용량은 티브라 카드에서 확인하세요"},
    {"refunded", "횟수는 그대로예요"},
};

}  // namespace

std::string_view modelName(std::string_view role) {
  if (role == "main") return "Fable 5.2";
  if (role == "lite") return "Haiku 5.5";
  if (role == "fallback") return "Sonnet 5.5";
  return "";
}

std::string aiText(std::string_view key) {
  // Handled before the search, which would find the empty entry. The number follows kAiDaily, so
  // the line now says "하루 5회".
  if (key == "gate") return "가입하면 Claude 무료 하루 " + std::to_string(kAiDaily) + "회";
  // The result is dereferenced unchecked, so the account error texts must keep an entry for
  // "banned".
  if (key == "banned") return std::string(*account::errorText("banned"));
  for (const Entry& e : kTexts)
    if (e.key == key) return std::string(e.text);
  return "";
}

std::vector<std::string_view> aiTextKeys() {
  std::vector<std::string_view> keys;
  for (const Entry& e : kTexts) keys.push_back(e.key);
  return keys;
}

// Kinds without a line, such as "answer" and "blocked", reach the final empty string, so a new
// error kind needs its own branch here.
std::string askErrorLine(const AskResult& r, std::string_view mode) {
  const std::string& k = r.kind;
  // Must come before the general network test further down, whose line speaks of a card that a
  // free question does not have.
  if (k == "network" && mode == "free") return aiText("networkFree");
  if (k == "auth") return aiText("expired");
  if (k == "email_unconfirmed") return aiText("unconfirmed");
  if (k == "banned") return aiText("banned");
  if (k == "forbidden") return aiText("forbidden");
  if (k == "quota") {
    // An unrecognised or empty scope gets the account's line.
    if (r.scope == "device") return aiText("quotaDevice");
    if (r.scope == "attempts") return aiText("quotaAttempts");
    return aiText("quota");
  }
  if (k == "month_cap") return aiText("monthCap");
  if (k == "pii") return aiText("pii");
  if (k == "too_long") return aiText("tooLong");
  if (k == "bad_request") return aiText("bad");
  if (k == "network") return aiText("network");
  if (k == "upstream") return aiText("upstream");
  return "";
}

}  // namespace tivra::ai
