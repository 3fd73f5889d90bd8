// Admission and routing of bridge calls.
#include "app/bridge_router.h"

#include "context/permissions.h"

namespace tivra::host {

// Admits the page's bridge calls and picks who answers them. Calls from a sub-frame or another
// scheme are refused first; names starting with "plugin:" must then pass admit before they reach
// the window operations, and other names go to the builder's command handler. A handler that
// returns false must leave the call unanswered, because the router then sends the refusal.
bool is_local_page(const std::string& uri) { return uri.rfind(std::string(kPageScheme) + "://", 0) == 0; }

void route_bridge_call(Application& app, Builder& builder, BridgeCall call) {
  bool local = is_local_page(call.page_uri);
  if (!call.main_frame || !local) {
    call.answer(Err{"calls are accepted only from the application's own page"});
    return;
  }
  if (call.command.rfind("plugin:", 0) == 0) {
    if (!admit(call.command, call.window_label, local)) {
      call.answer(Err{call.command + " not allowed on window \"" + call.window_label + "\""});
      return;
    }
    if (call.command == "plugin:event|listen" || call.command == "plugin:event|unlisten") {
      call.answer(std::string("null"));  // the page's bridge object keeps its own listeners
      return;
    }
    if (!run_window_operation(app, call)) call.answer(Err{call.command + " is not available in this host"});
    return;
  }
  // The name and the answer are copied before the handler gets the call, so the refusal does not
  // depend on what the handler does to it.
  std::string name = call.command;
  auto answer = call.answer;
  if (!builder.commands || !builder.commands(app, call)) answer(Err{"command " + name + " not found"});
}

}  // namespace tivra::host
