// The probe's openers of set and dictionary screens ({"open": "set:<id>"} or {"open": "dict:<code>"};
// without it Enter opens the top row when it is a set), and the safety facts and chosen product of a
// drug: the answer, the copy texts, the DUR tags, pairs, recalls, lactation level, and the product a
// screen shows for the patient of the query.
#include <memory>

#include "app/app.h"
#include "app/memory_env.h"
#include "app/product_pick.h"
#include "app/rx_answer.h"
#include "lib/data/json.h"
#include "lib/dur/recall.h"
#include "lib/lactation/level.h"
#include "lib/pick/pname.h"
#include "probe/blocks_json.h"
#include "probe/data.h"
#include "probe/open_row.h"
#include "probe/screen.h"
#include "ui/html.h"

namespace tivra::probe {
namespace {

std::string field(const char* name, const std::string& value) { return json::quote(name) + ":" + json::quote(value); }
std::string list(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + json::quote(v[i]);
  return out + "]";
}

struct Opened {
  MemoryEnv mem;
  std::unique_ptr<App> app;
};

// A fresh controller with the query typed and the row opened (the dictionary handed over first).
void openIn(Context& ctx, Opened& o, const rapidjson::Value& arg, bool withDict) {
  probeData(ctx);
  std::shared_ptr<const AppData> data(ctx.data, static_cast<const AppData*>(ctx.data.get()));
  o.app = std::make_unique<App>(data, o.mem.env());
  App& app = *o.app;
  app.start();
  if (withDict) {
    if (auto text = readDataFile(ctx.dataDir, "dict.json")) app.setDict(std::move(*text), std::nullopt);
  }
  std::string query = json::str(json::get(arg, "query")).value_or("");
  std::string box = ",\"box\":" + json::quote(query);
  auto send = [&](const std::string& e) {
    if (auto ev = protocol::readEvent(e.substr(0, e.size() - 1) + box + "}")) app.handle(*ev);
  };
  typeAndOpen(app, send, query, json::str(json::get(arg, "open")));
}

std::string copyJson(App& app) {
  auto copy = app.shownCopy();
  return field("copy", copy ? copy->text : "") + "," + field("emr", copy ? copy->emr : "") + "," +
         field("care", copy ? copy->care : "");
}

// The DUR tags (with "●" when hot), pairs, recalls of the product and the lactation level of a drug.
std::string drugSafetyJson(App& app, const Drug& drug, const Product* product) {
  const SafetyFacts& f = app.safety();
  std::optional<double> age = app.rxPatient().ageMonths;
  std::vector<std::string> tags, pairs, recalls;
  if (f.dur()) {
    for (auto& t : f.dur()->drugTags(drug, age)) tags.push_back((t.hot ? "● " : "") + t.tag);
    if (product)
      for (auto& t : f.dur()->productTags(*product, age))
        if (t.tag == TAG_NO_SPLIT) tags.push_back(t.tag);
    for (auto& p : f.dur()->pairs(f.dur()->codesOf("drug", drug.id))) pairs.push_back(p.name + (p.why.empty() ? "" : " — " + p.why));
  }
  if (product)
    for (auto& r : recallOf(f.recallFile(), product->item_seq)) recalls.push_back(recallDate(r.date) + " " + r.reason);
  std::string lact = "none";
  if (f.lactation)
    if (auto it = f.lactation->drugs.find(drug.id); it != f.lactation->drugs.end()) lact = lactationLevel(it->second.sentences);
  return "{\"dur\":" + list(tags) + ",\"pairs\":" + list(pairs) + ",\"recalls\":" + list(recalls) + "," +
         field("lactation", lact) + "}";
}

std::optional<std::string> openSet(Context& ctx, const rapidjson::Value& arg) {
  auto open = json::str(json::get(arg, "open"));
  if (open && open->rfind("set:", 0) != 0) return std::nullopt;
  Opened o;
  openIn(ctx, o, arg, false);
  App& app = *o.app;
  auto view = app.state().view;
  if (!view || view->kind != "set") return std::nullopt;
  std::string out = "{\"kind\":\"set\",\"view\":" + json::quote(view->kind + ":" + view->id);
  const auto& rx = app.shownRx();
  std::vector<std::string> lines, products;
  if (rx)
    for (auto& l : rx->lines) {
      lines.push_back(l.drug + " " + l.amount + " " + l.freq);
      products.push_back(l.product);
    }
  out += ",\"lines\":" + list(lines) + ",\"products\":" + list(products);
  out += "," + field("message", app.shownMessage()) + "," + copyJson(app);
  std::string html = app.seams().screenHtml(*view).value_or("");
  std::vector<std::string> alerts;
  for (size_t at = html.find("<b>병용금기</b>"); at != std::string::npos; at = html.find("<b>병용금기</b>", at + 1))
    alerts.push_back(ui::textOf(html.substr(at, html.find("</p>", at) - at)));
  out += ",\"alerts\":" + list(alerts);
  return out + "}";
}

std::optional<std::string> openDict(Context& ctx, const rapidjson::Value& arg) {
  auto open = json::str(json::get(arg, "open"));
  if (!open || open->rfind("dict:", 0) != 0) return std::nullopt;
  Opened o;
  openIn(ctx, o, arg, true);
  App& app = *o.app;
  auto view = app.state().view;
  if (!view || view->kind != "dict") return std::nullopt;
  std::string html = app.seams().screenHtml(*view).value_or("");
  std::string out = "{\"kind\":\"dict\",\"view\":" + json::quote(view->kind + ":" + view->id);
  out += "," + field("text", ui::textOf(html));
  return out + "}";
}

// A drug's safety facts and the product its screen shows for the query's patient.
std::optional<std::string> openSafety(Context& ctx, const rapidjson::Value& arg) {
  auto open = json::str(json::get(arg, "open"));
  if (!open || open->rfind("drug:", 0) != 0 || !json::isTrue(arg, "safety")) return std::nullopt;
  Opened o;
  openIn(ctx, o, arg, false);
  App& app = *o.app;
  auto view = app.state().view;
  if (!view || view->kind != "drug") return std::nullopt;
  const Drug* drug = findDrug(*static_cast<const AppData*>(ctx.data.get()), view->id);
  if (!drug) return std::nullopt;
  const Product* product = nullptr;
  if (const auto& rx = app.shownRx(); rx && !rx->lines.empty()) product = lineProduct(*drug, rx->lines.front());
  std::string out = "{\"kind\":\"drug\",\"view\":" + json::quote(view->kind + ":" + view->id);
  out += "," + field("product", product ? productDisplayName(*product) : "") + "," +
         field("productCode", product ? product->item_seq : "");
  out += ",\"safety\":" + drugSafetyJson(app, *drug, product) + "," + copyJson(app);
  return out + "}";
}

// Before the drug opener: it answers only requests that ask for the safety facts.
const ScreenOpener kSafety("drug", 19, openSafety);
const ScreenOpener kSet("set", 21, openSet);
const ScreenOpener kDict("dict", 22, openDict);

}  // namespace
}  // namespace tivra::probe
