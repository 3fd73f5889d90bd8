// The operator page of the settings: the member figures, the newest members and this month's model
// cost, or its loading and failure lines. HTML with every value escaped.
#pragma once
#include <optional>
#include <string>

#include "account/admin.h"

namespace tivra::account {

struct OpsState {
  std::optional<AdminMembers> v;
  std::string state;  // "", "loading", "ok", "error"
  std::string err;
};

std::string opsPageHtml(const OpsState& s);

}  // namespace tivra::account
