// The "screen" verb's opener for the situation sheets: types the query into a fresh controller with
// an injected clock, answers each line's text, millilitres, rate and flags, then plays scripted
// events on the clock ({"at": ms after "now", ...a page event}) and answers the log it left.
// screen {"query": "심정지 4세 16kg", "patient"?: "4세 16kg", "now"?: ms, "offset"?: minutes,
//         "events"?: [{"at": 0, "type": "click", "path": [{"tag": "button", "data": {"v2CodeStart": "arrest"}}]}]}
#include <memory>

#include "app/app.h"
#include "app/memory_env.h"
#include "lib/data/json.h"
#include "lib/sheet/prep_text.h"
#include "probe/data.h"
#include "probe/screen.h"

namespace tivra::probe {
namespace {

// Plays a query and scripted events through a fresh controller and reports the sheet it ends on.
// openSheet sets the clock, types the patient and then the query, and sends the events in array
// order; only then does it read the view. lineJson writes each prepared line and clockJson the
// code log, so both show the state after the last event. The clock in MemoryEnv is shared by the
// controller and the script, and moving it is what makes time pass.
std::string optNum(const OptNum& v) { return v ? json::number(*v) : "null"; }
std::string optText(const std::optional<std::string>& v) { return v ? json::quote(*v) : "null"; }

std::string lineJson(const PrepLine& l) {
  // An infusion's starting rate takes the place of the line's own rate, with no fallback to
  // rateMlh once an infusion is present.
  OptNum rate = l.infusion ? l.infusion->startMlh : l.rateMlh;
  // Text, mL and rate keep their keys and become null when empty. The mL value is the fluid volume
  // for a "fluid" line and the drawn volume for other kinds.
  std::string o = "{\"rowId\":" + json::quote(l.rowId) + ",\"item\":" + json::quote(l.item) + ",\"text\":" + optText(prepText(l)) +
                  ",\"mL\":" + optNum(l.kind == "fluid" ? l.fluidMl : l.drawMl) + ",\"rate\":" + optNum(rate);
  if (l.hero) o += ",\"hero\":{\"n\":" + json::number(l.hero->n) + ",\"unit\":" + json::quote(l.hero->unit) + "}";
  o += ",\"dose\":" + optNum(l.dose) + ",\"doseUnit\":" + json::quote(l.doseUnit) + ",\"flags\":[";
  for (size_t i = 0; i < l.flags.size(); ++i) o += (i ? "," : "") + json::quote(l.flags[i]);
  return o + "],\"severity\":" + json::quote(l.severity) + ",\"hidden\":" + optText(l.hidden) +
         ",\"copyBlocked\":" + (l.copyBlocked ? "true" : "false") + ",\"given\":" + json::quote(givenText(l)) + "}";
}

std::string clockJson(const V2View& view, const LocalOffset& offset) {
  const CodeHelper& code = view.code();
  // Without a log the whole clock value is null, so the code below can rely on one.
  if (!code.log()) return "null";
  const CodeLog& log = *code.log();
  std::string o = "{\"running\":" + std::string(code.running() ? "true" : "false") + ",\"clock\":" + optText(log.clock) +
                  ",\"patient\":" + json::quote(log.patient) + ",\"events\":[";
  for (size_t i = 0; i < log.events.size(); ++i) {
    const CodeEvent& e = log.events[i];
    // The time is the event's own instant shown through offset, and eventTail adds to the stored
    // text from the log as a whole.
    o += (i ? "," : "") + std::string("{\"time\":") + json::quote(hhmm(e.at, offset)) + ",\"kind\":" + json::quote(e.kind) +
         ",\"text\":" + json::quote(e.text + eventTail(log, e)) + "}";
  }
  o += "],\"chart\":" + json::quote(code.chartText());
  const auto& ctx = view.context();
  // The handoff is written even without a sheet context, which is then passed as null; the panel
  // fields further down need one and are left out.
  auto lines = code.handoff(ctx ? &*ctx : nullptr);
  o += ",\"handoff\":[" + json::quote(lines[0]) + "," + json::quote(lines[1]) + "," + json::quote(lines[2]) + "]";
  if (ctx) {
    ui::CodePanelView v = code.panelView(*ctx);
    // The cycle text is written only while a cycle fraction exists, else null.
    o += ",\"elapsed\":" + json::quote(v.elapsed) + ",\"cycle\":" + (v.cycleFrac ? json::quote(v.cycleText) : "null") +
         ",\"epi\":" + json::quote(v.epiText) + ",\"epiLevel\":" + json::quote(v.epiLevel) + ",\"marks\":[";
    for (size_t i = 0; i < v.marks.size(); ++i)
      o += (i ? "," : "") + std::string("{\"text\":") + json::quote(v.marks[i].text) + ",\"lit\":" + (v.marks[i].lit ? "true" : "false") + "}";
    o += "],\"buttons\":[";
    for (size_t i = 0; i < v.buttons.size(); ++i) {
      const ui::CodeButtonView& b = v.buttons[i];
      o += (i ? "," : "") + std::string("{\"kind\":") + json::quote(b.kind) + ",\"sub\":" + json::quote(b.sub) +
           ",\"count\":" + std::to_string(b.count) + ",\"done\":" + (b.done ? "true" : "false") + "}";
    }
    o += "]";
  }
  return o + "}";
}

std::optional<std::string> openSheet(Context& ctx, const rapidjson::Value& arg) {
  probeData(ctx);
  std::shared_ptr<const AppData> data(ctx.data, static_cast<const AppData*>(ctx.data.get()));
  // Read without a check because the screen verb rejects a request that has no query text before
  // it asks an opener.
  std::string query = *json::str(json::get(arg, "query"));
  // Declared before app so that it is destroyed after it, since the controller is built on this
  // environment.
  MemoryEnv mem;
  double now = json::num(json::get(arg, "now")).value_or(1700000000000.0);
  // Set before the controller is built and started, so its first look at the clock already gives
  // the requested time.
  mem.clock.now = now;
  // The default of 540 minutes is nine hours ahead of UTC.
  mem.clock.offsetMin = json::num(json::get(arg, "offset")).value_or(540);
  App app(data, mem.env());
  app.start();
  V2View* view = app.sheets();
  if (!view) return std::nullopt;
  std::string box;
  auto send = [&](std::string event) {
    if (auto e = protocol::readEvent(event)) app.handle(*e);
  };
  // Updates box before sending, so the event and those after it report the text now in the search
  // field.
  auto type = [&](const std::string& text) {
    box = text;
    send("{\"type\":\"input\",\"value\":" + json::quote(text) + ",\"box\":" + json::quote(text) +
         ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}");
  };
  // The patient goes in before the query so that the view has seen it when withPatient(query) is
  // written below.
  if (auto patient = json::str(json::get(arg, "patient"))) type(*patient);
  // Declining here, before the query is typed, lets the screen verb go on to its next opener.
  if (!view->takes(query)) return std::nullopt;
  type(query);
  if (const auto* events = json::get(arg, "events"); events && events->IsArray())
    for (const auto& ev : events->GetArray()) {
      if (!ev.IsObject()) continue;
      // Times count from "now", not from the previous event: at values 0 and 120000 put the second
      // event two minutes after now.
      mem.clock.now = now + json::num(ev, "at").value_or(0);
      std::string text = json::write(ev);
      // The event's closing brace is cut off to add the box: {"type":"click"} becomes
      // {"type":"click","box":"..."}. Scripted events don't change box, so it still holds the
      // query.
      send(text.substr(0, text.size() - 1) + ",\"box\":" + json::quote(box) + "}");
    }
  const auto& route = view->route();
  std::string o = "{\"kind\":\"sheet\",\"query\":" + json::quote(view->withPatient(query)) +
                  ",\"route\":" + (route ? json::quote(route->kind) : "null");
  if (const auto& c = view->context()) {
    o += ",\"sheet\":{\"id\":" + json::quote(c->sitId) + ",\"title\":" + json::quote(c->sit) + "},\"patient\":" + json::quote(c->patient);
  }
  o += ",\"lines\":[";
  const auto& lines = view->current();
  for (size_t i = 0; i < lines.size(); ++i) o += (i ? "," : "") + lineJson(lines[i]);
  LeftOut left;
  o += "],\"copyAll\":" + json::quote(view->allPrepText(&left)) + ",\"leftOut\":" + json::quote(left.text());
  // The offset is asked for per instant. The lambda refers to mem, so it must not outlive this
  // call.
  LocalOffset offset = [&](double at) { return mem.clock.utcOffsetMinutes(at); };
  return o + ",\"toast\":" + json::quote(app.state().toast) + ",\"clock\":" + clockJson(*view, offset) + "}";
}

// Rank 10 is the lowest of the openers here, so a query that names neither a kind nor a row is
// offered to the sheets before the drug, set, dictionary and tool screens.
const ScreenOpener kSheets("sheet", 10, openSheet);

}  // namespace
}  // namespace tivra::probe
