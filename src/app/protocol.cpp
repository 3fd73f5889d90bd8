// Writing frames and effects as JSON text, and reading events (shapes in app/protocol.h).
#include "app/protocol.h"

#include "lib/data/json.h"

namespace tivra::protocol {

namespace {
// Wraps members that are already JSON: rest is pasted in unescaped and must have no leading comma.
// An empty rest leaves out the comma, so blur() gives {"kind":"blur"}. The kind has to stay the
// first member, because readsLayout() recognises an effect by how its text begins.
std::string obj(std::string_view kind, std::string_view rest) {
  return "{\"kind\":" + json::quote(kind) + (rest.empty() ? "" : ",") + std::string(rest) + "}";
}
// Quotes the value too, so it suits text only; numbers, booleans and null are appended by hand in
// the functions below.
std::string field(std::string_view name, std::string_view value) { return json::quote(name) + ":" + json::quote(value); }
const char* boolText(bool b) { return b ? "true" : "false"; }

// Missing tag, id and class become empty strings, while a missing value stays unset so that it
// differs from an empty field. Data entries that are not strings are dropped.
Node readNode(const rapidjson::Value& v) {
  Node n;
  n.tag = json::str(v, "tag").value_or("");
  n.id = json::str(v, "id").value_or("");
  n.cls = json::str(v, "cls").value_or("");
  n.editable = json::isTrue(v, "editable");
  n.value = json::str(v, "value");
  if (const auto* d = json::get(v, "data"); d && d->IsObject())
    for (const auto& m : d->GetObject())
      if (m.value.IsString()) n.data.emplace(m.name.GetString(), m.value.GetString());
  return n;
}
}  // namespace

// Compares whole space-separated words: for "row big" it tests "row", then "big", so "ro" does not
// match.
bool Node::hasClass(std::string_view c) const {
  size_t i = 0;
  while (i < cls.size()) {
    size_t e = cls.find(' ', i);
    if (e == std::string::npos) e = cls.size();
    if (std::string_view(cls).substr(i, e - i) == c) return true;
    i = e + 1;
  }
  return false;
}

Effect setTimer(std::string_view name, double ms) {
  return {obj("setTimer", field("name", name) + ",\"ms\":" + json::number(ms))};
}
Effect clearTimer(std::string_view name) { return {obj("clearTimer", field("name", name))}; }
Effect focus(std::string_view selector, bool select, bool end) {
  return {obj("focus", field("sel", selector) + ",\"select\":" + boolText(select) + ",\"end\":" + boolText(end))};
}
Effect blur() { return {obj("blur", "")}; }
Effect setValue(std::string_view selector, std::string_view value) {
  return {obj("setValue", field("sel", selector) + "," + field("value", value))};
}
// Without a flash selector null is written, but flashHtml and ms are sent all the same.
Effect copy(std::string_view text, long req, std::optional<std::string_view> flash, std::string_view flashHtml,
            double ms) {
  return {obj("copy", field("text", text) + ",\"req\":" + std::to_string(req) + ",\"flash\":" +
                          (flash ? json::quote(*flash) : std::string("null")) + "," + field("flashHtml", flashHtml) +
                          ",\"ms\":" + json::number(ms))};
}
Effect clipboardData(std::string_view text) { return {obj("clipboardData", field("text", text))}; }
Effect restartClass(std::string_view selector, std::string_view name) {
  return {obj("restartClass", field("sel", selector) + "," + field("name", name))};
}
// nth is left out entirely when unset. The test is on the optional, not the number, so position 0
// is still written.
Effect scroll(std::string_view selector, std::string_view block, bool smooth, std::optional<int> nth) {
  return {obj("scroll", field("sel", selector) + "," + field("block", block) + ",\"smooth\":" + boolText(smooth) +
                            (nth ? ",\"nth\":" + std::to_string(*nth) : std::string()))};
}
Effect scrollTo(double y) { return {obj("scrollTo", "\"y\":" + json::number(y))}; }
// stateJson goes in as it stands and must be valid JSON; an empty text becomes null.
Effect history(std::string_view op, std::string_view stateJson) {
  return {obj("history", field("op", op) + ",\"state\":" + std::string(stateJson.empty() ? "null" : stateJson))};
}
Effect openLink(std::string_view url) { return {obj("open", field("url", url))}; }
Effect print(std::string_view html, std::optional<long> req) {
  return {obj("print", field("html", html) + ",\"req\":" + (req ? std::to_string(*req) : std::string("null")))};
}
Effect printPage(long req) { return {obj("printPage", "\"req\":" + std::to_string(req))}; }
// An unset text and an empty one differ: the first writes null, which restores the earlier title,
// the second writes "".
Effect title(std::optional<std::string_view> text) {
  return {obj("title", std::string("\"text\":") + (text ? json::quote(*text) : std::string("null")))};
}
Effect wakeLock(bool on) { return {obj("wakeLock", std::string("\"on\":") + boolText(on))}; }
// Only an unset html removes the layer; an empty string is sent as empty content.
Effect layer(std::string_view id, std::optional<std::string_view> html) {
  return {obj("layer", field("id", id) + ",\"html\":" + (html ? json::quote(*html) : std::string("null")))};
}
// argsJson is pasted in unescaped and must be a whole JSON array; empty stands for no arguments.
Effect host(std::string_view op, std::string_view argsJson, std::optional<long> req) {
  return {obj("host", field("op", op) + ",\"args\":" + std::string(argsJson.empty() ? "[]" : argsJson) +
                          ",\"req\":" + (req ? std::to_string(*req) : std::string("null")))};
}
Effect measure(std::string_view what, std::string_view selector) {
  return {obj("measure", field("what", what) + "," + field("sel", selector))};
}
Effect milestone(std::string_view name) { return {obj("milestone", field("name", name))}; }
Effect fitBrands(std::string_view selector) { return {obj("fitBrands", field("sel", selector))}; }
Effect global(std::string_view name, double value) {
  return {obj("global", field("name", name) + ",\"value\":" + json::number(value))};
}
// Inserts the mark just after the opening brace, giving {"late":true,"kind":...}. The prefix test
// makes a second call harmless, and the size test leaves an empty effect as it is.
Effect late(Effect e) {
  if (e.json.size() > 1 && e.json.rfind("{\"late\":", 0) != 0) e.json.insert(1, "\"late\":true,");
  return e;
}
// The closing quote is part of the compared prefix, so "scroll" does not match scrollTo. An effect
// already passed through late() begins with the late member and answers false, so ask before
// marking it.
bool readsLayout(const Effect& e) {
  for (std::string_view kind : {"scroll", "fit", "fitBrands", "stickyTop", "positions"})
    if (e.json.rfind("{\"kind\":\"" + std::string(kind) + "\"", 0) == 0) return true;
  return false;
}

namespace {
// Builds a JSON array of quoted texts in the given order; an empty vector gives [].
std::string texts(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + json::quote(v[i]);
  return out + "]";
}
std::string optText(std::optional<std::string_view> t) { return t ? json::quote(*t) : std::string("null"); }
}  // namespace

Effect gotoSection(std::string_view selector, std::optional<std::string_view> under, double gap, bool openFirst) {
  return {obj("gotoSection", field("sel", selector) + ",\"under\":" + optText(under) + ",\"gap\":" + json::number(gap) +
                                 ",\"openFirst\":" + boolText(openFirst))};
}
Effect reveal(std::string_view selector, std::string_view block, bool smooth) {
  return {obj("reveal", field("sel", selector) + "," + field("block", block) + ",\"smooth\":" + boolText(smooth))};
}
Effect mark(std::string_view selector, const std::vector<std::string>& keys, std::string_view value, std::string_view cls) {
  return {obj("mark", field("sel", selector) + ",\"keys\":" + texts(keys) + "," + field("value", value) + "," + field("cls", cls))};
}
Effect fit(std::string_view selector, std::string_view cls, bool always) {
  return {obj("fit", field("sel", selector) + "," + field("cls", cls) + ",\"always\":" + boolText(always))};
}
Effect stickyTop(std::string_view selector, const std::vector<std::string>& from, std::string_view prop) {
  return {obj("stickyTop", field("sel", selector) + ",\"from\":" + texts(from) + "," + field("prop", prop))};
}
Effect positions(std::string_view what, std::string_view selector, std::optional<std::string_view> edge) {
  return {obj("positions", field("what", what) + "," + field("sel", selector) + ",\"edge\":" + optText(edge))};
}
// Headers are written in list order.
Effect fetch(long req, std::string_view method, std::string_view url,
             const std::vector<std::pair<std::string, std::string>>& headers, const std::optional<std::string>& body) {
  std::string h = "{";
  // h starts as "{", so a size above 1 means a header is already there and a comma is due. The
  // closing brace is added in the return expression.
  for (const auto& [k, v] : headers) h += (h.size() > 1 ? "," : "") + field(k, v);
  return {obj("fetch", "\"req\":" + std::to_string(req) + "," + field("method", method) + "," + field("url", url) +
                           ",\"headers\":" + h + "},\"body\":" + (body ? json::quote(*body) : std::string("null")))};
}
Effect log(std::string_view level, std::string_view text) { return {obj("log", field("level", level) + "," + field("text", text))}; }

Effect cols(int n) { return {obj("cols", "\"cols\":" + std::to_string(n))}; }
// The steps stay in the caller's order, which matters because the shell carries them out one after
// another.
Effect popup(const std::vector<std::pair<std::string, double>>& steps) {
  std::string a = "[";
  for (size_t i = 0; i < steps.size(); ++i)
    a += std::string(i ? "," : "") + "{" + field("what", steps[i].first) + ",\"value\":" + json::number(steps[i].second) + "}";
  return {obj("popup", "\"steps\":" + a + "]")};
}
// msgJson is inserted unescaped with no fallback for an empty text, so the caller must pass a
// complete JSON value.
Effect post(std::string_view msgJson) { return {obj("post", "\"msg\":" + std::string(msgJson))}; }
Effect style(std::string_view selector, std::string_view prop, std::string_view value) {
  return {obj("style", field("sel", selector) + "," + field("prop", prop) + "," + field("value", value))};
}
Effect reload() { return {obj("reload", "")}; }
Effect track(bool on) { return {obj("track", std::string("\"on\":") + boolText(on))}; }
Effect openMini() { return {obj("openMini", "")}; }
Effect install() { return {obj("install", "")}; }
Effect press(std::string_view selector) { return {obj("press", field("sel", selector))}; }
Effect address(std::string_view search, std::string_view hash) {
  return {obj("address", field("search", search) + "," + field("hash", hash))};
}

// Assembles the frame by hand, keeping the order of every list, since later entries may build on
// earlier ones. The regions, classes, attrs and effects arrays are written even when empty.
std::string write(const Frame& frame) {
  std::string out = "{\"prevent\":";
  out += boolText(frame.prevent);
  out += ",\"regions\":[";
  for (size_t i = 0; i < frame.regions.size(); ++i) {
    const Region& r = frame.regions[i];
    if (i) out += ',';
    out += "{\"id\":" + json::quote(r.id) + ",\"html\":" + json::quote(r.html);
    // The default mode is implied by leaving the member out.
    if (!r.mode.empty()) out += ",\"mode\":" + json::quote(r.mode);
    out += '}';
  }
  out += "],\"classes\":[";
  for (size_t i = 0; i < frame.classes.size(); ++i) {
    const auto& [id, c] = frame.classes[i];
    out += std::string(i ? "," : "") + "{\"id\":" + json::quote(id) + ",\"name\":" + json::quote(c.first) +
           ",\"on\":" + boolText(c.second) + "}";
  }
  out += "],\"attrs\":[";
  for (size_t i = 0; i < frame.attrs.size(); ++i) {
    const auto& [id, a] = frame.attrs[i];
    // An unset value is written as null and removes the attribute, while an empty string sets it
    // to empty.
    out += std::string(i ? "," : "") + "{\"id\":" + json::quote(id) + ",\"name\":" + json::quote(a.first) +
           ",\"value\":" + (a.second ? json::quote(*a.second) : std::string("null")) + "}";
  }
  out += "],\"effects\":[";
  for (size_t i = 0; i < frame.effects.size(); ++i) {
    if (i) out += ',';
    // Effects are already serialised and are copied unquoted, so one malformed effect would spoil
    // the JSON of the whole frame.
    out += frame.effects[i].json;
  }
  // Both endings close the effects array and the frame; work appears only when true.
  out += frame.work ? "],\"work\":true}" : "]}";
  return out;
}

// The path runs nearest first, so the first hit is the nearest. An attribute with an empty value
// counts as present. The pointer leads into path and is valid only while the event and its path
// stay unchanged.
const Node* Event::closest(std::string_view key) const {
  for (const Node& n : path)
    if (n.attr(key)) return &n;
  return nullptr;
}

bool Event::focusWithin(std::string_view id) const {
  for (const std::string& in : focusIn)
    if (in == id) return true;
  return false;
}

// One reader serves every event kind: it picks up whatever known fields are present and leaves
// defaults for the rest, so a handler must check the type before trusting a field. An unknown type
// is still returned as an event.
std::optional<Event> readEvent(std::string_view text) {
  rapidjson::Document d;
  if (!json::parse(text, d, nullptr, json::kRequestDepth) || !d.IsObject()) return std::nullopt;
  auto type = json::str(d, "type");
  if (!type) return std::nullopt;
  Event e;
  e.type = *type;
  e.box = json::str(d, "box");
  e.scrollY = json::num(d, "scrollY");
  // Without an env object e.env stays unset, which tells the caller that nothing new was sent. An
  // env that is sent is read as a complete set: a flag missing from it becomes false instead of
  // keeping its former value.
  if (const auto* env = json::get(d, "env"); env && env->IsObject()) {
    EnvFlags f;
    f.desktop = json::isTrue(*env, "desktop");
    f.coarse = json::isTrue(*env, "coarse");
    f.file = json::isTrue(*env, "file");
    f.width = json::num(*env, "width").value_or(1024);
    f.pillsMeta = json::str(*env, "pills");
    f.frame = json::isTrue(*env, "frame");
    f.standalone = json::isTrue(*env, "standalone");
    f.manifest = json::isTrue(*env, "manifest");
    f.ios = json::isTrue(*env, "ios");
    f.installable = json::isTrue(*env, "installable");
    f.keyboard = json::num(*env, "keyboard").value_or(0);
    // Set only when a popup object was sent, so no popup stays distinct from one whose measures
    // are all 0.
    if (const auto* p = json::get(*env, "popup"); p && p->IsObject()) {
      PopupMetrics m;
      m.inner = json::num(*p, "inner").value_or(0);
      m.outer = json::num(*p, "outer").value_or(0);
      m.left = json::num(*p, "left").value_or(0);
      m.availLeft = json::num(*p, "availLeft").value_or(0);
      m.availWidth = json::num(*p, "availWidth").value_or(0);
      f.popup = m;
    }
    e.env = f;
  }
  // Entries that are not objects are skipped and the order is kept, as closest() and target() rely
  // on the nearest node coming first.
  if (const auto* p = json::get(d, "path"); p && p->IsArray())
    for (const auto& n : p->GetArray())
      if (n.IsObject()) e.path.push_back(readNode(n));
  if (const auto* f = json::get(d, "focus"); f && f->IsObject()) e.focus = readNode(*f);
  if (const auto* t = json::get(d, "to"); t && t->IsObject()) e.to = readNode(*t);
  if (const auto* f = json::get(d, "focusIn"); f && f->IsArray())
    for (const auto& id : f->GetArray())
      if (id.IsString()) e.focusIn.emplace_back(id.GetString());
  e.key = json::str(d, "key").value_or("");
  e.code = json::str(d, "code").value_or("");
  e.dx = json::num(d, "dx").value_or(0);
  // An item without a numeric top is dropped, while one without an id is kept under an empty id.
  if (const auto* items = json::get(d, "items"); items && items->IsArray())
    for (const auto& it : items->GetArray())
      if (it.IsObject())
        if (auto top = json::num(it, "top")) e.items.emplace_back(json::str(it, "id").value_or(""), *top);
  e.edge = json::num(d, "edge");
  e.ms = json::num(d, "ms").value_or(0);
  e.keyCode = static_cast<int>(json::integer(d, "keyCode").value_or(0));
  e.ctrl = json::isTrue(d, "ctrl");
  e.shift = json::isTrue(d, "shift");
  e.alt = json::isTrue(d, "alt");
  e.meta = json::isTrue(d, "meta");
  e.composing = json::isTrue(d, "composing");
  e.value = json::str(d, "value");
  e.checked = json::isTrue(d, "checked");
  e.open = json::isTrue(d, "open");
  e.selection = json::str(d, "selection").value_or("");
  // These four kinds carry their name under "what", the others under "name". A measured event with
  // "what":"brands" therefore ends up with name "brands".
  bool what = e.type == "focus" || e.type == "measured" || e.type == "positions" || e.type == "brand";
  e.name = json::str(d, what ? "what" : "name").value_or("");
  e.overflow = json::isTrue(d, "overflow");
  // A missing req reads as 0, the same as a request numbered 0.
  e.req = static_cast<long>(json::integer(d, "req").value_or(0));
  e.ok = json::isTrue(d, "ok");
  // The same member is also read as text above. Here any JSON type is kept in serialised form, so
  // true becomes the text true and a string keeps its quotes; without the member valueJson stays
  // "null".
  if (const auto* v = json::get(d, "value")) e.valueJson = json::write(*v);
  e.status = static_cast<int>(json::integer(d, "status").value_or(0));
  e.body = json::str(d, "body");
  e.hotkey = json::isTrue(d, "hotkey");
  e.clip = json::str(d, "clip");
  // A start event carries its history entry under "nav", other kinds under "state". If absent,
  // stateJson keeps its initial "null".
  if (const auto* st = json::get(d, e.type == "start" ? "nav" : "state")) e.stateJson = json::write(*st);
  e.x = json::num(d, "x").value_or(0);
  e.y = json::num(d, "y").value_or(0);
  e.button = static_cast<int>(json::integer(d, "button").value_or(0));
  e.buttons = static_cast<int>(json::integer(d, "buttons").value_or(0));
  e.tv = json::str(d, "tv").value_or("");
  // The address fields are nested in "page" for a start event but lie at the top level otherwise,
  // as in a hash event. A start event without a page object leaves them empty.
  const rapidjson::Value* page = e.type == "start" ? json::get(d, "page") : &d;
  if (page && page->IsObject()) {
    e.hash = json::str(*page, "hash").value_or("");
    e.search = json::str(*page, "search").value_or("");
    e.protocolName = json::str(*page, "protocol").value_or("");
    e.build = json::str(*page, "build").value_or("");
    e.webdriver = json::isTrue(*page, "webdriver");
  }
  if (e.type == "address") e.host = json::str(d, "host").value_or("");
  return e;
}

}  // namespace tivra::protocol
