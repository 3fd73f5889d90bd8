// Dose lines and product choice at full scale: for every regimen of every drug and three patients
// (a 4-year-old of 16 kg, a 70 kg adult, an unknown patient), the dose line, the default product
// and the line again with that product. Reports the time per dose line.
// Data: $TIVRA_BENCH_DATA, else build/bench-data (written by tivra-gen; scripts/bench does both).
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "lib/calc/dose.h"
#include "lib/pick/choose.h"

using namespace tivra;

namespace {

const std::vector<Drug>& drugs() { return bench::benchAppData().drugs; }

struct Patients {
  DosePatient dose;
  RxPatient rx;
};

std::vector<Patients> patients() {
  Patients child, adult, unknown;
  child.dose.ageMonths = 48;
  child.dose.weightKg = 16;
  child.rx.ageMonths = 48;
  child.rx.weightKg = 16;
  adult.dose.weightKg = 70;
  adult.dose.ageMonths = 480;
  adult.rx.weightKg = 70;
  adult.rx.ageMonths = 480;
  return {child, adult, unknown};
}

size_t regimenCount() {
  size_t n = 0;
  for (const auto& d : drugs()) n += d.regimens.size();
  return n;
}

bool ready(benchmark::State& state) {
  if (!drugs().empty()) return true;
  state.SkipWithError("no drugs in the data set");
  return false;
}

// The dose line alone (no product), for every regimen and patient.
void BM_DoseLine(benchmark::State& state) {
  if (!ready(state)) return;
  auto pts = patients();
  size_t lines = 0;
  for (auto _ : state)
    for (const auto& d : drugs())
      for (const auto& r : d.regimens)
        for (const auto& p : pts) {
          DoseLine line = computeDrugDose(d, r, p.dose);
          benchmark::DoNotOptimize(line);
          ++lines;
        }
  state.counters["lines"] = double(regimenCount() * pts.size());
  state.counters["per_line"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What a screen does per regimen: the default product, then the dose line with that product.
void BM_DoseLineWithProduct(benchmark::State& state) {
  if (!ready(state)) return;
  auto pts = patients();
  size_t lines = 0, picked = 0;
  for (auto _ : state)
    for (const auto& d : drugs())
      for (const auto& r : d.regimens)
        for (const auto& p : pts) {
          AutoPickOptions o;
          o.regimen = &r;
          o.patient = &p.rx;
          const Product* product = autoPickProduct(d, o);
          DoseLine line = computeDrugDose(d, r, p.dose, product);
          benchmark::DoNotOptimize(line);
          picked += product != nullptr;
          ++lines;
        }
  state.counters["lines"] = double(regimenCount() * pts.size());
  state.counters["picked"] = double(picked) / double(state.iterations());
  state.counters["per_line"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The worst drug screen: the drug with the most products, every regimen and patient.
void BM_LargestDrug(benchmark::State& state) {
  if (!ready(state)) return;
  const Drug* big = &drugs().front();
  for (const auto& d : drugs())
    if (d.products.size() > big->products.size() && !d.regimens.empty()) big = &d;
  auto pts = patients();
  size_t lines = 0;
  for (auto _ : state)
    for (const auto& r : big->regimens)
      for (const auto& p : pts) {
        AutoPickOptions o;
        o.regimen = &r;
        o.patient = &p.rx;
        DoseLine line = computeDrugDose(*big, r, p.dose, autoPickProduct(*big, o));
        benchmark::DoNotOptimize(line);
        ++lines;
      }
  state.counters["products"] = double(big->products.size());
  state.counters["regimens"] = double(big->regimens.size());
  state.counters["per_line"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_DoseLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoseLineWithProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestDrug)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
