// The core as the page sees it: a few start-up calls and the one `dispatch` entry.
// Every call takes and answers JSON text; file texts arrive beforehand through fileBuffer().
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "app/app.h"
#include "lib/env/env.h"
#include "app/startup.h"

namespace tivra {

class Core {
 public:
  explicit Core(Env env);
  ~Core();

  // Calls by name (argument and answer are JSON; an unknown name, a bad argument or a failure inside
  // the call answers {"error": text}, and the core stays usable):
  //   "version"    -> {"version": V}
  //   "plan"       page facts (boot::readFacts) -> the start-up plan (boot::write)
  //   "load"       {"source":"files"} or {"source":"bundle","labelsPartial":B}
  //                -> {"ok":true,"counts":{...}} or {"error": the boot error's cause}
  //   "setDict"    -> {"ok":B,"frame":F}: the dictionary ("dict", "oldNames") was taken; F redraws
  //   "takeDict"   -> {"ok":B,"frame":F}: as setDict, but the controller takes the dictionary in
  //                   between events ("work" events; F asks for them) and redraws once it is in
  //   "setLabels"  -> {"parts":N,"frame":F}
  //   "server"     {"url","anonKey"}: the backend settings of the build, before "start" -> {"ok":B}
  //   "account"    an operation of the shared backend client (App::accountCall)
  //                -> {"answer": the client's state, "frame": F}
  //   "dispatch"   an event (app/protocol.h) -> a frame; the event "start" builds the controller
  std::string call(std::string_view verb, std::string_view argJson);

  // One event in, one frame out (shapes in app/protocol.h); an event whose work fails answers an
  // empty frame.
  std::string dispatch(std::string_view eventJson);

  Startup& startup() { return startup_; }
  // The controller, once "start" has built it.
  App* app() { return app_.get(); }

 private:
  std::string callInner(std::string_view verb, std::string_view argJson);
  std::string dispatchInner(std::string_view eventJson);

  Env env_;
  Startup startup_;
  ServerConfig server_;
  std::unique_ptr<App> app_;
};

}  // namespace tivra
