// Preparation lines at full scale: every shown row of the synthetic sheet set (v2.json written by
// tivra-gen), for every whole weight from 3 to 150 kg, without a chosen product and with each of the
// row's products. Reports the time per line (the "per_line" counter, in seconds).
// Data: $TIVRA_BENCH_DATA, else build/bench-data (scripts/bench writes it).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "lib/sheet/prep.h"
#include "lib/sheet/sheet_data.h"

using namespace tivra;

namespace {

struct Sheet {
  V2Data data;
  ProductMap products;
  std::vector<std::pair<const Row*, PrepOptions>> jobs;  // each shown row with each product choice
};

// Built once in place, so the product and row pointers stay valid.
const Sheet& sheet() {
  static const Sheet* s = [] {
    auto text = bench::readBenchFile("v2.json");
    auto data = text ? readV2(*text) : std::nullopt;
    if (!data) {
      std::fprintf(stderr, "no v2.json in %s: run build/tivra-gen first (scripts/bench does)\n",
                   bench::benchDataDir().c_str());
      std::exit(1);
    }
    auto* out = new Sheet{std::move(*data), {}, {}};
    out->products = out->data.productMap();
    for (const Row* r : out->data.rows()) {
      if (!r->shown()) continue;
      out->jobs.push_back({r, PrepOptions{}});
      for (auto& id : r->products) {
        PrepOptions o;
        o.productId = id;
        out->jobs.push_back({r, o});
      }
    }
    return out;
  }();
  return *s;
}

void BM_PrepLines(benchmark::State& state) {
  const Sheet& s = sheet();
  size_t lines = 0;
  for (auto _ : state) {
    for (int kg = 3; kg <= 150; ++kg) {
      PrepPatient p;
      p.weightKg = kg;
      p.ageMonths = kg < 40 ? kg * 3.0 : 480.0;
      p.heightCm = 170;
      p.sex = "M";
      for (auto& [row, opts] : s.jobs) {
        PrepLine l = buildPrepLine(*row, p, s.products, opts);
        benchmark::DoNotOptimize(l);
        ++lines;
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(lines));
  state.counters["lines_per_pass"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
  state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrepLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
