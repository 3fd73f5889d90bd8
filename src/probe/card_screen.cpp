// The probe's openers of emergency cards and of the pump calculator. A card opens like a drug
// screen: the query typed into a fresh controller, then {"open": "card:<id>"} or Enter. Answers the
// answer block (big number and unit) or the text answer, each weight row's cells, the panel's
// text and the supply marks. The pump calculator: {"infusion": "<drug id>", "query", "dose", "unit",
// "rate"} opens the drug screen and answers its three result boxes and the copied order.
#include <memory>

#include "app/app.h"
#include "app/infusion.h"
#include "app/memory_env.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/open_row.h"
#include "probe/screen.h"
#include "ui/html.h"

namespace tivra::probe {
namespace {

// Writes one member without a comma on either side; callers place the separators. Name and value
// are both quoted as JSON, so text taken from the screen can hold quotes or line breaks.
std::string field(const char* name, const std::string& value) { return json::quote(name) + ":" + json::quote(value); }

// One simulated page. mem is declared before app, so app, which was built from mem.env(), is
// destroyed first. Sessions are held by unique_ptr, so mem keeps its address while app is in use.
struct Session {
  MemoryEnv mem;
  std::unique_ptr<App> app;
  std::string box;
  void send(const std::string& e) {
    // Splices the search box text into the event by replacing its last brace: {"type":"click"}
    // becomes {"type":"click","box":"..."}. The event must therefore end with its brace and have
    // at least one member. An event that readEvent does not accept is dropped, leaving last and
    // regions as they were.
    if (auto ev = protocol::readEvent(e.substr(0, e.size() - 1) + ",\"box\":" + json::quote(box) + "}")) {
      last = app->handle(*ev);
      for (const auto& r : last.regions) regions[r.id] = r.html;
    }
  }
  protocol::Frame last;
  std::map<std::string, std::string> regions;  // the last HTML of every region written
};

std::unique_ptr<Session> openQuery(Context& ctx, const std::string& query, const std::optional<std::string>& open) {
  // Called for its effect: it fills ctx.data, which the next line shares, and throws if the data
  // cannot be loaded.
  probeData(ctx);
  // The aliasing constructor shares ownership with ctx.data while exposing it as const AppData, so
  // the app uses the probe's one bundle without a copy.
  std::shared_ptr<const AppData> data(ctx.data, static_cast<const AppData*>(ctx.data.get()));
  auto s = std::make_unique<Session>();
  s->app = std::make_unique<App>(data, s->mem.env());
  s->app->start();
  // Set before anything is typed, because send attaches this text to every event it passes on.
  s->box = query;
  typeAndOpen(*s->app, [&](const std::string& e) { s->send(e); }, query, open);
  return s;
}

// The supply marks of the drawn screen: each tag as "<label> (<title>)", each "없으면 →" line, and
// each supply line closing the answer, in screen order.
std::string supplyJson(const std::string& html) {
  // Collects the plain text of each stretch from open to the first close after it. The closing tag
  // is kept in the slice, so textOf receives a whole element. An opening without a close ends the
  // search.
  auto texts = [&](const std::string& open, const std::string& close) {
    std::vector<std::string> out;
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + open.size())) {
      size_t end = html.find(close, at);
      if (end == std::string::npos) break;
      out.push_back(ui::textOf(html.substr(at, end - at + close.size())));
    }
    return out;
  };
  std::vector<std::string> tags;
  const std::string tag = "<span class=\"tag t-supply\" title=\"";
  for (size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + tag.size())) {
    // tag ends just inside the title attribute, so q is the quote that closes it. The title lies
    // between them, and the label starts two characters after q, past the quote and the angle
    // bracket. For title="A">B</span> the result is "B (A)".
    size_t q = html.find('"', at + tag.size()), end = html.find("</span>", at);
    if (q == std::string::npos || end == std::string::npos) break;
    tags.push_back(ui::textOf(html.substr(q + 2, end - q - 2)) + " (" + ui::textOf(html.substr(at + tag.size(), q - at - tag.size())) + ")");
  }
  auto list = [](const std::vector<std::string>& v) {
    std::string o = "[";
    for (size_t i = 0; i < v.size(); ++i) o += (i ? "," : "") + json::quote(v[i]);
    return o + "]";
  };
  return "{\"tags\":" + list(tags) + ",\"alts\":" + list(texts("<small class=\"supply-alt\">", "</small>")) +
         ",\"answer\":" + list(texts("<p class=\"supply-line\">", "</p>")) + "}";
}

std::optional<std::string> openCard(Context& ctx, const rapidjson::Value& arg) {
  std::string query = json::str(json::get(arg, "query")).value_or("");
  auto open = json::str(json::get(arg, "open"));
  // An "open" aimed at another kind of screen is declined with none, not an error. rfind with
  // position 0 can match only at the start, so it works as a prefix test.
  if (open && open->rfind("card:", 0) != 0) return std::nullopt;
  // Requests naming an infusion belong to openInfusion, even if their query would bring up a card.
  if (json::get(arg, "infusion")) return std::nullopt;
  auto s = openQuery(ctx, query, open);
  auto view = s->app->state().view;
  const CardOut* card = s->app->shownCard();
  // Without an explicit "open" the query may have led to some other screen, or to none, so what
  // was really opened is checked before anything is read from the card.
  if (!view || view->kind != "card" || !card) return std::nullopt;
  std::string out = "{\"kind\":\"card\",\"view\":" + json::quote(view->kind + ":" + view->id);
  if (card->answer) {
    // An amount that is a sentence cannot be split into number and unit, so its whole text goes
    // into "big".
    ui::AmountSplit sp = ui::splitAmount(card->answer->amount);
    out += ",\"answer\":{" + field("product", ui::textOf(card->answer->name)) + "," +
           field("big", sp.sentence ? sp.text : sp.big) + "," + field("unit", sp.unit) + "," +
           field("how", ui::textOf(card->answer->how)) + "," + field("sub", ui::textOf(card->answer->sub)) + "," +
           field("warn", ui::textOf(card->answer->warn)) + "," + field("note", ui::textOf(card->answer->note)) + "}";
  } else {
    // Written as null so the key is always there; the text answer follows in "text" either way.
    out += ",\"answer\":null";
  }
  out += "," + field("text", card->answerText) + ",\"skip\":" + std::to_string(card->skip) + ",\"columns\":[";
  for (size_t i = 0; i < card->columns.size(); ++i) out += (i ? "," : "") + json::number(card->columns[i]);
  out += "],\"rows\":[";
  for (size_t i = 0; i < card->rows.size(); ++i) {
    const CardRowOut& r = card->rows[i];
    // The std::string wrapper is required: without it the separator and the brace are both
    // character pointers, which cannot be added.
    out += std::string(i ? "," : "") + "{" + field("label", r.label) + ",\"cells\":[";
    for (size_t j = 0; j < r.cells.size(); ++j)
      out += std::string(j ? "," : "") + "{\"kg\":" + json::number(r.cells[j].kg) + "," + field("text", r.cells[j].text) + "}";
    out += "]}";
  }
  out += "]," + field("panel", card->panel) + ",\"supply\":" + supplyJson(card->html);
  return out + "}";
}

std::optional<std::string> openInfusion(Context& ctx, const rapidjson::Value& arg) {
  auto drugId = json::str(json::get(arg, "infusion"));
  if (!drugId) return std::nullopt;
  std::string query = json::str(json::get(arg, "query")).value_or("");
  auto s = openQuery(ctx, query, "drug:" + *drugId);
  // The state is looked up after the screen has opened. Naming a drug without a calculator is an
  // error here, not a reason to decline, since the request asked for the calculator outright.
  const InfState* st = s->app->infusionState(*drugId);
  if (!st) throw std::runtime_error("this drug has no infusion calculator: " + *drugId);
  // Imitates typing into one field: the path runs from the input outward to the section that
  // carries the drug id. which goes into the JSON unescaped, so it must be a plain field key.
  auto type = [&](const char* which, const std::string& value) {
    s->send("{\"type\":\"input\",\"value\":" + json::quote(value) +
            ",\"path\":[{\"tag\":\"input\",\"data\":{\"inf\":\"" + which + "\"}},{\"tag\":\"section\",\"data\":{\"infDrug\":" +
            json::quote(*drugId) + "}}]}");
  };
  // The unit is entered before the numbers, so dose and rate arrive with the requested unit
  // already in place. Each is optional, and a field that is not sent keeps what the screen opened
  // with.
  if (auto u = json::str(json::get(arg, "unit"))) type("unit", *u);
  if (auto d = json::get(arg, "dose"); d && d->IsNumber()) type("dose", json::number(d->GetDouble()));
  if (auto r = json::get(arg, "rate"); r && r->IsNumber()) type("rate", json::number(r->GetDouble()));
  // Reads the latest HTML of one result box. An id that was never written gives empty text, as the
  // map lookup creates an empty entry.
  auto box = [&](const char* id) {
    std::string t = ui::textOf(s->regions[id]);
    // Both spellings of a non-breaking space become ordinary spaces: the entity is six characters
    // long, and U+00A0 takes two bytes in UTF-8. Each pass removes one occurrence, so the loops
    // end.
    for (size_t at; (at = t.find("&nbsp;")) != std::string::npos;) t.replace(at, 6, " ");
    for (size_t at; (at = t.find("\u00a0")) != std::string::npos;) t.replace(at, 2, " ");
    return t;
  };
  s->send("{\"type\":\"click\",\"path\":[{\"tag\":\"button\",\"data\":{\"infCopy\":" + json::quote(*drugId) + "}}]}");
  std::string copied;
  // A copy is needed because the send inside the loop replaces s->last, which would invalidate the
  // list being walked.
  std::vector<protocol::Effect> effects = s->last.effects;
  for (const auto& e : effects)
    if (e.json.find("\"kind\":\"copy\"") != std::string::npos) {
      rapidjson::Document d;
      d.Parse(e.json.c_str());
      if (auto t = json::str(json::get(d, "text"))) copied = *t;
      // Plays the page's part by confirming the copy under the same request number, so the toast
      // read below is the one shown after a successful copy.
      if (auto req = json::integer(json::get(d, "req")))
        s->send("{\"type\":\"copied\",\"req\":" + std::to_string(*req) + ",\"ok\":true,\"path\":[]}");
    }
  // Fetched again because the events sent since the first lookup may have changed or replaced the
  // state.
  st = s->app->infusionState(*drugId);
  std::string out = "{\"kind\":\"infusion\",\"drug\":" + json::quote(*drugId) + "," + field("unit", st->unit) +
                    ",\"count\":" + json::number(st->count) + ",\"diluentMl\":" + json::number(st->dil) +
                    ",\"drugVolumeCounted\":" + (st->incl ? "true" : "false") + "," + field("mix", box("inf-mix")) + "," +
                    field("rate", box("inf-rate")) + "," + field("back", box("inf-back")) + "," + field("copy", copied) +
                    "," + field("toast", s->app->state().toast);
  return out + "}";
}

// Cards after the situation sheets (which take a query first); the calculator only when named.
const ScreenOpener kCard("card", 21, openCard);
const ScreenOpener kInfusion("infusion", 5, openInfusion);

}  // namespace
}  // namespace tivra::probe
