// Showing and hiding window "main".
#include "app/show.h"

#include "app/flags.h"
#include "app/geometry.h"
#include "app/text.h"
#include "app/update_hooks.h"
#include "app/window_state.h"
#include "lib/data/json.h"

namespace tivra::host {

// Brings the main window up or puts it away. A show runs in a fixed order: show, unminimize,
// columns, focus, then the shown event, which may carry a clipboard text that passed the clip
// rule. The toggle and the second launch both go through that same show, and a toggle that hides
// the window also saves its state.
std::optional<std::string> clip_rule(const std::string& text) {
  std::string t = trim_white_space(text);
  size_t n = code_points(t);
  if (n < 1 || n > 40) return std::nullopt;
  if (t.find('\n') != std::string::npos || t.find('\r') != std::string::npos) return std::nullopt;
  return t;
}

std::string shown_payload(bool from_hotkey, const std::optional<std::string>& clip) {
  return std::string("{\"hotkey\":") + (from_hotkey ? "true" : "false") +
         ",\"clip\":" + (clip ? json::quote(*clip) : "null") + "}";
}

void show_main(Application& app, bool from_hotkey) {
  WindowPtr w = app.main_window();
  if (!w) return;
  (void)w->show();
  (void)w->unminimize();
  if (uint8_t cols = COLS.load(); cols != 0) (void)apply_cols(app, *w, cols);
  (void)w->set_focus();
  std::optional<std::string> clip;
  if (from_hotkey && CLIP_SEARCH.load()) {
    // A failed read or a text the rule refuses leaves clip empty, and the event still goes out
    // with null.
    if (auto text = app.platform.clipboard_read_text()) clip = clip_rule(*text);
  }
  (void)app.platform.event_emit(kShownEvent, shown_payload(from_hotkey, clip));
  maybe_check_update(app, "show", 1800);
  // The exchange reads and clears the flag in one step, so two shows cannot both see it set and
  // start the fix-up twice.
  if (FIRST_SHOW.exchange(false)) {
    Application* handle = &app;
    // A refused thread only loses the fix-up; the show has already taken effect.
    (void)app.platform.thread_spawn([handle] { first_show_fixup(*handle); });
  }
}

void toggle_main(Application& app) {
  WindowPtr w = app.main_window();
  if (!w) return;
  bool visible = w->is_visible().value_or(false);
  auto focused = w->is_focused();
  // When the focus cannot be queried the window is shown, never hidden. A visible window without
  // the focus is also brought forward below.
  if (!focused) {
    show_main(app, true);
    return;
  }
  if (visible && *focused) {
    (void)w->hide();
    save_main_state(app);
  } else {
    show_main(app, true);
  }
}

void save_main_state(Application& app) { (void)window_state_save(app); }

void on_second_instance(Application& app, const std::vector<std::string>&, const std::string&) {
  show_main(app, false);
}

}  // namespace tivra::host
