// Drawing the situation sheets at full scale: every situation's sheet (routing, the patient, one
// preparation line per fitting row, the HTML with the clock's start button and the log) for every
// whole weight from 3 to 150 kg, and the situation list for each weight. Reports the median and 99th
// percentile time of one drawing ("median_us", "p99_us") and the largest sheet drawn ("max_lines").
// Data: $TIVRA_BENCH_DATA, else build/bench-data (scripts/bench writes it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/memory_env.h"
#include "app/sheet/v2view.h"
#include "bench_data.h"

using namespace tivra;

namespace {

const V2Data& sheetData() {
  static const V2Data* d = [] {
    auto text = bench::readBenchFile("v2.json");
    auto data = text ? readV2(*text) : std::nullopt;
    if (!data) {
      std::fprintf(stderr, "no v2.json in %s: run build/tivra-gen first (scripts/bench does)\n", bench::benchDataDir().c_str());
      std::exit(1);
    }
    return new V2Data(std::move(*data));
  }();
  return *d;
}

void report(benchmark::State& state, std::vector<double>& us, size_t maxLines) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["draws"] = static_cast<double>(us.size());
  state.counters["max_lines"] = static_cast<double>(maxLines);
}

// One drawing timed per call; `draw` answers the number of lines drawn.
template <class Draw>
void timeDraws(benchmark::State& state, Draw draw) {
  MemoryEnv mem;
  PatientSession session;
  size_t bytes = 0;
  V2Host host;
  host.draw = [&](const std::string& html, bool) { bytes += html.size(); };
  host.part = [](const std::string&, const std::string&) {};
  host.setClass = [](const std::string&, const std::string&, bool) {};
  host.effect = [](protocol::Effect) {};
  host.polish = [](const std::string& h) { return h; };
  host.markActive = [](bool) {};
  V2View view(sheetData(), host, mem.env(), session);
  std::vector<double> us;
  size_t maxLines = 0;
  for (auto _ : state) {
    for (int kg = 3; kg <= 150; ++kg) {
      for (const std::string& q : draw(kg)) {
        auto t0 = std::chrono::steady_clock::now();
        view.handleQuery(q);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        maxLines = std::max(maxLines, view.current().size());
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  report(state, us, maxLines);
}

void BM_SheetForEveryWeight(benchmark::State& state) {
  timeDraws(state, [](int kg) {
    std::vector<std::string> qs;
    for (const Situation& s : SITUATIONS) qs.push_back(s.aliases.front() + " " + std::to_string(kg) + "kg");
    return qs;
  });
}
BENCHMARK(BM_SheetForEveryWeight)->Unit(benchmark::kMillisecond);

void BM_ListForEveryWeight(benchmark::State& state) {
  timeDraws(state, [](int kg) { return std::vector<std::string>{std::to_string(kg) + "kg"}; });
}
BENCHMARK(BM_ListForEveryWeight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
