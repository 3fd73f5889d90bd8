// The operator's member list.
#include "account/admin.h"

#include <cmath>

#include "lib/data/json.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"

namespace tivra::account {
namespace {
// Turns the backend's reply into the member list with two levels of strictness. Missing or
// malformed totals, or a members value that is not an array, reject the whole reply, while a bad
// field inside a row falls back to its default.
std::optional<long> count(const rapidjson::Value* v) {
  if (!v || !v->IsNumber()) return std::nullopt;
  double d = v->GetDouble();
  // Whole numbers up to 9e15 are exact in a double, so the cast loses nothing: 3.0 gives 3, while
  // 2.5 and -1 give none.
  if (!std::isfinite(d) || d < 0 || d != std::floor(d) || d > 9e15) return std::nullopt;
  return static_cast<long>(d);
}
}  // namespace

std::optional<AdminMembers> parseAdminMembers(const rapidjson::Value* reply) {
  if (!reply || !reply->IsObject()) return std::nullopt;
  auto total = count(json::get(reply, "total")), new7 = count(json::get(reply, "new7")),
       confirmed = count(json::get(reply, "confirmed"));
  const auto* members = json::get(reply, "members");
  if (!total || !new7 || !confirmed || !members || !members->IsArray()) return std::nullopt;
  AdminMembers out{*total, *new7, *confirmed, "0", {}};
  static const JsRegex decimal = JsRegex::literal("^\\d+(?:\\.\\d+)?$");
  const auto* cost = json::get(reply, "month_cost");
  // The cost may come as a number or as decimal text. Text such as "12.50" is kept as written, and
  // "1e5" fails the pattern and leaves "0".
  if (auto n = json::num(cost); n && *n >= 0) out.monthCost = jsPlainString(*n);
  else if (auto s = json::str(cost); s && decimal.test(*s)) out.monthCost = *s;
  static const JsRegex day = JsRegex::literal("^\\d{4}-\\d{2}-\\d{2}$");
  static const JsRegex login = JsRegex::literal("^\\d{2}-\\d{2} \\d{2}:\\d{2}$");
  for (const auto& m : members->GetArray()) {
    // Entries that are not objects are dropped, so the list can be shorter than total says.
    if (!m.IsObject()) continue;
    AdminMember row;
    auto joined = json::str(m, "joined");
    row.joined = joined && day.test(*joined) ? *joined : "";
    row.email = json::str(m, "email").value_or("");
    row.confirmed = json::isTrue(m, "confirmed");
    auto last = json::str(m, "last_login");
    if (last && login.test(*last)) row.lastLogin = *last;
    row.asks = count(json::get(m, "asks")).value_or(0);
    out.members.push_back(std::move(row));
  }
  return out;
}

}  // namespace tivra::account
