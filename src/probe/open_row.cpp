// Typing a query and opening a row, as the screen openers do it.
#include "probe/open_row.h"

#include "lib/data/json.h"

namespace tivra::probe {

void typeAndOpen(App& app, const std::function<void(const std::string&)>& send, const std::string& query,
                 const std::optional<std::string>& open) {
  // The query goes in first because both ways of opening a row act on the controller's state after
  // it.
  send("{\"type\":\"input\",\"value\":" + json::quote(query) + ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}");
  if (open) {
    send("{\"type\":\"click\",\"path\":[{\"tag\":\"button\",\"data\":{\"open\":" + json::quote(*open) + "}}]}");
    return;
  }
  const std::string enter =
      "{\"type\":\"key\",\"key\":\"Enter\",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}],"
      "\"focus\":{\"tag\":\"input\",\"id\":\"q\"}}";
  // app must be the controller that send feeds: its view is checked before each press, so the
  // second Enter goes out only if the first opened nothing.
  for (int i = 0; i < 2 && !app.state().view; ++i) send(enter);
}

}  // namespace tivra::probe
