// Counting AI questions by the Korean day.
#include "quota.h"

#include <algorithm>

#include "lib/ai/device.h"

namespace tivra::backend {
namespace {

// The day key of the ai_usage rows. Its first seven characters serve as the month key of ai_month.
std::string today(Backend& b) { return kstDay(b.nowMs()); }

// A subject without a row for today counts as zero, so nothing has to be reset when the day
// changes.
int usedOf(Backend& b, const std::string& subject, int* attempts = nullptr) {
  auto rows = b.store.query("SELECT used, attempts FROM ai_usage WHERE day = ? AND subject = ?", {today(b), subject});
  if (attempts) *attempts = rows.empty() ? 0 : static_cast<int>(rows[0].integer(1));
  return rows.empty() ? 0 : static_cast<int>(rows[0].integer(0));
}

// The first call of a day inserts 1 and later ones add 1. The column name is joined into the SQL
// because a placeholder can stand only for a value; the callers here pass fixed names.
void add(Backend& b, const std::string& subject, const char* column) {
  b.store.exec(std::string("INSERT INTO ai_usage (day, subject, ") + column + ") VALUES (?, ?, 1) " +
                   "ON CONFLICT (day, subject) DO UPDATE SET " + column + " = " + column + " + 1",
               {today(b), subject});
}

}  // namespace

// Only reads; counting is left to countAttempt and countQuestion. Without a users row the account
// is treated as neither new, confirmed nor banned.
Allowance allowance(Backend& b, const std::string& userId, const std::optional<std::string>& device) {
  Allowance a;
  auto rows = b.store.query("SELECT created_at, confirmed_at, status FROM users WHERE id = ?", {userId});
  if (!rows.empty()) {
    // An account 86399 seconds old is still new; at 86400 it gets the full daily limit.
    a.newAccount = b.now() - rows[0].integer(0) < 24 * 3600;
    a.confirmed = rows[0].text(1).has_value();
    a.banned = rows[0].text(2) == "banned";
  }
  a.limit = a.newAccount ? kNewDaily : kDaily;
  a.used = usedOf(b, "user:" + userId, &a.attempts);
  // Clamped because the limit can be below what was used: 4 used against a limit of 3 gives 0, not
  // -1.
  a.remaining = std::max(0, a.limit - a.used);
  if (device) {
    a.deviceUsed = usedOf(b, "device:" + *device);
    a.deviceRemaining = std::max(0, kDeviceDaily - *a.deviceUsed);
  }
  // A cap of 0 skips the query and leaves monthFull false. Otherwise the month is full as soon as
  // the count equals the cap.
  if (b.opt.monthCap > 0) {
    auto m = b.store.query("SELECT asked FROM ai_month WHERE month = ?", {today(b).substr(0, 7)});
    a.monthFull = !m.empty() && m[0].integer(0) >= b.opt.monthCap;
  }
  return a;
}

void countAttempt(Backend& b, const std::string& userId) { add(b, "user:" + userId, "attempts"); }

// Raises the member's, the device's and the month's counters together, which is why it belongs in
// one transaction. The month is counted even when no cap is set.
void countQuestion(Backend& b, const std::string& userId, const std::optional<std::string>& device) {
  add(b, "user:" + userId, "used");
  if (device) add(b, "device:" + *device, "used");
  b.store.exec("INSERT INTO ai_month (month, asked) VALUES (?, 1) ON CONFLICT (month) DO UPDATE SET asked = asked + 1",
               {today(b).substr(0, 7)});
}

std::string allowanceJson(const Allowance& a) {
  std::string out = "{\"signed_in\":true,\"limit\":" + std::to_string(a.limit) + ",\"remaining\":" +
                    std::to_string(a.remaining) + ",\"used\":" + std::to_string(a.used) + ",\"new_account\":" +
                    (a.newAccount ? "true" : "false") + ",\"confirmed\":" + (a.confirmed ? "true" : "false") +
                    ",\"banned\":" + (a.banned ? "true" : "false");
  // Left out when no device was given, so the reader can tell that from a device with 0 remaining.
  if (a.deviceRemaining) out += ",\"device_remaining\":" + std::to_string(*a.deviceRemaining);
  return out + "}";
}

}  // namespace tivra::backend
