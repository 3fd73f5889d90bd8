// The caregiver leaflet: the prescription's numbers in plain words, for a text message.
#pragma once
#include <string>
#include <vector>

#include "lib/rx/rx.h"

namespace tivra {

inline constexpr const char* CAREGIVER_HEAD = "[복약 안내] ";
inline constexpr const char* CAREGIVER_EITHER_OR = "※ 위 약은 함께가 아니라 둘 중 하나로 먹입니다.";

// "1일 3회" -> "하루 3번", "6~8시간 간격 필요시 (하루 3회까지)" -> "필요할 때 6~8시간 간격으로, 하루 3번까지".
std::string plainFreq(const std::string& freq);
// Empty when the result has no lines; alternatives and left-out drugs are not included.
std::string caregiverText(const RxResult& result, const std::vector<Drug>& drugs);

}  // namespace tivra
