// The AI assistant's limits: the daily allowance and the lengths of what is sent (UTF-16 units).
#pragma once
#include <cstddef>

namespace tivra::ai {

inline constexpr int kAiDaily = 5;      // questions a Korean day per account; the highest allowance accepted
inline constexpr int kAiNewDaily = 3;   // a day during the first 24 hours after sign-up
inline constexpr size_t kAiMaxQuestion = 500;    // a card question
inline constexpr size_t kAiMaxFree = 2000;       // a free question, and each earlier question sent as history
inline constexpr size_t kAiHistoryTurns = 2;     // earlier turns sent with a free follow-up
inline constexpr size_t kAiHistoryAnswer = 4000; // each earlier answer sent as history

}  // namespace tivra::ai
