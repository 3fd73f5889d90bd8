// The framework's window operations that a page may call on its own window.
#include <rapidjson/document.h>

#include "app/bridge_router.h"
#include "lib/data/json.h"

namespace tivra::host {

// Answers a page's calls for operations on its own window. run_window_operation strips the command
// prefix, finds the window by the caller's label, runs the matching operation and answers with
// JSON text or the operation's error. Its result tells whether the call was taken, not whether it
// succeeded: true means it has been answered, false leaves it unanswered for the caller.
static void answer_status(BridgeCall& call, const Status& s) {
  if (s) call.answer(std::string("null"));
  else call.answer(Err{s.error()});
}
// A failed query stays an error and is not turned into false.
static void answer_bool(BridgeCall& call, const Result<bool>& r) {
  if (r) call.answer(std::string(*r ? "true" : "false"));
  else call.answer(Err{r.error()});
}

bool run_window_operation(Application& app, BridgeCall& call) {
  const std::string prefix = "plugin:window|";
  // Searching back from position 0 matches only at the very start, so a command with the prefix
  // further in is not taken.
  if (call.command.rfind(prefix, 0) != 0) return false;
  std::string op = call.command.substr(prefix.size());
  WindowPtr w = app.platform.window_get(call.window_label);
  if (!w) {
    // The window is looked up before the operation's name is tested, so an unknown operation on a
    // missing window also gets this error and counts as handled.
    call.answer(Err{"window not found"});
    return true;
  }
  if (op == "hide") answer_status(call, w->hide());
  else if (op == "show") answer_status(call, w->show());
  else if (op == "minimize") answer_status(call, w->minimize());
  else if (op == "set_focus") answer_status(call, w->set_focus());
  else if (op == "start_dragging") answer_status(call, w->start_dragging());
  else if (op == "set_always_on_top") {
    rapidjson::Document args;
    // Broken JSON, a missing value and a value that is not a boolean, such as 1, all end in the
    // same error.
    const json::Value* v = json::parse(call.args_json, args) ? json::get(args, "value") : nullptr;
    if (!v || !v->IsBool()) call.answer(Err{"invalid args `value` for command `set_always_on_top`"});
    else answer_status(call, w->set_always_on_top(v->GetBool()));
  } else if (op == "is_always_on_top") answer_bool(call, w->is_always_on_top());
  else if (op == "is_visible") answer_bool(call, w->is_visible());
  else if (op == "is_focused") answer_bool(call, w->is_focused());
  else if (op == "is_minimized") answer_bool(call, w->is_minimized());
  else if (op == "is_maximized") answer_bool(call, w->is_maximized());
  else if (op == "scale_factor") {
    auto s = w->scale_factor();
    if (s) call.answer(json::number(*s));
    else call.answer(Err{s.error()});
  } else if (op == "inner_size" || op == "outer_size") {
    // Both sizes share one answer format: 800 by 600 gives {"width":800,"height":600}.
    auto s = op == "inner_size" ? w->inner_size() : w->outer_size();
    if (s) call.answer("{\"width\":" + std::to_string(s->width) + ",\"height\":" + std::to_string(s->height) + "}");
    else call.answer(Err{s.error()});
  } else if (op == "outer_position") {
    auto p = w->outer_position();
    if (p) call.answer("{\"x\":" + std::to_string(p->x) + ",\"y\":" + std::to_string(p->y) + "}");
    else call.answer(Err{p.error()});
  } else if (op == "title") call.answer(json::quote(APP_TITLE));
  else return false;
  return true;
}

}  // namespace tivra::host
