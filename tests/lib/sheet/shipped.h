// The shipped sheet set for the routing and patient tests: its shown rows and product map.
#pragma once
#include <fstream>
#include <sstream>

#include "lib/sheet/situations.h"
#include "lib/sheet/sheet_data.h"

namespace sheet_fixture {

inline const tivra::V2Data& shipped() {
  static const tivra::V2Data d = [] {
    std::ifstream in(std::string(TIVRA_SOURCE_DIR) + "/data/v2.json");
    std::stringstream s;
    s << in.rdbuf();
    return *tivra::readV2(s.str());
  }();
  return d;
}
inline const tivra::SheetRows& shownRows() {
  static const tivra::SheetRows rows = [] {
    tivra::SheetRows out;
    for (const tivra::Row* r : shipped().rows())
      if (r->shown()) out.push_back(r);
    return out;
  }();
  return rows;
}
inline const tivra::ProductMap& products() {
  static const tivra::ProductMap m = shipped().productMap();
  return m;
}

}  // namespace sheet_fixture
