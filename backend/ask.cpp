// The AI function `ask`: the door (member, confirmed, not suspended), the request's checks (size,
// mode, personal data), the allowance per member and per device, and the answer: the evidence lines
// that share the most words with the question, quoted with their line marks. No model runs here.
#include <mutex>
#include <set>

#include "account/pii.h"
#include "backend.h"
#include "lib/ai/device.h"
#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "quota.h"
#include "quote.h"

namespace tivra::backend {
namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// Lengths are UTF-16 units, the way JavaScript counts a string. Only kMaxEvidence is a total over
// several fields.
constexpr size_t kMaxCard = 500, kMaxFree = 2000, kMaxHistoryQ = 2000, kMaxHistoryA = 4000, kMaxEvidence = 12000;

const char* kFreeAnswer = "티브라에 근거 없음 — 이 로컬 서버에는 언어 모델이 없어 자유 질문에는 답하지 않습니다.";
const char* kNoLine = "티브라에 근거 없음 — 질문과 같은 말이 든 근거 줄을 찾지 못했습니다.";
const char* kQuoted = "질문과 같은 말이 가장 많이 든 근거 줄입니다 (이 로컬 서버는 언어 모델 없이 근거 줄만 인용합니다).";

void refuse(Res& res, int status, const std::string& error, const std::string& extra = "") {
  // extra is pasted in raw, so it must be empty or start with a comma: "quota" with ,"limit":20
  // gives {"error":"quota","limit":20}.
  reply(res, status, "{\"error\":" + json::quote(error) + extra + "}");
}

// What is wrong with the request, as the error field; "" when it is sound.
std::string checkRequest(const rapidjson::Value& body, const std::string& mode, std::optional<std::string>* device) {
  auto question = json::str(body, "question");
  // Text made only of white space counts as no question. Past this point the field is known to be
  // a string, and ask() relies on that when it dereferences it again.
  if (!question || jsTrim(*question).empty()) return "bad_request";
  if (u16Length(*question) > (mode == "free" ? kMaxFree : kMaxCard)) return "too_long";
  if (account::questionPii(*question)) return "pii";
  if (const auto* d = json::get(body, "device")) {
    if (!d->IsString() || !isUuidV4(d->GetString())) return "bad_request";
    std::string id = d->GetString();
    // One device must always count under one spelling, so hex letters are folded to lower case:
    // 'A' is 65, and 65 + 32 is 97, 'a'.
    for (char& c : id)
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
    *device = id;
  }
  if (mode == "card") {
    const auto* ctx = json::get(body, "context");
    // A card question without a context is accepted; it then has no evidence lines and gets the
    // kNoLine answer.
    if (!ctx) return "";
    const auto* cards = json::get(*ctx, "cards");
    if (!ctx->IsObject() || !cards || !cards->IsArray() || cards->Size() > 5) return "bad_request";
    // The limit holds for all cards together: five cards of 2400 units each make exactly 12000 and
    // pass, and one more unit is too long.
    size_t total = 0;
    for (const auto& c : cards->GetArray()) {
      auto title = json::str(c, "title");
      auto text = json::str(c, "text");
      if (!c.IsObject() || !json::str(c, "id") || !title || !text) return "bad_request";
      total += u16Length(*title) + u16Length(*text);
    }
    if (total > kMaxEvidence) return "too_long";
    return "";
  }
  const auto* history = json::get(body, "history");
  if (!history) return "";
  // Earlier turns are only checked here; no answer is built from them.
  if (!history->IsArray() || history->Size() > 2) return "bad_request";
  for (const auto& t : history->GetArray()) {
    auto q = json::str(t, "q");
    auto a = json::str(t, "a");
    if (!q || !a) return "bad_request";
    if (u16Length(*q) > kMaxHistoryQ || u16Length(*a) > kMaxHistoryA) return "too_long";
    // Both sides of an earlier turn are searched for personal data, since the client sends the
    // answer text as well.
    if (account::questionPii(*q) || account::questionPii(*a)) return "pii";
  }
  return "";
}

std::string sourcesOf(const rapidjson::Value& body, const std::vector<EvidenceLine>& quoted) {
  // Static, so the pattern is built once. It lets "S12" through but neither "S" nor "s12".
  static const JsRegex sourceId = JsRegex::literal(R"(^S\d+$)");
  // The items that were really quoted; a card whose id is not among them adds no sources.
  std::set<std::string> items;
  for (const auto& l : quoted) items.insert(l.item);
  // A vector rather than a set, so sources keep the order in which the cards name them while
  // repeats are dropped.
  std::vector<std::string> out;
  const auto* cards = json::get(json::get(body, "context"), "cards");
  if (cards && cards->IsArray())
    for (const auto& c : cards->GetArray())
      if (items.count(json::str(c, "id").value_or("")))
        for (const auto& s : json::strList(c, "sources"))
          if (sourceId.test(s) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  std::string list;
  for (const auto& s : out) list += (list.empty() ? "" : ",") + json::quote(s);
  return "[" + list + "]";
}

void ask(Backend& b, const Req& req, Res& res) {
  Member m;
  if (memberOf(b, req, &m) != TokenState::Ok) return refuse(res, 401, "auth");
  {
    // memberOf has taken and released this same lock by now. The block ends before the body is
    // parsed, so other requests do not wait for that work.
    std::lock_guard<std::mutex> g(b.store.lock());
    auto rows = b.store.query("SELECT confirmed_at, status FROM users WHERE id = ?", {m.id});
    if (rows.empty()) return refuse(res, 401, "auth");
    // An empty confirmed_at means the address was never confirmed by a code.
    if (!rows[0].text(0)) return refuse(res, 403, "email_unconfirmed");
    if (rows[0].text(1) == "banned") return refuse(res, 403, "banned");
  }
  rapidjson::Document body;
  if (!jsonBody(req, body) || !body.IsObject()) return refuse(res, 400, "bad_request");
  auto mode = json::str(body, "mode");
  // A missing mode equals neither word and is refused here too, so *mode has a value from here on.
  if (mode != "card" && mode != "free") return refuse(res, 400, "bad_request");
  std::optional<std::string> device;
  std::string problem = checkRequest(body, *mode, &device);
  if (!problem.empty()) return refuse(res, 400, problem);

  // The lock is held from reading the allowance to the commit; otherwise two requests at once
  // could both spend the last question.
  std::lock_guard<std::mutex> g(b.store.lock());
  Store::Tx tx(b.store);
  Allowance a = allowance(b, m.id, device);
  std::string limit = ",\"limit\":" + std::to_string(a.limit);
  if (a.monthFull) return refuse(res, 503, "month_cap");
  if (a.attempts >= kAttemptsDaily) return refuse(res, 429, "quota", ",\"scope\":\"attempts\"" + limit);
  if (a.remaining <= 0) return refuse(res, 429, "quota", ",\"scope\":\"user\"" + limit);
  // The device limit applies only when the request named a device; without one, deviceRemaining is
  // not looked at.
  if (a.deviceRemaining && *a.deviceRemaining <= 0) return refuse(res, 429, "quota", ",\"scope\":\"device\"" + limit);
  // Every request that gets this far costs an attempt, even if no line is found. A question is
  // charged only further down, when there is something to quote.
  countAttempt(b, m.id);

  std::vector<EvidenceLine> quoted;
  if (*mode == "card")
    if (const auto* ctx = json::get(body, "context")) quoted = bestLines(*json::str(body, "question"), evidenceLines(*ctx));
  std::string answer = *mode == "free" ? kFreeAnswer : kNoLine;
  std::string quotes;
  if (!quoted.empty()) {
    countQuestion(b, m.id, device);
    // The allowance was read before this question was counted, so the figure for the reply is
    // lowered by hand: 5 left becomes 4.
    a.remaining -= 1;
    answer = kQuoted;
    for (const auto& l : quoted) {
      answer += "\n[L" + std::to_string(l.number) + "]";
      quotes += (quotes.empty() ? "" : ",") + json::quote(std::to_string(l.number)) + ":" + json::quote(l.text);
    }
  }
  tx.commit();
  std::string out = "{\"ok\":true,\"mode\":" + json::quote(*mode) + ",\"answer\":" + json::quote(answer) +
                    ",\"noEvidence\":true,\"remaining\":" + std::to_string(a.remaining) + limit;
  // Without quoted lines the reply has neither quotes nor sources, rather than empty ones.
  if (!quoted.empty()) out += ",\"quotes\":{" + quotes + "},\"sources\":" + sourcesOf(body, quoted);
  reply(res, 200, out + "}");
}

}  // namespace

void addAskRoute(httplib::Server& s, Backend& b) {
  s.Post("/functions/v1/ask", [&b](const Req& q, Res& r) { ask(b, q, r); });
}

}  // namespace tivra::backend
