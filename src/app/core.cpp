// The core's calls from the page: start-up calls and `dispatch`.
#include "app/core.h"

#include <exception>

#include "app/bootplan.h"
#include "app/protocol.h"
#include "lib/data/json.h"
#include "lib/data/version.h"
#include "lib/sheet/sheet_data.h"

namespace tivra {

namespace {
std::string error(std::string_view text) { return "{\"error\":" + json::quote(text) + "}"; }
}  // namespace

Core::Core(Env env) : env_(env) {}
Core::~Core() = default;

std::string Core::call(std::string_view verb, std::string_view argJson) {
  // An event skips the parsing and error answers below, because its caller expects a frame: where
  // the other calls answer {"error": ...}, a failed event answers an empty frame.
  if (verb == "dispatch") return dispatch(argJson);
  // A failure inside one call (memory running out included) answers an error and leaves the core as
  // it was between calls: the next keystroke searches again.
  try {
    return callInner(verb, argJson);
  } catch (const std::exception& e) {
    return error(std::string("failed: ") + e.what());
  } catch (...) {
    return error("failed");
  }
}

std::string Core::dispatch(std::string_view eventJson) {
  try {
    return dispatchInner(eventJson);
  } catch (...) {
    return protocol::write({});
  }
}

std::string Core::callInner(std::string_view verb, std::string_view argJson) {
  rapidjson::Document arg;
  std::string parseError;
  // The argument is parsed before the verb is looked at, so even "version", which reads nothing
  // from it, needs valid JSON within the allowed depth.
  if (!json::parse(argJson, arg, &parseError, json::kRequestDepth)) return error("bad argument: " + parseError);

  if (verb == "version") return "{\"version\":" + json::quote(APP_VERSION) + "}";
  if (verb == "plan") return boot::write(boot::plan(boot::readFacts(arg)));
  if (verb == "load") {
    std::string source = json::str(arg, "source").value_or("files");
    // Any source other than "bundle", a missing one included, reads the files; labelsPartial
    // counts for the bundle alone.
    std::string err = source == "bundle" ? startup_.loadBundle(json::isTrue(arg, "labelsPartial"))
                                         : startup_.loadFiles();
    if (!err.empty()) return error(err);
    return "{\"ok\":true,\"counts\":" + appDataCountsJson(*startup_.data(), sheetChecks(*startup_.data())) + "}";
  }
  if (verb == "setDict" || verb == "takeDict") {
    if (!app_) {  // no controller yet: the texts are kept for it
      bool ok = startup_.setDict();
      return std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"frame\":null}";
    }
    auto dict = startup_.takeFile("dict");
    auto oldNames = startup_.takeFile("oldNames");
    if (!dict) return "{\"ok\":false,\"frame\":null}";
    // takeDict: the controller takes the dictionary in between events and redraws when it is in
    if (verb == "takeDict") return "{\"ok\":true,\"frame\":" + protocol::write(app_->beginDict(std::move(*dict), std::move(oldNames))) + "}";
    // setDict reports through the pointer whether the dictionary was taken in, so the frame has to
    // be built first. It is passed on only if ok came back true, otherwise the page gets null.
    bool ok = false;
    std::string frame = protocol::write(app_->setDict(std::move(*dict), std::move(oldNames), &ok));
    return std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"frame\":" + (ok ? frame : "null") + "}";
  }
  if (verb == "setLabels") {
    // The parts are counted with or without a controller, but handed over only to an existing one.
    // Before "start" the answer therefore has a count and a null frame.
    size_t parts = startup_.setLabels();
    std::string frame = "null";
    if (parts && app_) frame = protocol::write(app_->setLabels(startup_.takeLabelParts()));
    return "{\"parts\":" + std::to_string(parts) + ",\"frame\":" + frame + "}";
  }
  if (verb == "server") {
    if (app_) return "{\"ok\":false}";  // fixed for the life of the page
    server_ = ServerConfig{json::str(arg, "url").value_or(""), json::str(arg, "anonKey").value_or("")};
    return "{\"ok\":true}";
  }
  if (verb == "account") {
    if (!app_) return error("not started");
    // accountCall fills this in while the frame is being built. It goes into the reply unquoted,
    // so it must be JSON text by then.
    std::string answer;
    std::string frame = protocol::write(app_->accountCall(arg, answer));
    return "{\"answer\":" + answer + ",\"frame\":" + frame + "}";
  }
  return error("unknown call: " + std::string(verb));
}

std::string Core::dispatchInner(std::string_view eventJson) {
  auto ev = protocol::readEvent(eventJson);
  if (!ev) return protocol::write({});
  if (ev->type == protocol::kEventStart) {
    // Without loaded data no controller is built, so a "start" sent before a successful "load"
    // gets an empty frame and can be sent again.
    if (!startup_.data()) return protocol::write({});
    // A further "start" replaces the controller and everything it held, while startup_ and server_
    // stay with the core.
    app_ = std::make_unique<App>(startup_.shared(), env_, ev->env.value_or(protocol::EnvFlags{}));
    // The settings kept by the "server" call go in before start() runs, so they are in place for
    // the first frame.
    app_->setServer(server_);
    return protocol::write(app_->start(*ev));
  }
  if (!app_) return protocol::write({});
  return protocol::write(app_->handle(*ev));
}

}  // namespace tivra
