// hcp/: the first-run confirmation that the user is a health professional.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

inline constexpr std::string_view HCP_KEY = "tivra.hcp.v1";
inline constexpr std::array<std::string_view, 6> HCP_ROLES = {"의사", "치과의사", "간호사", "약사", "응급구조사", "기타 의료인"};

// The stored record parses and its role is one of the list.
bool hcpConfirmed(const std::optional<std::string>& stored);
// A listed role is chosen and the box is ticked.
bool hcpCanStart(std::string_view role, bool ok);
// The record to store: {"role": role, "at": today ("YYYY-MM-DD", UTC)}.
std::string hcpRecord(std::string_view role, std::string_view today);

}  // namespace tivra
