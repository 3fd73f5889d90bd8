// What the page sends without an account, always with the public key: the daily usage ping and the
// event counts; and the one request helper of reports and usage.
#include "app/app.h"

#include "lib/data/json.h"
#include "lib/data/version.h"
#include "lib/text/utf16.h"
#include "lib/usage/usage.h"

namespace tivra {

namespace P = protocol;

namespace {
// Sends the installation's daily ping and its stored event counts through anonPost. startUsage
// arms two timers: one runs pingOnceToday, the other runs startUsageEvents, which flushes and arms
// itself again. The shared state lives in env_.storage and is read afresh after a successful
// reply, because it may have changed while the request was under way. Events go out one at a time,
// each request starting after the previous one succeeded.
constexpr bool kUsageLive = true, kEventsLive = true;
constexpr const char* kPingTimer = "usage.ping";
constexpr const char* kEventsTimer = "usage.events";
// A request that did not complete counts as failed whatever its status field holds.
bool ok2xx(const account::HttpReply& r) { return r.completed && r.status >= 200 && r.status < 300; }
}  // namespace

void App::anonPost(const std::string& path, const std::string& body, bool minimal, std::function<void(account::HttpReply)> done) {
  // The paths passed in begin with a slash, so trailing slashes on the configured address would
  // double it.
  std::string base = server_.url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  account::HttpRequest req{"POST", base + path, {{"Content-Type", "application/json"}, {"apikey", server_.anonKey},
                                                  {"Authorization", "Bearer " + server_.anonKey}}, body};
  if (minimal) req.headers.push_back({"Prefer", "return=minimal"});
  net_.fetch(std::move(req), std::move(done));
}

void App::startUsage(const std::string& host) {
  if (!kUsageLive || !serverConfigured()) return;
  // The desktop build skips the host test. Elsewhere, a host that isn't countable arms neither
  // timer.
  if (!flags_.desktop && !countableHost(host)) return;
  net_.setTimer(kPingTimer, kPingDelayMs, [this] { pingOnceToday(); });
  net_.setTimer(kEventsTimer, kEventsDelayMs, [this] { startUsageEvents(); });
}

void App::startUsageEvents() {
  flushEvents();
  // Set again without waiting for the replies of the flush just started.
  net_.setTimer(kEventsTimer, kEventsEveryMs, [this] { startUsageEvents(); });
}

void App::pingOnceToday(std::function<void(bool)> done) {
  auto answer = [done](bool v) {
    if (done) done(v);
  };
  if (!serverConfigured()) return answer(false);
  std::string id = installId(env_.storage, env_.random);
  UsageState s = readUsage(env_.storage);
  std::string today = seoulDay(env_.clock.nowMs());
  if (s.off || s.last == today) return answer(false);
  std::string body = "{\"p_install\":" + json::quote(id) + ",\"p_kind\":" +
                     json::quote(usageKind(flags_.desktop, false, flags_.coarse)) + ",\"p_version\":" +
                     json::quote(u16Slice(APP_VERSION, 0, 20)) + "}";
  anonPost("/rest/v1/rpc/usage_ping", body, false, [this, today, answer](account::HttpReply r) {
    // The day is stored only after a 2xx reply, so a failed ping leaves the day open for another
    // try.
    if (!ok2xx(r)) return answer(false);
    UsageState now = readUsage(env_.storage);
    // An empty id means the usage record was cleared during the request; writing now would bring
    // it back. The ping itself still counts as done.
    if (now.id.empty()) return answer(true);
    now.last = today;
    writeUsage(env_.storage, now);
    answer(true);
  });
}

void App::flushEvents(std::function<void(long)> done) {
  auto answer = [done](long n) {
    if (done) done(n);
  };
  if (!kEventsLive || !serverConfigured()) return answer(0);
  EventCounts e = readEvents(env_.storage);
  // Both paths below write e back, so the counts dropped here also disappear from storage when
  // nothing is sent.
  dropScreenCounts(e);
  double now = env_.clock.nowMs();
  if (!usageEnabled(env_.storage) || (e.lastSent > 0 && now - e.lastSent < kEventsEveryMs)) {
    writeEvents(env_.storage, e);
    return answer(0);
  }
  // Stored before the first request, so a failed flush also waits out the interval and a second
  // call made meanwhile returns 0.
  e.lastSent = now;
  writeEvents(env_.storage, e);
  size_t n = std::min(e.counts.size(), kEventsPerFlush);
  auto batch = std::make_shared<std::vector<std::pair<std::string, long>>>(e.counts.begin(), e.counts.begin() + static_cast<long>(n));
  auto sent = std::make_shared<long>(0);
  // The closure holds a shared pointer to itself, a cycle that keeps it alive between replies.
  // Both endings must set *step to null, or the closure and its batch are never freed.
  auto step = std::make_shared<std::function<void(size_t)>>();
  *step = [this, batch, sent, step, answer](size_t i) {
    if (i == batch->size()) {
      // Clearing the shared step frees this very closure: take what the answer needs first.
      auto finish = answer;
      long nSent = *sent;
      *step = nullptr;
      return finish(nSent);
    }
    std::string key = (*batch)[i].first;
    long count = (*batch)[i].second;
    // The key is split at its first bar: "a|b|c" gives event "a" and item "b|c". A key without a
    // bar is sent whole as the event with an empty item.
    size_t bar = key.find('|');
    std::string body = "{\"p_event\":" + json::quote(key.substr(0, bar)) + ",\"p_item\":" +
                       json::quote(bar == std::string::npos ? "" : key.substr(bar + 1)) + ",\"p_n\":" + std::to_string(count) + "}";
    anonPost("/rest/v1/rpc/usage_event", body, false, [this, batch, sent, step, answer, key, count, i](account::HttpReply r) {
      if (!ok2xx(r)) {
        *step = nullptr;
        return answer(*sent);  // the rest waits for the next flush
      }
      // Subtracts what was sent instead of deleting the entry: if 3 were sent and 2 more arrived
      // meanwhile, 5 - 3 leaves 2 for a later flush. Entries that reach zero are erased.
      EventCounts cur = readEvents(env_.storage);
      for (auto& c : cur.counts)
        if (c.first == key) c.second -= count;  // counts added meanwhile stay
      std::erase_if(cur.counts, [](const auto& c) { return c.second <= 0; });
      writeEvents(env_.storage, cur);
      ++*sent;
      (*step)(i + 1);
    });
  };
  (*step)(0);
}

}  // namespace tivra
