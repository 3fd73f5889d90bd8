// tivra-probe DATA_DIR: loads a data folder, then answers one request per line on standard input:
// a verb, a space and one JSON value; one JSON line out per request ({"error": ...} on failure).
#include <iostream>
#include <string>

#include "probe/verbs.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2) {
    std::cerr << "usage: tivra-probe DATA_DIR\n";
    return 2;
  }
  tivra::probe::Context ctx;
  ctx.dataDir = argv[1];
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << tivra::probe::run(ctx, line) << "\n" << std::flush;
  }
  return 0;
}
