// The REST interface: the remote procedures the page calls, the content-report insert, and the
// storage delete. Procedures answer the page's shapes; refusals carry the "LOUNGE:" marker.
#include <mutex>

#include "backend.h"
#include "lib/ai/device.h"
#include "lib/data/json.h"
#include "quota.h"

namespace tivra::backend {
namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// Code and message go through json::quote because a message may carry text from the request, such
// as the procedure name in rpc.
void restError(Res& res, int status, const std::string& code, const std::string& message) {
  reply(res, status, "{\"code\":" + json::quote(code) + ",\"details\":null,\"hint\":null,\"message\":" +
                         json::quote(message) + "}");
}

void badArgument(Res& res, const std::string& what) { restError(res, 400, "22023", "invalid argument: " + what); }

// A text of at most `max` code points (and at least `min`), or none.
std::optional<std::string> text(const rapidjson::Value& o, const char* key, size_t min, size_t max) {
  // Lengths are in code points, so a Hangul syllable counts as one although it takes three bytes
  // in UTF-8. Text that is too long is refused, never cut.
  auto s = json::str(o, key);
  if (!s || codePoints(*s) < min || codePoints(*s) > max) return std::nullopt;
  return s;
}

// Counting bytes is enough here, since the characters allowed are all ASCII.
bool eventName(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Gives the full day without the time, or month, day and time without the year. The 54000th second
// after the epoch, 15:00 UTC, becomes "01-02 00:00".
std::string kstStamp(Backend& b, int64_t secs, bool withTime) {
  std::string day = kstDay(static_cast<double>(secs) * 1000);
  if (!withTime) return day;
  // Korea is nine hours ahead of UTC with no daylight saving, so adding 9 * 3600 before the
  // remainder gives the seconds since local midnight.
  int64_t local = (secs + 9 * 3600) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02d:%02d", static_cast<int>(local / 3600), static_cast<int>(local % 3600 / 60));
  (void)b;
  return day.substr(5) + buf;
}

// ---- procedures: each answers the reply, or an error ----

struct Call {
  // The references point at locals and parameters of rpc, so a Call must not outlive that request.
  Backend& b;
  const rapidjson::Value& args;
  Res& res;
  // Set only when the token was accepted; a procedure that works without sign-in simply does not
  // look at it.
  std::optional<Member> member;
  // Keeps the reason why member is empty, which lets needMember tell an expired token from the
  // other cases.
  TokenState token;
};

// On false the 401 reply is already written, so the caller must return without touching the
// response.
bool needMember(Call& c) {
  if (c.member) return true;
  restError(c.res, 401, "PGRST301", c.token == TokenState::Expired ? "JWT expired" : "JWT required");
  return false;
}

// When no row has the member's id, the reply is still status 200, with a null id.
void me(Call& c) {
  if (!needMember(c)) return;
  std::lock_guard<std::mutex> g(c.b.store.lock());
  auto rows = c.b.store.query(
      "SELECT id, email, nickname, specialty, status, verified_at, requested_at, reject_reason, is_admin FROM users WHERE id = ?",
      {c.member->id});
  if (rows.empty()) return reply(c.res, 200, R"({"id":null})");
  const Row& r = rows[0];
  // Turns an SQL NULL into a JSON null. The indexes follow the column order of the SELECT above,
  // so the two must change together.
  auto t = [&](size_t i) { return r.text(i) ? json::quote(*r.text(i)) : std::string("null"); };
  reply(c.res, 200, "{\"id\":" + t(0) + ",\"email\":" + t(1) + ",\"nickname\":" + t(2) + ",\"specialty\":" + t(3) +
                        ",\"status\":" + t(4) + ",\"verified_at\":" + t(5) + ",\"requested_at\":" + t(6) +
                        ",\"reject_reason\":" + t(7) + ",\"is_admin\":" + (r.integer(8) ? "true" : "false") + "}");
}

// A missing or malformed id gives nullopt, and the allowance is then worked out without a device
// instead of the request being refused.
std::optional<std::string> deviceArg(const rapidjson::Value& args) {
  auto d = json::str(args, "p_device");
  if (!d || !isUuidV4(*d)) return std::nullopt;
  std::string lower = *d;
  // The letters are lowered so that one device written in either case is counted under one
  // subject.
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch + 32);
  return lower;
}

// Being signed out is a normal answer here, not a 401. The lock is taken before allowance, which
// expects its caller to hold it.
void quotaV3(Call& c) {
  if (!c.member) return reply(c.res, 200, R"({"signed_in":false})");
  std::lock_guard<std::mutex> g(c.b.store.lock());
  reply(c.res, 200, allowanceJson(allowance(c.b, c.member->id, deviceArg(c.args))));
}

// The body is a bare JSON number, the member's own remainder; the device is not considered.
void quotaMe(Call& c) {
  if (!needMember(c)) return;
  std::lock_guard<std::mutex> g(c.b.store.lock());
  reply(c.res, 200, std::to_string(allowance(c.b, c.member->id, std::nullopt).remaining));
}

// The totals cover the whole table, while the member list stops at 500 rows, so the two can
// differ.
void adminMembers(Call& c) {
  if (!needMember(c)) return;
  std::lock_guard<std::mutex> g(c.b.store.lock());
  auto self = c.b.store.query("SELECT is_admin, status FROM users WHERE id = ?", {c.member->id});
  // The rights are read from the database on each call, so a change to the row takes effect
  // without a new token. The account must be both an administrator and verified.
  if (self.empty() || !self[0].integer(0) || self[0].text(1) != "verified")
    return restError(c.res, 400, "P0001", "LOUNGE:not_admin");
  int64_t now = c.b.now();
  // SQLite comparisons yield 0 or 1, so SUM counts the rows where they hold. SUM over no rows
  // would be NULL, but the caller's own row was found under this same lock.
  auto counts = c.b.store.query(
      "SELECT COUNT(*), SUM(created_at > ?), SUM(confirmed_at IS NOT NULL) FROM users", {now - 7 * 86400});
  // Newest accounts come first, with rowid settling equal times. COALESCE gives 0 for an account
  // that has no usage rows; the sum runs over all days.
  auto rows = c.b.store.query(
      "SELECT u.created_at, u.email, u.confirmed_at, u.last_sign_in, "
      "(SELECT COALESCE(SUM(used), 0) FROM ai_usage a WHERE a.subject = 'user:' || u.id) "
      "FROM users u ORDER BY u.created_at DESC, u.rowid DESC LIMIT 500");
  std::string members;
  for (const Row& r : rows) {
    if (!members.empty()) members += ",";
    members += "{\"joined\":" + json::quote(kstStamp(c.b, r.integer(0), false)) + ",\"email\":" +
               json::quote(r.text(1).value_or("")) + ",\"confirmed\":" + (r.text(2) ? "true" : "false") +
               ",\"last_login\":" + (r.text(3) ? json::quote(kstStamp(c.b, r.integer(3), true)) : "null") +
               ",\"asks\":" + std::to_string(r.integer(4)) + "}";
  }
  reply(c.res, 200, "{\"total\":" + std::to_string(counts[0].integer(0)) + ",\"new7\":" +
                        std::to_string(counts[0].integer(1)) + ",\"confirmed\":" + std::to_string(counts[0].integer(2)) +
                        ",\"month_cost\":0,\"members\":[" + members + "]}");
}

// Removes the rows tied to the account in one transaction. Counts kept under a device or a month
// are not tied to it and stay.
void deleteAccount(Call& c) {
  if (!needMember(c)) return;
  std::lock_guard<std::mutex> g(c.b.store.lock());
  Store::Tx tx(c.b.store);
  const std::string& id = c.member->id;
  // Must come before the sessions are deleted: the tokens are found through them, and the subquery
  // would otherwise match nothing.
  c.b.store.exec("DELETE FROM refresh_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id = ?)", {id});
  c.b.store.exec("DELETE FROM sessions WHERE user_id = ?", {id});
  // Codes are keyed by address and not by account id.
  c.b.store.exec("DELETE FROM codes WHERE email = ?", {c.member->email});
  c.b.store.exec("DELETE FROM ai_usage WHERE subject = ?", {"user:" + id});
  c.b.store.exec("DELETE FROM users WHERE id = ?", {id});
  tx.commit();
  c.b.log("account deleted");
  c.res.status = 204;
}

// Works without sign-in. The arguments are checked before the lock is taken, so a bad request
// never waits for the database.
void usagePing(Call& c) {
  auto install = json::str(c.args, "p_install");
  auto kind = json::str(c.args, "p_kind");
  auto version = text(c.args, "p_version", 0, 20);
  if (!install || !isUuidV4(*install)) return badArgument(c.res, "p_install");
  // An empty optional is unequal to each of the three texts, so a missing kind is refused here and
  // *kind can be read below.
  if (kind != "app" && kind != "phone" && kind != "web") return badArgument(c.res, "p_kind");
  if (!version) return badArgument(c.res, "p_version");
  std::lock_guard<std::mutex> g(c.b.store.lock());
  Store::Tx tx(c.b.store);
  // A row that would break a uniqueness rule of the table is skipped quietly, and the caller still
  // gets 204.
  c.b.store.exec("INSERT OR IGNORE INTO usage_pings (day, install, kind, version) VALUES (?, ?, ?, ?)",
                 {kstDay(c.b.nowMs()), *install, *kind, *version});
  tx.commit();
  c.res.status = 204;
}

// Needs no sign-in. Amounts for the same day, event and item add up: 3 and then 2 leave 5. The
// item may be empty but has to be present.
void usageEvent(Call& c) {
  auto event = json::str(c.args, "p_event");
  auto item = text(c.args, "p_item", 0, 40);
  auto n = json::integer(c.args, "p_n");
  if (!event || !eventName(*event)) return badArgument(c.res, "p_event");
  if (!item) return badArgument(c.res, "p_item");
  // The lower bound keeps a sum from shrinking, and the upper one limits what a single request can
  // add.
  if (!n || *n < 1 || *n > 100000) return badArgument(c.res, "p_n");
  std::lock_guard<std::mutex> g(c.b.store.lock());
  Store::Tx tx(c.b.store);
  c.b.store.exec("INSERT INTO usage_events (day, event, item, n) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (day, event, item) DO UPDATE SET n = n + excluded.n",
                 {kstDay(c.b.nowMs()), *event, *item, static_cast<int64_t>(*n)});
  tx.commit();
  c.res.status = 204;
}

void noresultAdd(Call& c) {
  const auto* terms = json::get(c.args, "p_terms");
  auto version = text(c.args, "p_version", 0, 20);
  if (!terms || !terms->IsArray() || terms->Empty() || terms->Size() > 20) return badArgument(c.res, "p_terms");
  if (!version) return badArgument(c.res, "p_version");
  // The whole list is checked before anything is written, so one bad term leaves no part of the
  // request stored.
  for (const auto& t : terms->GetArray())
    if (!t.IsString() || codePoints(t.GetString()) < 1 || codePoints(t.GetString()) > 24) return badArgument(c.res, "p_terms");
  std::lock_guard<std::mutex> g(c.b.store.lock());
  Store::Tx tx(c.b.store);
  // A term listed twice in one request is counted twice. On a conflict the row takes over the
  // version of the latest request.
  for (const auto& t : terms->GetArray())
    c.b.store.exec("INSERT INTO noresult_terms (day, term, version, n) VALUES (?, ?, ?, 1) "
                   "ON CONFLICT (day, term) DO UPDATE SET n = n + 1, version = excluded.version",
                   {kstDay(c.b.nowMs()), std::string(t.GetString(), t.GetStringLength()), *version});
  tx.commit();
  c.res.status = 204;
}

// Checks go in a fixed order: an unknown name gives 404 before the body is parsed, and a bad body
// gives 400 before the token is read.
void rpc(Backend& b, const Req& req, Res& res) {
  // Built once and only read afterwards, so requests can share it. A new procedure needs an entry
  // here to be reachable.
  static const std::map<std::string, void (*)(Call&)> procedures{
      {"me", me},
      {"ai_quota_v3", quotaV3},
      {"ai_quota_me", quotaMe},
      {"admin_members", adminMembers},
      {"delete_my_account", deleteAccount},
      {"usage_ping", usagePing},
      {"usage_event", usageEvent},
      {"noresult_add", noresultAdd},
  };
  std::string name = req.matches[1];
  auto it = procedures.find(name);
  if (it == procedures.end())
    return restError(res, 404, "PGRST202", "Could not find the function public." + name + " in the schema cache");
  rapidjson::Document args;
  // An empty body stands for a call without arguments, which procedures such as me accept.
  if (req.body.empty()) args.SetObject();
  else if (!jsonBody(req, args) || !args.IsObject()) return restError(res, 400, "PGRST102", "the body is not a JSON object");
  Member m;
  TokenState token = memberOf(b, req, &m);
  // A token that is not accepted does not stop the call; each procedure decides whether it needs a
  // member.
  Call call{b, args, res, token == TokenState::Ok ? std::optional<Member>(m) : std::nullopt, token};
  it->second(call);
}

// Takes one report or an array of them, without sign-in. One invalid report refuses the whole
// request, since the rows are collected before the database is touched.
void feedback(Backend& b, const Req& req, Res& res) {
  rapidjson::Document body;
  if (!jsonBody(req, body)) return restError(res, 400, "PGRST102", "the body is not JSON");
  rapidjson::Document list;
  list.SetArray();
  // A single object is copied into a one-element list so that the loop below handles both forms.
  if (body.IsObject()) list.PushBack(rapidjson::Value(body, list.GetAllocator()), list.GetAllocator());
  // The cast gives both arms the same type, so items refers to the parsed body without a copy. A
  // body that is neither object nor array leaves list empty and is refused next.
  const rapidjson::Value& items = body.IsArray() ? static_cast<const rapidjson::Value&>(body) : list;
  if (!items.IsArray() || items.Empty() || items.Size() > 50) return restError(res, 400, "22023", "1 to 50 reports at once");
  struct Field {
    const char* name;
    size_t max;
  };
  // The order must match the columns of the INSERT below, because the values are bound by
  // position.
  const Field fields[] = {{"screen", 80}, {"query", 80}, {"choice", 40}, {"memo", 300}, {"app_version", 20}, {"made_at", 40}};
  std::vector<std::vector<Arg>> rows;
  for (const auto& item : items.GetArray()) {
    if (!item.IsObject()) return restError(res, 400, "22023", "a report is not an object");
    std::vector<Arg> row;
    for (const Field& f : fields) {
      const auto* v = json::get(item, f.name);
      if (v && (!v->IsString() || codePoints(v->GetString()) > f.max))
        return restError(res, 400, "22023", std::string("invalid ") + f.name);
      // A field that is absent is stored as an empty text; only a wrong type or an excessive
      // length is an error.
      row.emplace_back(v ? std::string(v->GetString(), v->GetStringLength()) : std::string());
    }
    // Fills the seventh placeholder, received_at, from the server's clock; made_at is the sender's
    // own text.
    row.emplace_back(b.now());
    rows.push_back(std::move(row));
  }
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  for (const auto& row : rows)
    b.store.exec("INSERT INTO feedback (screen, query, choice, memo, app_version, made_at, received_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 row);
  tx.commit();
  res.status = 201;
}

// The token and the list are checked in full although nothing is stored, so a malformed request
// still gets an error. An empty list is accepted.
void storageDelete(Backend& b, const Req& req, Res& res) {
  Member m;
  // The HTTP status is 400 while the body carries "403"; the two are set separately and are not
  // meant to agree.
  if (memberOf(b, req, &m) != TokenState::Ok)
    return reply(res, 400, R"({"statusCode":"403","error":"Unauthorized","message":"invalid signature"})");
  rapidjson::Document body;
  const rapidjson::Value* prefixes = nullptr;
  if (jsonBody(req, body) && body.IsObject()) prefixes = json::get(body, "prefixes");
  if (!prefixes || !prefixes->IsArray() || prefixes->Size() > 1000)
    return reply(res, 400, R"({"statusCode":"400","error":"Bad Request","message":"prefixes: a list of paths"})");
  for (const auto& p : prefixes->GetArray())
    if (!p.IsString()) return reply(res, 400, R"({"statusCode":"400","error":"Bad Request","message":"a path is not a text"})");
  reply(res, 200, "[]");  // this backend keeps no stored objects: nothing to delete
}

}  // namespace

// The handlers keep a reference to b, so it must exist as long as the server handles requests.
// Group 1 of the first pattern is the name that rpc looks up.
void addRestRoutes(httplib::Server& s, Backend& b) {
  s.Post(R"(/rest/v1/rpc/([A-Za-z0-9_]+))", [&b](const Req& q, Res& r) { rpc(b, q, r); });
  s.Post("/rest/v1/feedback", [&b](const Req& q, Res& r) { feedback(b, q, r); });
  s.Delete(R"(/storage/v1/object/([A-Za-z0-9_.-]+))", [&b](const Req& q, Res& r) { storageDelete(b, q, r); });
}

}  // namespace tivra::backend
