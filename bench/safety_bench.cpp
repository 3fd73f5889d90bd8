// The safety files and the set screen at full scale: reading dur.json, recall.json, lactation.json and
// kr_supply.json, and opening a set screen for a child (time per open: median and 99th percentile over
// every set of the data). Data folder: $TIVRA_BENCH_DATA (scripts/bench writes it with tivra-gen).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/memory_env.h"
#include "bench_data.h"
#include "lib/dur/dur.h"
#include "lib/dur/recall.h"
#include "lib/krsupply/krsupply.h"
#include "lib/lactation/level.h"

using namespace tivra;

namespace {

// All four texts are loaded before the loop, so only the readers' work is timed, not the disk. If
// one of the files can't be read, the benchmark is skipped with an error instead of reporting a
// partial figure.
void BM_SafetyFilesRead(benchmark::State& state) {
  auto dur = bench::readBenchFile("dur.json");
  auto recall = bench::readBenchFile("recall.json");
  auto lact = bench::readBenchFile("lactation.json");
  auto supply = bench::readBenchFile("kr_supply.json");
  if (!dur || !recall || !lact || !supply) {
    state.SkipWithError("no safety files in $TIVRA_BENCH_DATA: run build/tivra-gen DIR first");
    return;
  }
  size_t products = 0;
  for (auto _ : state) {
    auto d = readDurFile(*dur);
    auto r = readRecallFile(*recall);
    auto l = readLactationFile(*lact);
    auto s = readKrSupplyFile(*supply);
    products = d ? d->mask.size() : 0;
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(s);
  }
  state.counters["bytes"] = static_cast<double>(dur->size() + recall->size() + lact->size() + supply->size());
  state.counters["products"] = static_cast<double>(products);
}
BENCHMARK(BM_SafetyFilesRead)->Unit(benchmark::kMillisecond);

void BM_SetScreenOpen(benchmark::State& state) {
  // Aliasing constructor with an empty owner: the pointer refers to the shared bench data but
  // never frees it, so that data must outlive the App.
  std::shared_ptr<const AppData> data(std::shared_ptr<const AppData>(), &bench::benchAppData());
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  // Text that readEvent turns down is dropped silently, so a mistake in the JSON below would time
  // an event that never reaches the App.
  auto send = [&](const std::string& e) {
    if (auto ev = protocol::readEvent(e)) app.handle(*ev);
  };
  // Types the child's age and weight first, so each set opened below meets this patient.
  send(R"({"type":"input","value":"4세 16kg","path":[{"tag":"input","id":"q","data":{}}],"box":"4세 16kg"})");
  std::vector<double> ms;
  size_t i = 0;
  for (auto _ : state) {
    // Takes the sets in order and wraps round, so with 150 sets the 400 iterations open the first
    // 100 sets three times and the rest twice. The data must hold at least one set.
    const Set& s = data->sets[i++ % data->sets.size()];
    auto t0 = std::chrono::steady_clock::now();
    send(R"({"type":"click","path":[{"tag":"button","data":{"open":"set:)" + s.id + R"("}}],"box":""})");
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["p50_ms"] = ms[ms.size() / 2];
    // With 400 samples this is index 396 of the sorted times; the min keeps the index inside the
    // list.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
}
BENCHMARK(BM_SetScreenOpen)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
