// Loading the drug dictionary, old brand names and label texts at full scale: time, and the heap kept
// after loading against the file size (the file text itself included, since the records view it).
// Data folder: $TIVRA_BENCH_DATA (scripts/bench writes it with tivra-gen).
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "lib/dict/dict.h"
#include "lib/label/label.h"

using namespace tivra;

namespace {

size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The dictionary as the controller gets it: both texts read, extra entries merged, Dict built.
void BM_DictLoad(benchmark::State& state) {
  auto dictText = bench::readBenchFile("dict.json");
  auto extraText = bench::readBenchFile("brands_extra.json");
  if (!dictText) {
    state.SkipWithError("no dict.json in $TIVRA_BENCH_DATA: run build/tivra-gen DIR first");
    return;
  }
  size_t fileBytes = dictText->size() + (extraText ? extraText->size() : 0);
  size_t entries = 0, rows = 0, oldNames = 0;
  double kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string d = *dictText;
    std::optional<std::string> e = extraText;
    size_t before = heapInUse() - d.capacity() - (e ? e->capacity() : 0);
    state.ResumeTiming();
    auto download = dictFromTexts(std::move(d), std::move(e));
    auto dict = std::make_shared<const Dict>(download->file);
    state.PauseTiming();
    kept = static_cast<double>(heapInUse() - before);
    entries = dict->file().entries.size();
    rows = dict->productCount();
    oldNames = download->extra ? download->extra->old_names.size() : 0;
    dict.reset();
    download.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["kept_MB"] = kept / 1e6;
  state.counters["kept_per_file_byte"] = kept / fileBytes;
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["product_rows"] = static_cast<double>(rows);
  state.counters["old_names"] = static_cast<double>(oldNames);
}
BENCHMARK(BM_DictLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The label file read over the bundle's text (no copy), as the controller does at start-up.
void BM_LabelsLoad(benchmark::State& state) {
  auto text = bench::readBenchFile("labels.json");
  if (!text) {
    state.SkipWithError("no labels.json in $TIVRA_BENCH_DATA");
    return;
  }
  auto shared = std::make_shared<const std::string>(std::move(*text));
  double kept = 0;
  for (auto _ : state) {
    size_t before = heapInUse();
    auto labels = Labels::fromText(shared);
    state.PauseTiming();
    kept = static_cast<double>(heapInUse() - before);
    labels.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = shared->size() / 1e6;
  state.counters["records_MB"] = kept / 1e6;
}
BENCHMARK(BM_LabelsLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// First request of a text: unescape, parse and decode one entry's dosage text (memo cleared each time).
void BM_DictFirstTextDecode(benchmark::State& state) {
  auto text = bench::readBenchFile("dict.json");
  if (!text) {
    state.SkipWithError("no dict.json in $TIVRA_BENCH_DATA");
    return;
  }
  auto download = dictFromTexts(std::move(*text), std::nullopt);
  std::vector<std::string> keys;
  for (auto& e : download->file->entries)
    for (auto& t : e.texts)
      if (t.ud && keys.size() < 1000) keys.emplace_back(*t.ud);
  size_t i = 0, blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TextStore fresh = *download->file->texts;  // the same spans, nothing decoded yet
    state.ResumeTiming();
    blocks += fresh.blocks(keys[i++ % keys.size()]).size();
  }
  state.counters["blocks_per_text"] = static_cast<double>(blocks) / state.iterations();
}
BENCHMARK(BM_DictFirstTextDecode)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
