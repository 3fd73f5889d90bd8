// The AI assistant's fixed texts: model display names, the withheld-answer line, AI_TEXT and the
// error line of a result.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ai/reply.h"

namespace tivra::ai {

// MODEL_NAMES: the display name of a model role ("main", "lite", "fallback"); "" for another role.
std::string_view modelName(std::string_view role);
// BLOCKED_TEXT: shown in place of a card answer the backend withheld. It holds no digit.
inline constexpr std::string_view kBlockedText =
    "근거에서 확인되지 않는 숫자가 있어 답을 보여주지 않습니다 — 카드의 숫자를 보세요";
// AI_TEXT: the feature's short lines by key (32); "" for an unknown key.
std::string aiText(std::string_view key);
std::vector<std::string_view> aiTextKeys();

// askErrorLine: the Korean line for a result; "" for answers and withheld answers.
std::string askErrorLine(const AskResult& result, std::string_view mode);

}  // namespace tivra::ai
