// Fuzz target: the JSON event reader of the page's protocol, the value written back, and the
// controller handling whatever event was read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "app/memory_env.h"
#include "app/protocol.h"
#include "lib/search/sample_search.h"

using namespace tivra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryEnv mem;
  static std::unique_ptr<App> app = [] {
    auto a = std::make_unique<App>(test::sampleDataShared(), mem.env(), protocol::EnvFlags{});
    a->start();
    return a;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto e = protocol::readEvent(text)) (void)protocol::write(app->handle(*e));
  return 0;
}
