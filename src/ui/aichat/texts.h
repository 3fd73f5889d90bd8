// ui/aichat/: the AI dialog's HTML, the card band, the search entry row and the dialog's small decisions.
// The dialog's fixed texts, the shown model names and the assistant's mark.
#pragma once
#include <string>
#include <string_view>

#include "ai/limits.h"
#include "ai/texts.h"

namespace tivra::ui::aichat {

inline constexpr std::string_view kAiAsk = "Claude에게 질문";
inline constexpr std::string_view kAiAskCard = "이 카드로 Claude에게 질문";
inline constexpr std::string_view kAiWait = "티브라 근거에서 찾는 중…";
inline constexpr std::string_view kAiWaitFree = "답을 쓰는 중…";
inline constexpr std::string_view kAiNoAnswer =
    "확인된 숫자로만 답할 수 있는 질문이 아니에요. 질문을 바꾸거나 카드를 봐 주세요. (횟수는 줄지 않았어요)";
inline constexpr std::string_view kAiBudgetNote = "월 예산 안에서";
inline constexpr std::string_view kAiCardTabHint = "카드 · 약 · 세트 화면에서 열 수 있어요";
inline constexpr std::string_view kAiNewNote = "가입 후 24시간";
inline constexpr std::string_view kAiKbdHint = "Enter 보내기 · Shift+Enter 줄 바꿈";
inline constexpr std::string_view kCardTabName = "이 카드로 질문";
inline constexpr std::string_view kFreeTabName = "자유 질문";

// AI_INFO: "Claude(Anthropic) 기반 · 의료진 무료 하루 5회".
inline std::string aiInfo() { return "Claude(Anthropic) 기반 · 의료진 무료 하루 " + std::to_string(ai::kAiDaily) + "회"; }
// aiModel(role): "Claude " and the role's display name.
inline std::string aiModel(std::string_view role) { return "Claude " + std::string(ai::modelName(role)); }
// The model of the second to fifth question of the day in a tab.
inline std::string laterModel(std::string_view tab) { return aiModel(tab == "card" ? "fallback" : "lite"); }
// aiMark: the speech-bubble icon in its span.
std::string aiMark();
// The limit shown beside a count: the given one when above 0 (at most AI_DAILY), else 3 for a new
// account, else 5.
int shownLimit(int limit, bool newAccount);

}  // namespace tivra::ui::aichat
