// The window-state store over the platform's files and windows.
#include "app/window_state.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "lib/data/json.h"

namespace tivra::host {

static std::optional<std::string> state_path(Application& app) {
  if (app.window_state_file.empty()) return std::nullopt;
  auto dir = app.platform.config_dir();
  if (!dir) return std::nullopt;
  return app.platform.path_join(*dir, app.window_state_file);
}

Status window_state_save(Application& app) {
  auto path = state_path(app);
  if (!path) return Err{"the window-state store has no file"};
  rapidjson::Document doc;
  if (auto old = app.platform.fs_read_to_string(*path); !old || !json::parse(*old, doc) || !doc.IsObject())
    doc.SetObject();
  auto& a = doc.GetAllocator();
  for (const WindowPtr& w : app.platform.windows()) {
    auto pos = w->outer_position();
    auto size = w->inner_size();
    if (!pos || !size) continue;
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("width", size->width, a);
    entry.AddMember("height", size->height, a);
    entry.AddMember("x", pos->x, a);
    entry.AddMember("y", pos->y, a);
    rapidjson::Value key(w->label(), a);
    doc.RemoveMember(w->label());
    doc.AddMember(key, entry, a);
  }
  auto dir = app.platform.config_dir();
  if (dir) (void)app.platform.fs_create_dir_all(*dir);
  return app.platform.fs_write(*path, json::write(doc));
}

// One window's entry, read strictly: every member an integer literal in the signed 64-bit range.
static std::optional<SavedGeometry> saved_entry(Application& app, const std::string& label) {
  auto path = state_path(app);
  if (!path) return std::nullopt;
  auto text = app.platform.fs_read_to_string(*path);
  rapidjson::Document doc;
  if (!text || !json::parse(*text, doc) || !doc.IsObject()) return std::nullopt;
  auto entry = doc.FindMember(label.c_str());
  if (entry == doc.MemberEnd()) return std::nullopt;
  SavedGeometry g;
  for (auto [key, out] : {std::pair{"x", &g.x}, {"y", &g.y}, {"width", &g.width}, {"height", &g.height}}) {
    if (!entry->value.IsObject()) return std::nullopt;
    auto m = entry->value.FindMember(key);
    // RapidJSON keeps a number with a fraction or an exponent as a double, and one beyond the
    // signed range as unsigned or double: only IsInt64 is an integer literal in range
    if (m == entry->value.MemberEnd() || !m->value.IsInt64()) return std::nullopt;
    *out = m->value.GetInt64();
  }
  if (g.width < 1 || g.height < 1) return std::nullopt;
  return g;
}

void window_state_restore(Application& app, Window& window) {
  auto g = saved_entry(app, window.label());
  if (!g) return;
  if (g->width <= INT32_MAX && g->height <= INT32_MAX)
    (void)window.set_inner_size(PhysSize{uint32_t(g->width), uint32_t(g->height)});
  if (g->x >= INT32_MIN && g->x <= INT32_MAX && g->y >= INT32_MIN && g->y <= INT32_MAX)
    (void)window.set_position(PhysPos{int32_t(g->x), int32_t(g->y)});
}

std::optional<SavedGeometry> saved_geometry(Application& app) { return saved_entry(app, kMainLabel); }

}  // namespace tivra::host
