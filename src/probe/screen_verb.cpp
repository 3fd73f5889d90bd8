// Probe verb "screen": opens the screen a query leads to and prints its answer fields as JSON.
// screen {"query": "경련 4세 16kg", "kind"?: "sheet", "open"?: "drug:<id>", ...the opener's own fields}
// Each kind of screen answers through its opener (probe/screen.h); the first that opens one wins.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "lib/data/json.h"
#include "probe/screen.h"

namespace tivra::probe {
namespace {

struct Entry {
  std::string kind;
  int rank;
  ScreenFn fn;
};
std::vector<Entry>& openers() {
  static std::vector<Entry> v;
  return v;
}

std::string screenVerb(Context& ctx, const rapidjson::Value& arg) {
  if (!json::str(json::get(arg, "query"))) throw std::runtime_error("screen expects {\"query\", \"kind\"?}");
  auto kind = json::str(json::get(arg, "kind"));
  // A row named to open ("drug:<id>") is opened by the opener of its kind, whatever claims the query.
  if (auto open = json::str(json::get(arg, "open")); open && !kind && open->find(':') != std::string::npos)
    kind = open->substr(0, open->find(':'));
  std::vector<Entry> order = openers();
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
  for (const Entry& e : order) {
    if (kind && *kind != e.kind) continue;
    if (auto out = e.fn(ctx, arg)) return *out;
  }
  throw std::runtime_error(kind ? "no " + *kind + " screen opens for this query" : "no screen opens for this query");
}

const Verb kScreen("screen", screenVerb);

}  // namespace

ScreenOpener::ScreenOpener(const char* kind, int rank, ScreenFn fn) { openers().push_back({kind, rank, std::move(fn)}); }

}  // namespace tivra::probe
