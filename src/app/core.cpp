// The core's calls from the page: start-up calls and `dispatch`.
#include "app/core.h"

#include "app/bootplan.h"
#include "app/protocol.h"
#include "app/startscreen.h"
#include "lib/version.h"
#include "lib/json.h"

namespace tivra {

namespace {
std::string error(std::string_view text) { return "{\"error\":" + json::quote(text) + "}"; }
}  // namespace

std::string Core::call(std::string_view verb, std::string_view argJson) {
  if (verb == "dispatch") return dispatch(argJson);
  rapidjson::Document arg;
  std::string parseError;
  if (!json::parse(argJson, arg, &parseError)) return error("bad argument: " + parseError);

  if (verb == "version") return "{\"version\":" + json::quote(APP_VERSION) + "}";
  if (verb == "plan") return boot::write(boot::plan(boot::readFacts(arg)));
  if (verb == "load") {
    std::string source = json::str(arg, "source").value_or("files");
    std::string err = source == "bundle" ? startup_.loadBundle(json::isTrue(arg, "labelsPartial"))
                                         : startup_.loadFiles();
    if (!err.empty()) return error(err);
    return "{\"ok\":true,\"counts\":" + appDataCountsJson(*startup_.data()) + "}";
  }
  if (verb == "setDict") return std::string("{\"ok\":") + (startup_.setDict() ? "true" : "false") + "}";
  if (verb == "setLabels") return "{\"parts\":" + std::to_string(startup_.setLabels()) + "}";
  return error("unknown call: " + std::string(verb));
}

std::string Core::dispatch(std::string_view eventJson) {
  protocol::Frame frame;
  rapidjson::Document ev;
  if (!json::parse(eventJson, ev)) return protocol::write(frame);
  std::string type = json::str(ev, "type").value_or("");
  if (type == protocol::kEventStart && startup_.data())
    frame.regions.push_back({"app", startScreenHtml(*startup_.data())});
  return protocol::write(frame);
}

}  // namespace tivra
