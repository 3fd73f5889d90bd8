// The host's native command table: eleven commands by exact name, each answering the page once
// with a JSON value or a failure text. The update commands run on a thread of their own.
#include "app/commands.h"

#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "app/command_args.h"
#include "app/flags.h"
#include "app/geometry.h"
#include "app/hotkey.h"
#include "lib/data/json.h"
#include "update/app_update.h"

namespace tivra::host {

namespace {

using Answer = Result<std::string>;

// Success becomes the JSON text null, since the page expects a JSON value even from commands that
// return nothing.
Answer null_or(const Status& s) {
  if (!s) return Err{s.error()};
  return std::string("null");
}

// A count other than 2 is taken as 1, so 7 gives one column. The count is stored before the
// visibility tests, so a hidden or minimized window is not resized now but first_show_fixup can
// still apply it from COLS. If visibility cannot be read the window counts as hidden; if the
// minimized state cannot be read it counts as not minimized.
Answer set_cols(Application& app, BridgeCall& call) {
  WindowPtr window = app.platform.window_get(call.window_label);
  if (!window) return Err{"current webview is not a window"};
  auto cols = CommandArgs(call.command, call.args_json).u8("cols");
  if (!cols) return Err{cols.error()};
  uint8_t c = *cols == 2 ? 2 : 1;
  COLS.exchange(c);
  if (!window->is_visible().value_or(false)) return std::string("null");
  if (window->is_minimized().value_or(false)) return std::string("null");
  return null_or(apply_cols(app, *window, c));
}

Answer get_hotkey_command(Application&, BridgeCall&) { return json::quote(get_hotkey()); }

Answer set_hotkey_command(Application& app, BridgeCall& call) {
  auto name = CommandArgs(call.command, call.args_json).string("name");
  if (!name) return Err{name.error()};
  return null_or(set_hotkey(app, *name));
}

Answer app_channel(Application&, BridgeCall&) { return json::quote("web"); }

Answer idle_seconds(Application& app, BridgeCall&) {
  double secs = app.platform.idle_seconds().value_or(0.0);
  // The comparison is negated so that not-a-number fails it as well; isfinite then catches
  // infinity, which JSON cannot express.
  if (!(secs >= 0) || !std::isfinite(secs)) secs = 0.0;  // the system cannot tell
  return json::number(secs);
}

// A failed query is passed on as an error, so the page can tell it from a plain false.
Answer autostart_get(Application& app, BridgeCall&) {
  auto on = app.platform.autostart_is_enabled();
  if (!on) return Err{on.error()};
  return std::string(*on ? "true" : "false");
}

Answer autostart_set(Application& app, BridgeCall& call) {
  auto on = CommandArgs(call.command, call.args_json).boolean("on");
  if (!on) return Err{on.error()};
  return null_or(*on ? app.platform.autostart_enable(app.autostart_args) : app.platform.autostart_disable());
}

// Only the process-wide flag changes; nothing is stored, so the choice is gone when the process
// ends.
Answer set_clipboard_search(Application&, BridgeCall& call) {
  auto on = CommandArgs(call.command, call.args_json).boolean("on");
  if (!on) return Err{on.error()};
  CLIP_SEARCH.exchange(*on);
  return std::string("null");
}

// The notification service is registered at start-up; the host never asks the user.
Answer notification_permission(Application&, BridgeCall&) { return std::string("true"); }

using Sync = Answer (*)(Application&, BridgeCall&);
using Async = void (*)(Application&, const std::function<void(Result<std::string>)>&);

// Exactly one of the two functions is set in each entry: dispatch_command tests sync first and
// otherwise runs async without a further check.
struct Entry {
  std::string_view name;
  Sync sync;
  Async async;
};

// The size must match the list: one entry too many does not compile, while one too few leaves an
// entry with an empty name and two null functions, which an empty command name would match.
constexpr std::array<Entry, 11> kCommands = {{
    {"set_cols", set_cols, nullptr},
    {"get_hotkey", get_hotkey_command, nullptr},
    {"set_hotkey", set_hotkey_command, nullptr},
    {"app_channel", app_channel, nullptr},
    {"check_update", nullptr, check_update_command},
    {"idle_seconds", idle_seconds, nullptr},
    {"autostart_get", autostart_get, nullptr},
    {"autostart_set", autostart_set, nullptr},
    {"install_update", nullptr, install_update_command},
    {"set_clipboard_search", set_clipboard_search, nullptr},
    {"notification_permission", notification_permission, nullptr},
}};

}  // namespace

bool dispatch_command(Application& app, BridgeCall& call) {
  for (const Entry& e : kCommands) {
    if (call.command != e.name) continue;
    if (e.sync) {
      call.answer(e.sync(app, call));
      return true;
    }
    // The task owns the means to answer; nobody waits for it.
    Application* handle = &app;
    // The thread may outlive the caller's call object, so it gets its own copy of the answer
    // function. The application is passed by pointer because it lives for the whole process.
    auto answer = call.answer;
    Async body = e.async;
    Status spawned = app.platform.thread_spawn([handle, answer, body] { body(*handle, answer); });
    // When no thread was started the body never runs, so this is the call's only answer. It still
    // counts as handled, and true keeps the caller from answering again.
    if (!spawned) call.answer(Err{spawned.error()});
    return true;
  }
  return false;
}

}  // namespace tivra::host
