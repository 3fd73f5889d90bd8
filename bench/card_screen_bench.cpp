// Opening an emergency card at full scale: every card's row opened through the controller (one
// click event in, the frame with the drawn screen out) for a child of 16 kg, a 70 kg adult and an
// unknown patient. Reports the median and 99th percentile time of one opening ("median_us",
// "p99_us"). Data: $TIVRA_BENCH_DATA, else build/bench-data (scripts/bench writes it).
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/memory_env.h"
#include "bench_data.h"
#include "lib/data/json.h"

using namespace tivra;

namespace {

std::shared_ptr<const AppData> data() {
  static std::shared_ptr<const AppData> d(&bench::benchAppData(), [](const AppData*) {});
  return d;
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void OpenEveryCard(benchmark::State& state) {
  MemoryEnv mem;
  App app(data(), mem.env());
  app.start();
  std::vector<double> us;
  for (auto _ : state) {
    for (const char* patient : {"4세 16kg", "40세 70kg", ""}) {
      std::string box = json::quote(patient);
      app.handle(*protocol::readEvent("{\"type\":\"input\",\"value\":" + box + ",\"box\":" + box +
                                      ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}"));
      for (const Card& c : data()->cards) {
        auto e = protocol::readEvent("{\"type\":\"click\",\"box\":" + box + ",\"path\":[{\"tag\":\"button\",\"data\":{\"open\":" +
                                     json::quote("card:" + c.id) + "}}]}");
        auto t0 = std::chrono::steady_clock::now();
        std::string frame = protocol::write(app.handle(*e));
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(frame);
      }
    }
  }
  state.counters["median_us"] = quantile(us, 0.5);
  state.counters["p99_us"] = quantile(us, 0.99);
  state.counters["openings"] = static_cast<double>(us.size());
}
BENCHMARK(OpenEveryCard)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
