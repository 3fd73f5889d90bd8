// The probe's opener of tool screens (supply, pill finder, change list, kidney check, no-number
// skeleton, paediatric one-sheet, antibiotic sheet, personal sheet). The query is typed into a fresh
// controller and its screen is opened ({"open": "tool:<id>"} names it, else Enter opens the top
// row); {"clicks": [{"<data attribute>": "<value>"}, ...]} are pressed in order afterwards. The pill
// finder's one fetch is answered with the data folder's pill file. Answers the screen's text and the
// text its copy button copies.
#include <memory>

#include "app/app.h"
#include "app/memory_env.h"
#include "app/tools/tools.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/open_row.h"
#include "probe/screen.h"
#include "ui/html.h"

namespace tivra::probe {
namespace {

std::string fileText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string s;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

std::optional<std::string> openTool(Context& ctx, const rapidjson::Value& arg) {
  probeData(ctx);
  std::shared_ptr<const AppData> data(ctx.data, static_cast<const AppData*>(ctx.data.get()));
  std::string query = json::str(json::get(arg, "query")).value_or("");
  auto open = json::str(json::get(arg, "open"));
  if (open && open->rfind("tool:", 0) != 0 && open->rfind("supply:", 0) != 0) return std::nullopt;
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  std::string box = ",\"box\":" + json::quote(query);
  std::string detail;
  auto send = [&](const std::string& e) {
    auto ev = protocol::readEvent(e.substr(0, e.size() - 1) + box + "}");
    if (!ev) return;
    protocol::Frame f = app.handle(*ev);
    for (const auto& r : f.regions)
      if (r.id == "detail") detail = r.html;
    for (const auto& fx : f.effects) {
      rapidjson::Document d;
      if (!json::parse(fx.json, d) || json::str(d, "kind") != std::optional<std::string>("fetch")) continue;
      // The pill file, from the data folder.
      std::string body = fileText(ctx.dataDir + "/pills.json");
      long req = static_cast<long>(json::integer(d, "req").value_or(0));
      auto answer = protocol::readEvent("{\"type\":\"fetched\",\"req\":" + std::to_string(req) + ",\"ok\":" +
                                        (body.empty() ? "false" : "true") + ",\"status\":200,\"body\":" + json::quote(body) + "}");
      for (const auto& r : app.handle(*answer).regions)
        if (r.id == "detail") detail = r.html;
    }
  };
  typeAndOpen(app, send, query, open);
  auto opened = app.state().view;
  if (!opened || (opened->kind != "tool" && opened->kind != "supply")) return std::nullopt;
  if (const auto* clicks = json::get(arg, "clicks"); clicks && clicks->IsArray())
    for (const auto& c : clicks->GetArray())
      if (c.IsObject()) send("{\"type\":\"click\",\"path\":[{\"tag\":\"button\",\"data\":" + json::write(c) + "}]}");
  auto view = app.state().view;
  if (!view) return std::nullopt;
  Tools& t = *app.tools();
  std::string copy;
  if (view->id == "pills") copy = t.pillListCopyText();
  else if (view->id == "peds") copy = t.pedsCopyText();
  else if (view->id == "mine") copy = t.mineCopyText();
  else if (view->kind == "tool" && view->id != "changes" && view->id != "pabx" && view->id.rfind("need~", 0) != 0)
    copy = t.renalCopyText();
  return "{\"kind\":" + json::quote(view->kind) + ",\"view\":" + json::quote(view->kind + ":" + view->id) +
         ",\"text\":" + json::quote(ui::textOf(detail)) + ",\"copy\":" + json::quote(copy) + "}";
}

// After the drug screens: a query whose top row is a tool opens it here.
const ScreenOpener kTool("tool", 30, openTool);
const ScreenOpener kSupply("supply", 31, openTool);

}  // namespace
}  // namespace tivra::probe
