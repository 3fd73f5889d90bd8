// The window-state store over the platform's files and windows.
#include "app/window_state.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "lib/json.h"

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

void window_state_restore(Application& app, Window& window) {
  auto path = state_path(app);
  if (!path) return;
  auto text = app.platform.fs_read_to_string(*path);
  rapidjson::Document doc;
  if (!text || !json::parse(*text, doc)) return;
  const json::Value* entry = json::get(doc, window.label().c_str());
  if (!entry) return;
  auto w = json::integer(*entry, "width"), h = json::integer(*entry, "height");
  auto x = json::integer(*entry, "x"), y = json::integer(*entry, "y");
  if (w && h && *w > 0 && *h > 0 && *w <= INT32_MAX && *h <= INT32_MAX)
    (void)window.set_inner_size(PhysSize{uint32_t(*w), uint32_t(*h)});
  if (x && y && *x >= INT32_MIN && *x <= INT32_MAX && *y >= INT32_MIN && *y <= INT32_MAX)
    (void)window.set_position(PhysPos{int32_t(*x), int32_t(*y)});
}

}  // namespace tivra::host
