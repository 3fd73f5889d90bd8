// Start-up load at full scale: building AppData from the synthetic data set's file texts (the core
// files, with and without the 30 MB label file, and as one bundle object), cold (the first load of
// the process) and warm (repeated), and the memory it keeps.
#include <malloc.h>
#include <sys/resource.h>

#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "lib/data/appdata.h"
#include "lib/data/json.h"

namespace {

using Files = std::map<std::string, std::string>;
using tivra::bench::benchFiles;

Files coreFiles() {
  Files f;
  for (const char* k : {"drugs", "sets", "cards", "sources", "supplies"})
    if (benchFiles().count(k)) f[k] = benchFiles().at(k);
  return f;
}

size_t bytesOf(const Files& f) {
  size_t n = 0;
  for (auto& [k, v] : f) n += v.size();
  return n;
}

// One bundle object holding the core members, as the inline and web-core sources deliver it.
std::string bundleText() {
  std::string out = "{\"_updated\":\"2026-11-30\"";
  for (auto [key, member] : {std::pair{"drugs", "drugs"}, {"sets", "sets"}, {"cards", "cards"}}) {
    rapidjson::Document doc;
    tivra::json::parse(benchFiles().at(key), doc);
    out += std::string(",\"") + key + "\":" + tivra::json::write(doc[member]);
  }
  out += ",\"sources\":" + benchFiles().at("sources");
  if (benchFiles().count("labels")) out += ",\"labels\":" + benchFiles().at("labels");
  return out + "}";
}

// Bytes currently allocated by malloc (freed memory kept by the allocator does not count).
size_t allocatedBytes() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MB"] = ru.ru_maxrss / 1024.0;
}

void readFiles(benchmark::State& state, const Files& f) {
  for (auto _ : state) {
    auto r = tivra::readAppData(f, tivra::LabelCheck::Later);  // as the page's start reads them
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.data);
  }
  report(state, bytesOf(f));
}

// Cold: the first load of the process (fresh memory from the system, as every page load starts;
// the WebAssembly benchmark's cold figure is its counterpart). Registered first so it runs first.
// The texts are handed over as the page's start hands them (moved in), their copy not timed.
void BM_ReadAppData_AllFiles_Cold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Files f = benchFiles();
    state.ResumeTiming();
    auto r = tivra::readAppData(std::move(f));
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.data);
  }
  report(state, bytesOf(benchFiles()));
}
BENCHMARK(BM_ReadAppData_AllFiles_Cold)->Unit(benchmark::kMillisecond)->Iterations(1);

// Warm (the loads below): repeated in one process, memory already obtained from the system.
// The core files only (drugs, sets, cards, sources, supplies).
void BM_ReadAppData_CoreFiles(benchmark::State& state) { readFiles(state, coreFiles()); }
BENCHMARK(BM_ReadAppData_CoreFiles)->Unit(benchmark::kMillisecond);

// Every file of the folder, with the 30 MB label file kept as text (checked after the start, by its reading).
void BM_ReadAppData_AllFiles(benchmark::State& state) { readFiles(state, benchFiles()); }
BENCHMARK(BM_ReadAppData_AllFiles)->Unit(benchmark::kMillisecond);

void BM_ReadAppDataBundle(benchmark::State& state) {
  std::string text = bundleText();
  for (auto _ : state) {
    auto r = tivra::readAppDataBundle(text, true);
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.data);
  }
  report(state, text.size());
}
BENCHMARK(BM_ReadAppDataBundle)->Unit(benchmark::kMillisecond);

// Memory the finished bundle keeps allocated while it is alive, in MB.
void BM_AppDataRetained(benchmark::State& state) {
  const Files& f = benchFiles();
  double retainedMb = 0;
  for (auto _ : state) {
    size_t before = allocatedBytes();
    auto r = tivra::readAppData(f);
    retainedMb = (allocatedBytes() - before) / 1048576.0;
    benchmark::DoNotOptimize(r.data);
  }
  state.counters["retained_MB"] = retainedMb;
  report(state, bytesOf(f));
}
BENCHMARK(BM_AppDataRetained)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
