// Start-up through the page's own calls at full scale: the data files handed over into the core,
// "load", and the "start" event that builds the controller and draws the first screen (1280 pixels
// wide), cold (the first of the process) and warm (repeated); then the first keystroke of that
// fresh page apart. Data: $TIVRA_BENCH_DATA, else build/bench-data (scripts/bench writes it).
#include <chrono>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "app/core.h"
#include "app/memory_env.h"
#include "bench_data.h"

using namespace tivra;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const char* kStart = R"({"type":"start","env":{"desktop":false,"coarse":false,"width":1280,"file":false}})";

void handOver(Core& core) {
  for (auto& [key, text] : bench::benchFiles()) std::memcpy(core.startup().fileBuffer(key, text.size()), text.data(), text.size());
}

void startOnce(benchmark::State& state) {
  MemoryEnv mem;
  Core core(mem.env());
  handOver(core);
  auto t0 = Clock::now();
  std::string loaded = core.call("load", R"({"source":"files"})");
  double loadMs = msSince(t0);
  if (loaded.find("\"ok\":true") == std::string::npos) state.SkipWithError(loaded.c_str());
  auto t1 = Clock::now();
  std::string frame = core.dispatch(kStart);
  double startMs = msSince(t1);
  auto t2 = Clock::now();
  benchmark::DoNotOptimize(core.dispatch(
      R"({"type":"input","value":"아","box":"아","path":[{"tag":"input","id":"q","cls":"","data":{}}]})"));
  state.counters["load_ms"] = loadMs;
  state.counters["start_ms"] = startMs;
  state.counters["first_key_ms"] = msSince(t2);
  benchmark::DoNotOptimize(frame);
}

// Cold: the first start of the process (fresh memory, as every page load starts). Runs first.
void BM_Start_Cold(benchmark::State& state) {
  bench::benchFiles();
  for (auto _ : state) startOnce(state);
}
BENCHMARK(BM_Start_Cold)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Start_Warm(benchmark::State& state) {
  for (auto _ : state) startOnce(state);
}
BENCHMARK(BM_Start_Warm)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
