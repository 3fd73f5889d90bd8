// Verb "keys": a scripted sequence of page events run through a fresh controller on the probe's data:
// {"env":{...},"events":[EVENT...]} -> {"frames":[the start frame, then one frame per event]}.
#include <memory>

#include "app/app.h"
#include "app/memory_env.h"
#include "lib/data/json.h"
#include "probe/data.h"
#include "probe/verbs.h"

namespace tivra::probe {
namespace {
Verb keys("keys", [](Context& ctx, const rapidjson::Value& arg) {
  probeData(ctx);
  std::shared_ptr<const AppData> data(ctx.data, static_cast<const AppData*>(ctx.data.get()));
  protocol::EnvFlags flags;
  if (const auto* env = json::get(arg, "env"); env && env->IsObject()) {
    if (auto e = protocol::readEvent("{\"type\":\"env\",\"env\":" + json::write(*env) + "}"); e && e->env) flags = *e->env;
  }
  MemoryEnv mem;
  App app(data, mem.env(), flags);
  std::string out = "{\"frames\":[" + protocol::write(app.start());
  if (const auto* events = json::get(arg, "events"); events && events->IsArray())
    for (const auto& ev : events->GetArray()) {
      auto e = protocol::readEvent(json::write(ev));
      out += ",";
      out += e ? protocol::write(app.handle(*e)) : std::string("null");
    }
  return out + "]}";
});
}  // namespace
}  // namespace tivra::probe
