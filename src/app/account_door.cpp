// The controller's backend: the settings, the shared client over effect requests, and the account
// door through which the page drives the client by name.
#include "app/app.h"
#include "lib/data/json.h"

namespace tivra {

// Creates the shared account client on first use and lets the page drive it by operation name.
// Server settings count only until that first use; later calls to setServer are ignored.
// accountCall starts an operation, records its outcome in accountLast_ and answers with the
// current state as JSON, so a result that arrives later is read by a further call, for instance
// with "state".
void App::setServer(ServerConfig config) {
  if (!account_) server_ = std::move(config);
}

account::Supa* App::accountSupa() {
  if (!account_) {
    // The session storage is chosen once, when the client is made. The client receives pointers to
    // it, the network and the clock, so they must outlive it.
    Storage* kept = account::pickSessionStorage(flags_.file, &env_.storage, env_.session);
    account_ = std::make_unique<account::SharedClient>(
        server_, gate_, account::SupaOptions{"", "", false, &net_, kept, &env_.clock});
  }
  return account_->get();
}

protocol::Frame App::accountCall(const rapidjson::Value& arg, std::string& answer) {
  std::string op = json::str(arg, "op").value_or("state");
  account::Supa* supa = accountSupa();
  // Starting an operation replaces the single accountLast_ slot, which clears the earlier result;
  // the returned function fills it when the reply comes.
  auto record = [this](std::string op) {
    accountLast_ = AccountLast{std::move(op)};
    return [this](bool ok, std::string code, std::string json) {
      accountLast_.done = true;
      accountLast_.ok = ok;
      accountLast_.code = std::move(code);
      accountLast_.json = std::move(json);
    };
  };
  // An unknown operation, or no configured client, matches no branch and only reports the state.
  if (supa && op == "signIn") {
    auto done = record(op);
    supa->signIn(json::str(arg, "email").value_or(""), json::str(arg, "password").value_or(""),
                 [done](account::Outcome<account::Session> o) { done(o.isOk(), o.isOk() ? "" : o.error->code, "null"); });
  } else if (supa && op == "signOut") {
    auto done = record(op);
    supa->signOut([done](account::Outcome<account::Nothing> o) { done(o.isOk(), o.isOk() ? "" : o.error->code, "null"); });
  } else if (supa && op == "rpc") {
    auto done = record(op);
    const auto* args = json::get(arg, "args");
    supa->rpc(json::str(arg, "fn").value_or(""), args ? json::write(*args) : "{}",
              [done](account::Outcome<account::Json> o) {
                if (!o.isOk()) return done(false, o.error->code, "null");
                // A successful call may carry no document, which is reported as "null".
                done(true, "", *o.value ? json::write(**o.value) : "null");
              });
  }
  // Read after the operation has started, so a sign-in still waiting for its reply shows signedIn
  // false and done false.
  const account::Session* s = supa ? supa->session() : nullptr;
  // accountLast_.json is inserted unquoted, so whatever is stored there must itself be valid JSON;
  // the callbacks store "null" when there is no value.
  answer = std::string("{\"configured\":") + (supa ? "true" : "false") + ",\"signedIn\":" + (s ? "true" : "false") +
           ",\"userId\":" + (s ? json::quote(s->user.id) : "null") + ",\"email\":" + (s ? json::quote(s->user.email) : "null") +
           ",\"last\":{\"op\":" + json::quote(accountLast_.op) + ",\"done\":" + (accountLast_.done ? "true" : "false") +
           ",\"ok\":" + (accountLast_.ok ? "true" : "false") + ",\"code\":" + json::quote(accountLast_.code) +
           ",\"json\":" + accountLast_.json + "}}";
  return take();
}

}  // namespace tivra
