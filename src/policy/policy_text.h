// The three policy documents of this build (terms of use, privacy notice, operating rules) in the
// Markdown subset of view_policy.
#pragma once
#include <optional>
#include <string_view>

namespace tivra {

// POLICY_TEXT by key: terms, privacy, rules; none for another key.
std::optional<std::string_view> policyText(std::string_view doc);

}  // namespace tivra
