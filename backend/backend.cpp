// The backend context, replies, members, sessions and the door of every request.
#include "backend.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include "lib/data/json.h"

namespace tivra::backend {
namespace {

// Always UTC, as the "Z" says: 86399 becomes "1970-01-01T23:59:59Z". gmtime_r fills a local
// struct, where gmtime would share one between threads.
std::string isoTime(int64_t secs) {
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string anonToken(const Signer& s, const std::string& issuer) {
  // iat is a constant rather than the clock, so the claims stay the same at every start, and there
  // is no exp.
  return s.sign("{\"iss\":" + json::quote(issuer) + ",\"role\":\"anon\",\"iat\":1700000000}");
}

}  // namespace

// Members are initialised in the order the struct declares them. opt must stay first, because
// store and signer read from it and o has been moved away by then.
Backend::Backend(Options o, const std::string& publicUrl)
    : opt(std::move(o)), store(opt.db), signer(Signer::fromFile(opt.keyFile)), issuer(publicUrl + "/auth/v1") {
  anonKey = opt.anonKey.empty() ? anonToken(signer, "tivra-backend") : opt.anonKey;
  // Kept as a replaceable function, so the clock can be swapped; now() turns its milliseconds into
  // whole seconds.
  nowMs = [] {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  };
}

void Backend::log(const std::string& line) {
  // A mutex of its own, apart from the store's, so that a line can be logged while the store is
  // locked, as sendCode does.
  std::lock_guard<std::mutex> g(logMutex);
  std::cerr << isoTime(now()) << " " << line << std::endl;
}

void reply(httplib::Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_content(json, "application/json");
}

bool jsonBody(const httplib::Request& req, rapidjson::Document& doc) {
  return !req.body.empty() && json::parse(req.body, doc);
}

size_t codePoints(std::string_view s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped. "é" is C3 A9: C3 counts, A9
  // does not, so the length is 1.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::optional<std::string> cleanEmail(const rapidjson::Value* v) {
  auto s = json::str(v);
  if (!s) return std::nullopt;
  std::string e = *s;
  while (!e.empty() && (e.back() == ' ' || e.back() == '\t')) e.pop_back();
  size_t a = 0;
  while (a < e.size() && (e[a] == ' ' || e[a] == '\t')) ++a;
  e = e.substr(a);
  // Folds ASCII letters only. Accounts are looked up by this exact text, so each address has to
  // pass through here first.
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  size_t at = e.find('@');
  if (e.empty() || e.size() > 254 || at == 0 || at == std::string::npos || e.find('@', at + 1) != std::string::npos)
    return std::nullopt;
  // Line breaks are barred along with spaces and quotes; the address is later written into mail
  // headers and log lines, where one would start a new line.
  if (e.find_first_of(" \t\r\n<>\"'") != std::string::npos) return std::nullopt;
  // Starting two past the "@" demands at least one character before the dot: in "a@.c" the "@" is
  // at 1, the search starts at 3 and misses the dot at 2.
  size_t dot = e.find('.', at + 2);
  // The first dot found must not be the last character either.
  if (dot == std::string::npos || dot + 1 >= e.size()) return std::nullopt;
  return e;
}

TokenState memberOf(Backend& b, const httplib::Request& req, Member* out) {
  std::string h = req.get_header_value("Authorization");
  if (!h.starts_with("Bearer ")) return TokenState::Missing;
  std::string token = h.substr(7);
  if (sameText(token, b.anonKey)) return TokenState::Missing;  // the public key is nobody
  rapidjson::Document claims;
  if (!b.signer.verify(token, claims)) return TokenState::Invalid;
  auto sub = json::str(claims, "sub");
  auto sid = json::str(claims, "session_id");
  auto exp = json::num(claims, "exp");
  // A good signature is not enough: the anonymous key is signed by the same signer, but its issuer
  // and role fail here.
  if (json::str(claims, "iss") != b.issuer || json::str(claims, "aud") != "authenticated" ||
      json::str(claims, "role") != "authenticated" || !sub || !sid || !exp)
    return TokenState::Invalid;
  // Expiry is tested after the signature and claims, so Expired is reported only for a token this
  // backend really issued.
  if (*exp <= static_cast<double>(b.now())) return TokenState::Expired;
  // The function locks the store itself, so callers must not hold the lock: std::mutex cannot be
  // taken twice by one thread.
  std::lock_guard<std::mutex> g(b.store.lock());
  // The session must exist, belong to the token's user and not be revoked. This is how a logout
  // takes effect before the token runs out.
  auto rows = b.store.query(
      "SELECT u.email FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.id = ? AND s.user_id = ? AND s.revoked = 0",
      {*sid, *sub});
  if (rows.empty()) return TokenState::Invalid;
  *out = Member{*sub, rows[0].text(0).value_or(""), *sid};
  return TokenState::Ok;
}

std::string userJson(Backend& b, const std::string& userId) {
  // Takes no lock; the caller must hold the store's.
  auto rows = b.store.query("SELECT email, created_at, confirmed_at, last_sign_in FROM users WHERE id = ?", {userId});
  if (rows.empty()) return "null";
  const Row& r = rows[0];
  // An empty column becomes JSON null; otherwise the stored seconds become a quoted ISO time.
  auto when = [&](size_t i) { return r.text(i) ? json::quote(isoTime(r.integer(i))) : std::string("null"); };
  std::string email = json::quote(r.text(0).value_or(""));
  return "{\"id\":" + json::quote(userId) + ",\"aud\":\"authenticated\",\"role\":\"authenticated\",\"email\":" + email +
         ",\"email_confirmed_at\":" + when(2) + ",\"created_at\":" + when(1) + ",\"last_sign_in_at\":" + when(3) +
         ",\"identities\":[{\"provider\":\"email\",\"identity_id\":" + json::quote(userId) + ",\"email\":" + email + "}]}";
}

std::string issueSession(Backend& b, const std::string& userId, const std::string& email) {
  std::string sid = newUuid();
  // Stored first, because the refresh token written by sessionReply refers to this session.
  b.store.exec("INSERT INTO sessions (id, user_id, created_at) VALUES (?, ?, ?)", {sid, userId, b.now()});
  return sessionReply(b, userId, email, sid);
}

std::string sessionReply(Backend& b, const std::string& userId, const std::string& email, const std::string& sid) {
  int64_t now = b.now();
  std::string refresh = randomToken(32);
  // Only the hash is kept, so the plain token exists nowhere but in the reply. refreshGrant hashes
  // what it receives and searches for that.
  b.store.exec("INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)",
               {sha256Hex(refresh), sid, now});
  // Must come before userJson below, so that the reply shows the new time. It runs on a refresh as
  // well as on a sign-in.
  b.store.exec("UPDATE users SET last_sign_in = ? WHERE id = ?", {now, userId});
  // With now at 1000 and a lifetime of 3600, exp is 4600, and memberOf refuses the token from
  // second 4600 on.
  int64_t exp = now + b.opt.tokenLifetime;
  std::string access = b.signer.sign("{\"iss\":" + json::quote(b.issuer) + ",\"aud\":\"authenticated\",\"sub\":" +
                                     json::quote(userId) + ",\"email\":" + json::quote(email) +
                                     ",\"role\":\"authenticated\",\"session_id\":" + json::quote(sid) +
                                     ",\"iat\":" + std::to_string(now) + ",\"exp\":" + std::to_string(exp) + "}");
  return "{\"access_token\":" + json::quote(access) + ",\"token_type\":\"bearer\",\"expires_in\":" +
         std::to_string(b.opt.tokenLifetime) + ",\"expires_at\":" + std::to_string(exp) + ",\"refresh_token\":" +
         json::quote(refresh) + ",\"user\":" + userJson(b, userId) + "}";
}

void setUpServer(httplib::Server& s, Backend& b) {
  s.set_payload_max_length(256 * 1024);
  // An idle connection keeps a server thread busy, so it is dropped after two seconds.
  s.set_keep_alive_timeout(2);
  s.set_pre_routing_handler([&b](const httplib::Request& req, httplib::Response& res) {
    // Set before any check, so that refusals carry these headers too; without them a browser hides
    // the error from the page.
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Access-Control-Allow-Headers", "apikey, authorization, content-type, accept, prefer, x-client-info");
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    // Browsers send this preflight without the apikey header, so it has to be answered before the
    // key is checked.
    if (req.method == "OPTIONS") {
      res.status = 204;
      return httplib::Server::HandlerResponse::Handled;
    }
    bool link = req.method == "GET" && req.path == "/auth/v1/verify";  // opened from the log, no key
    if (!link && !sameText(req.get_header_value("apikey"), b.anonKey)) {
      reply(res, 401, R"({"message":"Invalid API key","hint":"send the public key of this backend as apikey"})");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // Handlers that already wrote a JSON error keep it; only replies with an empty body, such as
    // the server's own 404 or 413, are filled in.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string msg = res.status == 404 ? "not found" : res.status == 413 ? "payload too large" : "request refused";
    reply(res, res.status, "{\"code\":" + std::to_string(res.status) + ",\"message\":" + json::quote(msg) + "}");
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([&b](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      // Rethrowing is the only way to reach the exception behind the pointer. Its text goes to the
      // log, and the client gets a fixed message.
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    b.log("error " + req.method + " " + req.path + ": " + what);
    reply(res, 500, R"({"code":500,"message":"internal error"})");
  });
  s.set_logger([&b](const httplib::Request& req, const httplib::Response& res) {
    // Logs the path without its query, so the code in a verification link stays out of the log.
    b.log(req.method + " " + req.path + " " + std::to_string(res.status));
  });
  // The routes and handlers hold b by reference, so it must outlive the server.
  addAuthRoutes(s, b);
  addRestRoutes(s, b);
  addAskRoute(s, b);
}

}  // namespace tivra::backend
