// The backend's shared context and the helpers every route uses: replies, JSON bodies, the public
// key at the door, members from their access tokens, sessions and the log.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>
#include <rapidjson/document.h>

#include "options.h"
#include "secrets.h"
#include "store.h"

namespace tivra::backend {

struct Backend {
  Options opt;
  Store store;
  Signer signer;
  std::string anonKey;  // the public key the page must send
  std::string issuer;   // the public address followed by "/auth/v1"
  std::function<double()> nowMs;
  std::mutex logMutex;

  Backend(Options o, const std::string& publicUrl);
  int64_t now() const { return static_cast<int64_t>(nowMs() / 1000); }
  // One line to the log (standard error), with the time.
  void log(const std::string& line);
};

// A JSON reply.
void reply(httplib::Response& res, int status, const std::string& json);
// The request body as a JSON value; false for an empty or malformed body.
bool jsonBody(const httplib::Request& req, rapidjson::Document& doc);

// The member behind a request's access token.
struct Member {
  std::string id, email, sessionId;
};
enum class TokenState { Ok, Missing, Invalid, Expired };
TokenState memberOf(Backend& b, const httplib::Request& req, Member* out);

// A new session for a user (inside the caller's transaction): the auth reply with both tokens.
std::string issueSession(Backend& b, const std::string& userId, const std::string& email);
// Fresh tokens for an existing session (a refresh), inside the caller's transaction.
std::string sessionReply(Backend& b, const std::string& userId, const std::string& email, const std::string& sid);
// The user record of the auth replies.
std::string userJson(Backend& b, const std::string& userId);

// Lower-case, trimmed e-mail address when it looks like one (one "@", a dot after it, no spaces,
// at most 254 characters); none otherwise.
std::optional<std::string> cleanEmail(const rapidjson::Value* v);
// Length in code points of UTF-8 text.
size_t codePoints(std::string_view s);

void addAuthRoutes(httplib::Server& s, Backend& b);
void addRestRoutes(httplib::Server& s, Backend& b);
void addAskRoute(httplib::Server& s, Backend& b);
// The door (public key, CORS, size limit, JSON errors) and every route.
void setUpServer(httplib::Server& s, Backend& b);

}  // namespace tivra::backend
