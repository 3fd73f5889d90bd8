// A controller on the sample data with scripted page events, and readers of the frames it answers.
#pragma once
#include <fstream>
#include <map>
#include <utility>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/memory_env.h"
#include "lib/data/json.h"
#include "../sample_files.h"

namespace tivra::testing {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

inline std::shared_ptr<const AppData> sampleData() {
  static std::shared_ptr<const AppData> data = [] {
    std::map<std::string, std::string> files = sampleFiles();
    // as the page's start reads them: the label file checked by its reading after the start
    AppDataResult r = readAppData(std::move(files), LabelCheck::Later);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.data;
  }();
  return data;
}

inline rapidjson::Document parseDoc(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.c_str());
  return d;
}

// What one frame did, read back from its JSON.
struct Seen {
  rapidjson::Document doc;
  explicit Seen(const protocol::Frame& f) { doc.Parse(protocol::write(f).c_str()); }
  bool prevent() const { return doc["prevent"].GetBool(); }
  // The HTML a region got in this frame, or nullopt when it was not redrawn.
  std::optional<std::string> region(const std::string& id) const {
    for (const auto& r : doc["regions"].GetArray())
      if (id == r["id"].GetString()) return std::string(r["html"].GetString());
    return std::nullopt;
  }
  // The mode a region was drawn with in this frame ("" for a plain replacement).
  std::string regionMode(const std::string& id) const {
    for (const auto& r : doc["regions"].GetArray())
      if (id == r["id"].GetString()) return r.HasMember("mode") ? r["mode"].GetString() : "";
    return "";
  }
  // Effects of one kind, as JSON texts.
  std::vector<std::string> effects(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : doc["effects"].GetArray())
      if (kind == e["kind"].GetString()) out.push_back(json::write(e));
    return out;
  }
  // The values this frame's "style" effects gave one property, in order.
  std::vector<std::string> styleValues(const std::string& prop) const {
    std::vector<std::string> out;
    for (const auto& e : doc["effects"].GetArray())
      if (std::string("style") == e["kind"].GetString() && prop == e["prop"].GetString()) out.push_back(e["value"].GetString());
    return out;
  }
  // The requests of this frame ("fetch" effects), parsed.
  std::vector<rapidjson::Document> fetches() const {
    std::vector<rapidjson::Document> out;
    for (const std::string& f : effects("fetch")) out.push_back(parseDoc(f));
    return out;
  }
  std::optional<long> copyReq() const {
    for (const auto& e : doc["effects"].GetArray())
      if (std::string("copy") == e["kind"].GetString()) return e["req"].GetInt64();
    return std::nullopt;
  }
  std::optional<std::string> copyText() const {
    for (const auto& e : doc["effects"].GetArray())
      if (std::string("copy") == e["kind"].GetString()) return std::string(e["text"].GetString());
    return std::nullopt;
  }
};

class AppDriver {
 public:
  explicit AppDriver(protocol::EnvFlags flags = {}, std::optional<ServerConfig> server = std::nullopt)
      : app(sampleData(), mem.env(), flags) {
    if (server) app.setServer(*server);
    shown(Seen(app.start()));
  }
  // On other data (a changed copy of the sample).
  explicit AppDriver(std::shared_ptr<const AppData> data) : app(std::move(data), mem.env(), {}) {
    shown(Seen(app.start()));
  }

  // The search box as the page reports it: one input event per change (composing while a
  // syllable is still open).
  Seen type(const std::string& text, bool composing = false) {
    box = text;
    return send("{\"type\":\"input\",\"value\":" + json::quote(text) + ",\"composing\":" + (composing ? "true" : "false") +
                ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}");
  }
  // A key pressed in the search box (or, with inBox false, on the page body).
  Seen key(const std::string& k, const std::string& mods = "", bool composing = false, bool inBox = true) {
    std::string e = "{\"type\":\"key\",\"key\":" + json::quote(k) + ",\"keyCode\":" + (composing ? "229" : "13");
    for (const char* m : {"ctrl", "shift", "alt", "meta"})
      if (mods.find(m) != std::string::npos) e += std::string(",\"") + m + "\":true";
    e += std::string(",\"composing\":") + (composing ? "true" : "false");
    if (inBox) e += ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}],\"focus\":{\"tag\":\"input\",\"id\":\"q\"}";
    else e += ",\"path\":[{\"tag\":\"body\",\"data\":{}}],\"focus\":null";
    return send(e + "}");
  }
  Seen click(const std::string& pathJson) { return send("{\"type\":\"click\",\"path\":" + pathJson + "}"); }
  Seen copied(long req, bool ok) {
    return send("{\"type\":\"copied\",\"req\":" + std::to_string(req) + ",\"ok\":" + (ok ? "true" : "false") + "}");
  }
  Seen send(const std::string& eventJson) {
    auto e = protocol::readEvent(withBox(eventJson));
    EXPECT_TRUE(e) << eventJson;
    Seen s(app.handle(*e));
    shown(s);
    for (const std::string& v : s.effects("setValue"))  // the page's search box follows the core
      if (v.find("\"sel\":\"#q\"") != std::string::npos) box = app.boxText();
    return s;
  }
  // The reply to a request of a frame; `focus` is the node holding the focus meanwhile.
  Seen reply(const rapidjson::Document& fetch, int status, const std::string& body = "", const std::string& focus = "null") {
    return send(R"({"type":"fetched","req":)" + std::to_string(fetch["req"].GetInt64()) + R"(,"ok":true,"status":)" +
                std::to_string(status) + R"(,"body":)" + json::quote(body) + R"(,"focus":)" + focus + "}");
  }
  // Types the text whole (one input event) and presses Enter in the box.
  Seen enter(const std::string& text) {
    type(text);
    return key("Enter");
  }

  // Follows the regions the page shows after a frame.
  void shown(const Seen& s) {
    if (auto d = s.region("detail")) {  // a parked screen is not shown, and shows again unchanged
      std::string mode = s.regionMode("detail");
      if (mode == "park") parked = std::exchange(detail, "");
      else if (mode == "unpark") detail = std::exchange(parked, "");
      else detail = *d, parked.clear();
    }
    if (auto d = s.region("status-data")) status = *d;
    if (auto d = s.region("side")) {  // a kept browse list is not shown, and shows again unchanged
      std::string mode = s.regionMode("side");
      if (mode == "keep") kept = kept.empty() ? std::exchange(side, *d) : kept, side = *d;
      else if (mode == "unkeep") side = std::exchange(kept, "");
      else side = *d, kept.clear();
    }
  }

  MemoryEnv mem;
  App app;
  std::string box;
  std::string detail;  // the detail region as last drawn
  std::string parked;  // the screen the detail region keeps hidden, while it does
  std::string side;    // the side region as last drawn
  std::string kept;    // the browse list the side region keeps hidden, while it does
  std::string status;  // the status line as last drawn

 private:
  std::string withBox(const std::string& e) { return e.substr(0, e.size() - 1) + ",\"box\":" + json::quote(box) + "}"; }
};

}  // namespace tivra::testing
