// The worst inputs a user can type or paste into the search box, at full scale: one word without
// spaces and one line of words, 1,000 to 10,000 characters, made of the set's own drug names (so that
// their parts match many names). Each is searched through the pipeline and typed into the controller
// as one input event; ms per keystroke should stay under one frame at 1,000 characters and grow no
// faster than the length.
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/memory_env.h"
#include "app/protocol.h"
#include "bench_data.h"
#include "lib/data/json.h"
#include "lib/pipeline/setup.h"
#include "lib/text/utf16.h"

namespace {

using namespace tivra;

// Drug names joined, cut to n characters: for a word only their Hangul syllables, for a line the
// names with patient words between them, separated by spaces.
std::string longInput(const AppData& d, size_t n, bool words) {
  static const char* extra[] = {"4세", "16kg", "K", "6.8", "소아", "주사", "500mg", "ㅇㄴㅍ", "eGFR", "35", "임신"};
  std::u16string out;
  for (size_t i = 0; out.size() < n; ++i) {
    if (words && !out.empty()) out += u' ';
    std::u16string w = toU16(i % 3 == 2 && words ? extra[i % 11] : d.drugs[i * 7 % d.drugs.size()].name_ko);
    for (char16_t c : w)
      if (words || (c >= 0xAC00 && c <= 0xD7A3)) out += c;
  }
  out.resize(n);
  return toU8(out);
}

std::shared_ptr<const AppData> data() {
  static std::shared_ptr<const AppData> d = readAppData(bench::benchFiles()).data;
  return d;
}

SearchPipeline& pipeline() {
  static std::unique_ptr<SearchSetup> s = [] {
    SearchSetupOptions opt{true, true, true, true, 5};
    auto setup = std::make_unique<SearchSetup>(*data(), opt);
    if (auto text = bench::readBenchFile("dict.json"))
      if (auto dict = dictFromTexts(std::move(*text), bench::readBenchFile("brands_extra.json")))
        setup->installDict(std::make_shared<const Dict>(dict->file),
                           dict->extra ? std::make_shared<const BrandsExtra>(std::move(*dict->extra)) : nullptr);
    return setup;
  }();
  return s->pipeline();
}

void BM_LongSearch(benchmark::State& state) {
  std::string q = longInput(*data(), static_cast<size_t>(state.range(0)), state.range(1) != 0);
  SearchPipeline& p = pipeline();
  p.run("타이레롤");  // builds the typo index
  for (auto _ : state) benchmark::DoNotOptimize(p.run(q));
  state.SetLabel(state.range(1) ? "line of words" : "one word");
}

struct Controller {
  MemoryEnv mem;
  App app;
  Controller() : app(data(), mem.env(), protocol::EnvFlags{}) {
    app.start();
    if (auto text = bench::readBenchFile("dict.json")) app.setDict(std::move(*text), bench::readBenchFile("brands_extra.json"));
  }
  protocol::Frame type(const std::string& text) {
    auto e = protocol::readEvent("{\"type\":\"input\",\"value\":" + json::quote(text) +
                                 ",\"composing\":false,\"box\":" + json::quote(text) +
                                 ",\"path\":[{\"tag\":\"input\",\"id\":\"q\",\"data\":{}}]}");
    return app.handle(*e);
  }
};

void BM_LongKeystroke(benchmark::State& state) {
  static Controller c;
  c.type("타이레롤");  // builds the typo index
  std::string q = longInput(*data(), static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.type(q));
    state.PauseTiming();
    c.type("");
    state.ResumeTiming();
  }
  state.SetLabel(state.range(1) ? "line of words" : "one word");
}

void lengths(benchmark::internal::Benchmark* b) {
  for (int words : {0, 1})
    for (int n : {1000, 2000, 4000, 10000}) b->Args({n, words});
}
BENCHMARK(BM_LongSearch)->Apply(lengths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongKeystroke)->Apply(lengths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
