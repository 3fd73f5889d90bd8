// The operator's member list, read from the backend's reply and never trusted as it comes.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace tivra::account {

struct AdminMember {
  std::string joined, email;
  bool confirmed = false;
  std::optional<std::string> lastLogin;
  long asks = 0;
};

struct AdminMembers {
  long total = 0, new7 = 0, confirmed = 0;
  std::string monthCost = "0";
  std::vector<AdminMember> members;
};

// parseAdminMembers: the list, or none when the reply's shape is wrong.
std::optional<AdminMembers> parseAdminMembers(const rapidjson::Value* reply);

}  // namespace tivra::account
