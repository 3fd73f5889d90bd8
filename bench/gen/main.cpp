// tivra-gen OUT_DIR [seed]: writes a synthetic reference data set at the shipped scale into OUT_DIR
// (the five core files, labels.json, dict.json, brands_extra.json, v2.json and the four safety files). The same seed gives the same files.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "world.h"

int main(int argc, char** argv) {
  using namespace tivra::gen;
  if (argc < 2) {
    std::fprintf(stderr, "usage: tivra-gen OUT_DIR [seed]\n");
    return 2;
  }
  std::string dir = argv[1];
  uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261217;
  try {
    auto start = std::chrono::steady_clock::now();
    std::filesystem::create_directories(dir);
    Rng rng(seed);
    World w;
    size_t bytes = writeSources(rng, w, dir);
    bytes += writeDrugs(rng, w, dir);
    bytes += writeSets(rng, w, dir);
    bytes += writeCards(rng, w, dir);
    bytes += writeSupplies(rng, w, dir);
    bytes += writeLabels(rng, w, dir);
    bytes += writeDict(rng, w, dir);
    bytes += writeV2(rng, w, dir);
    bytes += writeSafety(rng, w, dir);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("tivra-gen: %zu bytes in %s (seed %llu, %.2f s)\n", bytes, dir.c_str(),
                static_cast<unsigned long long>(seed), s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tivra-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
