// Fuzz target: the whole search road (parse, terms, index with dictionary and old names, repairs,
// safety table) over the sample data, and the controller typing the same text into the search box, a
// line at a time.
// Run with a large -max_len so that long words and lines are reached (scripts/fuzz does).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/memory_env.h"
#include "lib/data/json.h"
#include "lib/search/sample_search.h"

using namespace tivra;

namespace {
struct World {
  MemoryEnv mem;
  std::unique_ptr<App> app;
  World() {
    app = std::make_unique<App>(test::sampleDataShared(), mem.env(), protocol::EnvFlags{});
    app->start();
    if (auto dict = test::readSampleFile("data/dict.json"))
      app->setDict(*dict, test::readSampleFile("data/brands_extra.json"));
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World w;
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)test::sampleSearch().pipeline().run(text);
  // Each line is typed over the one before (what the controller keeps, such as the patient, carries
  // over), so that the fuzzer reaches faults that only a sequence of keystrokes shows.
  size_t at = 0;
  do {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    auto e = protocol::readEvent("{\"type\":\"input\",\"composing\":false,\"value\":" + json::quote(line) +
                                 ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}");
    if (e) (void)protocol::write(w.app->handle(*e));
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
  return 0;
}
