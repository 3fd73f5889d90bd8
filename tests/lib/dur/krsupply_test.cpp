// Supply items found in a line and their marks.
#include "lib/krsupply/krsupply.h"

#include <gtest/gtest.h>

using namespace tivra;

// Reads a supply file from inline JSON, finds its items in a line of text by their match words and
// checks the mark each status gives.
TEST(KrSupply, ItemsAndMarks) {
  auto f = readKrSupplyFile(R"({"_updated": "2026-11-30", "items": [
      {"ingredient": "피소스티그민", "match": ["피소스티그민", "Physostigmine"], "status": "unlicensed", "route": "센터"},
      {"ingredient": "글루카곤", "match": ["글루카곤"], "status": "licensed"},
      {"ingredient": "하이드록소코발라민", "match": ["시아노키트"], "status": "unknown", "alt": "없으면 → 다른 것"},
      {"ingredient": "", "match": ["x"]}, {"ingredient": "y", "match": []}, 7]})");
  ASSERT_TRUE(f);
  // Six entries go in and three stay: an empty ingredient, an empty match list and the bare number
  // 7 each drop their entry without failing the file.
  ASSERT_EQ(f->items.size(), 3u);
  auto in = supplyItemsIn("글루카곤 1 mg, 시아노키트 5 g", f->items);
  // The second hit comes through 시아노키트, a match word that differs from its item's ingredient name.
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0]->ingredient, "글루카곤");
  EXPECT_TRUE(supplyItemsIn("physostigmine", f->items).empty());  // case as written
  auto m = supplyMark(f->items[0]);
  EXPECT_EQ(m.kind, "unlicensed");
  EXPECT_EQ(m.label, "국내 허가품 없음");
  EXPECT_TRUE(m.needAlt);
  EXPECT_EQ(supplyMark(f->items[1]).kind, "");
  EXPECT_EQ(supplyMark(f->items[1]).label, "");
  EXPECT_FALSE(supplyMark(f->items[1]).needAlt);
  EXPECT_EQ(supplyMark(f->items[2]).label, "원내 확인");
  // Valid JSON that is no object is refused as a whole.
  EXPECT_FALSE(readKrSupplyFile("1"));
}
