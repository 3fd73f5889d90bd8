// Deterministic random numbers for the synthetic data set (splitmix64): the same seed gives the same
// files on every machine, since no standard-library distribution is involved.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tivra::gen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform integer in [lo, hi].
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool chance(double p) { return unit() < p; }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }

 private:
  uint64_t s_;
};

// Splits total into n counts, each at least min, spreading the rest with weights that fall with the index
// (a few large groups, many small ones), so that the sum is exactly total.
std::vector<int> spread(Rng& rng, int n, int total, int min, double skew);

}  // namespace tivra::gen
