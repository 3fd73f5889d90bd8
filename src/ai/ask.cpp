// Cleaning a question, sending it with its evidence, and reading the allowance.
#include "ai/ask.h"

#include "account/pii.h"
#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"

namespace tivra::ai {
namespace {

// Turns typed text into a request for the `ask` function and reads the daily allowance, giving
// each outcome to the caller's callback as a result value. Text is trimmed, cut to its limit and
// checked for personal data before a request body is built. Both client calls fetch the backend
// client anew and need a session; without one they answer "auth" at once. Callbacks can therefore
// run before ask or quota returns, and callers must allow for that.
std::string cut(std::string_view text, size_t n) { return u16Slice(jsTrim(text), 0, static_cast<long>(n)); }

AskResult resultOf(std::string kind) {
  AskResult r;
  r.kind = std::move(kind);
  return r;
}

}  // namespace

std::optional<std::string> cleanAsk(std::string_view text, std::string_view mode) {
  std::string s = cut(text, mode == "free" ? kAiMaxFree : kAiMaxQuestion);
  if (s.empty()) return std::nullopt;
  return s;
}

std::string followUpQuestion(std::string_view previous, std::string_view question) {
  static const std::string head = "앞 질문: ", join = "\n이어서: ";
  std::string q = cut(question, kAiMaxQuestion);
  std::string prev = jsTrim(previous);
  // The room for the previous question is what the two labels and the new question leave. The
  // labels take 6 units each, so a 100-unit question leaves 500 - 112 = 388, and one of 488 or
  // more is sent alone.
  size_t fixed = u16Length(head) + u16Length(join) + u16Length(q);
  if (prev.empty() || fixed >= kAiMaxQuestion) return q;
  // Trimmed a second time because the cut can fall just after a blank.
  prev = jsTrim(u16Slice(prev, 0, static_cast<long>(kAiMaxQuestion - fixed)));
  if (prev.empty()) return q;
  return head + prev + join + q;
}

std::vector<HistoryTurn> cleanHistory(const std::vector<HistoryTurn>& turns) {
  std::vector<HistoryTurn> kept;
  for (const auto& t : turns) {
    HistoryTurn c{cut(t.q, kAiMaxFree), cut(t.a, kAiHistoryAnswer)};
    // The check runs on the cut text, which is exactly what would be sent. A turn is dropped
    // whole, so a question is never sent without its answer.
    if (c.q.empty() || c.a.empty() || account::questionPii(c.q) || account::questionPii(c.a)) continue;
    kept.push_back(std::move(c));
  }
  // The limit is applied after the filter, so if the last of three turns is dropped, the first two
  // are still sent.
  if (kept.size() > kAiHistoryTurns) kept.erase(kept.begin(), kept.end() - kAiHistoryTurns);
  return kept;
}

bool AiClient::signedIn() const {
  account::Supa* supa = getSupa_();
  return supa && supa->hasSession();
}

void AiClient::ask(const AskRequest& request, std::function<void(AskResult)> done) {
  account::Supa* supa = getSupa_();
  if (!supa || !supa->hasSession()) return done(resultOf("auth"));
  // Anything but "free" becomes "card", and this one value sets the length limit, the body's
  // extras and how the reply is read.
  std::string mode = request.mode == "free" ? "free" : "card";
  auto question = cleanAsk(request.question, mode);
  if (!question) return done(resultOf("bad_request"));
  if (account::questionPii(*question)) return done(resultOf("pii"));
  std::string body = "{\"mode\":" + json::quote(mode) + ",\"question\":" + json::quote(*question);
  // Evidence goes only with card questions and history only with free ones; whatever the request
  // holds for the other mode is ignored.
  if (mode == "card") {
    if (request.context) body += ",\"context\":" + askContextJson(*request.context);
  } else {
    auto history = cleanHistory(request.history);
    if (!history.empty()) {
      body += ",\"history\":[";
      for (size_t i = 0; i < history.size(); ++i)
        body += (i ? "," : "") + std::string("{\"q\":") + json::quote(history[i].q) + ",\"a\":" +
                json::quote(history[i].a) + "}";
      body += "]";
    }
  }
  if (device_)
    if (auto id = device_()) body += ",\"device\":" + json::quote(*id);
  body += "}";
  // The mode is captured by value because the reply may arrive after the caller's request is gone.
  supa->invoke("ask", body, [mode, done = std::move(done)](account::Outcome<account::InvokeReply> o) {
    if (!o.isOk()) return done(resultOf(o.error->code == "auth_invalid" ? "auth" : "network"));
    done(toAskResult(o.value->status, o.value->json.get(), mode));
  });
}

void AiClient::quota(std::function<void(QuotaResult)> done) {
  account::Supa* supa = getSupa_();
  if (!supa || !supa->hasSession()) return done({"auth", std::nullopt});
  std::optional<std::string> device = device_ ? device_() : std::nullopt;
  std::string args = "{\"p_device\":" + (device ? json::quote(*device) : std::string("null")) + "}";
  supa->rpc("ai_quota_v3", args, [supa, done = std::move(done)](account::Outcome<account::Json> o) {
    if (o.isOk()) {
      const rapidjson::Value* reply = o.value->get();
      if (reply && reply->IsObject()) {
        // Only an explicit false means signed out; a missing or non-boolean field leaves the
        // decision to parseQuotaV3.
        const auto* signedIn = json::get(*reply, "signed_in");
        if (signedIn && signedIn->IsBool() && !signedIn->GetBool()) return done({"auth", std::nullopt});
      }
      auto q = parseQuotaV3(reply);
      return done(q ? QuotaResult{"ok", q} : QuotaResult{"network", std::nullopt});
    }
    const account::AccountError& e = *o.error;
    if (e.code == "auth_invalid") return done({"auth", std::nullopt});
    // The older procedure is tried only when the new one does not exist on the server (PostgREST's
    // PGRST202, or a 404). Other failures end here as "network".
    if (e.pgCode != "PGRST202" && e.status != 404) return done({"network", std::nullopt});
    supa->rpc("ai_quota_me", "{}", [done](account::Outcome<account::Json> legacy) {
      if (!legacy.isOk()) return done({legacy.error->code == "auth_invalid" ? "auth" : "network", std::nullopt});
      const rapidjson::Value* n = legacy.value->get();
      if (!n || !n->IsNumber()) return done({"network", std::nullopt});
      done({"ok", legacyQuota(n->GetDouble())});
    });
  });
}

}  // namespace tivra::ai
