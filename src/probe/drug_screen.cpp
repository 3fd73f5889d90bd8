// The probe's opener of drug screens: the query is typed into a fresh controller and its screen is
// opened ({"open": "drug:<id>"} names the row; without it Enter opens the top row, pressed again
// after a weak-match refusal). Answers the screen, the answer block's fields (product, big number,
// unit, how-to line, basis, warning, note, tag) or the message shown instead, and the three copy texts.
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/memory_env.h"
#include "app/rx_answer.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/open_row.h"
#include "probe/screen.h"
#include "ui/html.h"

namespace tivra::probe {
namespace {

std::string field(const char* name, const std::string& value) { return json::quote(name) + ":" + json::quote(value); }

std::string answerJson(const ui::Answer& a) {
  ui::AmountSplit sp = ui::splitAmount(a.amount);
  return "{" + field("product", ui::textOf(a.name)) + "," + field("big", sp.sentence ? sp.text : sp.big) + "," +
         field("unit", sp.unit) + "," + field("how", ui::textOf(a.how)) + "," + field("sub", ui::textOf(a.sub)) + "," +
         field("warn", ui::textOf(a.warn)) + "," + field("note", ui::textOf(a.note)) + "," + field("tag", a.tag) + "}";
}

std::optional<std::string> openDrug(Context& ctx, const rapidjson::Value& arg) {
  probeData(ctx);
  std::shared_ptr<const AppData> data(ctx.data, static_cast<const AppData*>(ctx.data.get()));
  std::string query = json::str(json::get(arg, "query")).value_or("");
  auto open = json::str(json::get(arg, "open"));
  if (open && open->rfind("drug:", 0) != 0) return std::nullopt;
  if (open && !findDrug(*data, open->substr(5))) throw std::runtime_error("no drug " + open->substr(5));
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  std::string box = ",\"box\":" + json::quote(query);
  auto send = [&](const std::string& e) {
    if (auto ev = protocol::readEvent(e.substr(0, e.size() - 1) + box + "}")) app.handle(*ev);
  };
  typeAndOpen(app, send, query, open);
  auto view = app.state().view;
  if (!view || view->kind != "drug") return std::nullopt;
  std::string out = "{\"kind\":\"drug\",\"view\":" + json::quote(view->kind + ":" + view->id);
  out += ",\"answer\":" + (app.shownAnswer() ? answerJson(*app.shownAnswer()) : std::string("null"));
  out += "," + field("message", app.shownMessage());
  auto copy = app.shownCopy();
  out += "," + field("copy", copy ? copy->text : "") + "," + field("emr", copy ? copy->emr : "") + "," +
         field("care", copy ? copy->care : "");
  return out + "}";
}

// After the situation sheets, which take a query before the search rows open a screen.
const ScreenOpener kDrug("drug", 20, openDrug);

}  // namespace
}  // namespace tivra::probe
