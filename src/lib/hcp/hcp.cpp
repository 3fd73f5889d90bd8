// The first-run confirmation's record and its gate.
#include "lib/hcp/hcp.h"

#include "lib/data/json.h"

namespace tivra {

namespace {
bool listed(std::string_view role) {
  for (std::string_view r : HCP_ROLES)
    if (r == role) return true;
  return false;
}
}  // namespace

// A missing record, unparsable text, a non-object root and an absent or unlisted role all read as
// unconfirmed. The "at" date is not looked at, so a record does not expire here.
bool hcpConfirmed(const std::optional<std::string>& stored) {
  if (!stored) return false;
  rapidjson::Document d;
  if (!json::parse(*stored, d) || !d.IsObject()) return false;
  auto role = json::str(d, "role");
  return role && listed(*role);
}

bool hcpCanStart(std::string_view role, bool ok) { return ok && listed(role); }

// The role is not checked: an unlisted one is written, then fails hcpConfirmed.
std::string hcpRecord(std::string_view role, std::string_view today) {
  return "{\"role\":" + json::quote(role) + ",\"at\":" + json::quote(today) + "}";
}

}  // namespace tivra
