// The three-line transfer note of a log: the patient and diagnosis, what was done and when, and
// what is asked of the receiving team. No name or registration number; never sent anywhere.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "lib/codelog/codelog.h"

namespace tivra {

inline constexpr const char* DEFAULT_REQUEST = "전원 가능 여부";

// The request for a situation id, in the adult wording where one exists and the patient is adult.
std::string requestFor(std::string_view sitId, bool adult);
// fallback: the given-dose text of the sheet's first dose line, written "__:__ {fallback}" when
// nothing was recorded.
std::array<std::string, 3> handoffLines(const CodeLog& log, const std::string& fallback, const LocalOffset& offset);

}  // namespace tivra
