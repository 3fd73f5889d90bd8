// Pill table: reading rows, imprint normal form, chip filters, scoring and order, imprint-like text.
#include "lib/dict/pills.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {

// Rows 1 to 3 carry ATV and 10 as whole sides, joined on one side, and inside longer marks, so
// that their scores differ. Row 4 has an oval shape but a capsule form, two colours, and its only
// DK in the mark readings. Rows 6 and 7 share print, shape and colour and differ in the last
// field, 1 for otc, which decides their order.
const char* kPills = R"J({
  "_source": "공공데이터", "_license": "KOGL", "_fetched": "2025-03-01",
  "stats": {"rows": 9}, "colors": [["하양", 5]], "shapes": [["원형", 3]],
  "rows": [
    ["1", "나정", "A", "ATV", "10", "원형", "하양", "", "", "", "필름코팅정", 8.1, 8.1, "", "", 0],
    ["2", "가정", "A", "ATV10", "", "원형", "하양", "", "", "", "필름코팅정", 8.0, 8.0, "", "", 0],
    ["3", "다정", "A", "XATV", "10X", "타원형", "분홍, 투명", "", "-", "", "정제", 0, "", "", "", 0],
    ["4", "라캡슐", "B", "마크", "", "타원형", "노랑", "파랑", "", "", "경질캡슐제, 산제", 15, 5, "dk,ck", "", 1],
    ["5", "마정", "B", "DK", "5", "하트형", "하양", "", "+", "", "정제", 6, 6, "", "", 0],
    ["6", "바정", "C", "D K", "", "원형", "하양", "", "", "기타", "정제", 7, 7, "", "", 1],
    ["7", "사정", "C", "D K", "", "원형", "하양", "", "", "", "정제", 7, 7, "", "", 0],
    "not a row",
    ["8", "아정"]
  ]})J";

std::optional<PillFile> load() { return readPillFile(std::make_shared<const std::string>(kPills)); }

// Writes each hit as "code:score", so one comparison checks which rows matched, their scores and
// their order.
std::vector<std::string> seqs(const std::vector<PillHit>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(std::string(h.row->seq) + ":" + std::to_string(h.score));
  return out;
}

}  // namespace

TEST(Pills, ReadsRows) {
  auto f = load();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fetched, "2025-03-01");
  ASSERT_EQ(f->rows.size(), 8u);  // the non-list row is skipped; the short one reads as blanks
  EXPECT_EQ(f->rows[0].length, 8.1);
  EXPECT_EQ(f->rows[2].length, std::nullopt);  // 0 is unknown
  EXPECT_EQ(f->rows[2].width, std::nullopt);   // "" is unknown
  EXPECT_EQ(f->rows[3].otc, 1);
  EXPECT_EQ(f->rows[7].name, "아정");
  EXPECT_EQ(f->rows[7].printFront, "");
  EXPECT_FALSE(readPillFile(std::make_shared<const std::string>("{\"rows\": {}}")));
  EXPECT_FALSE(readPillFile(std::make_shared<const std::string>("{")));
}

TEST(Pills, SearchScoresFiltersAndOrders) {
  auto f = load();
  ASSERT_TRUE(f);
  struct Case {
    const char* what;
    PillQuery q;
    std::vector<std::string> want;
  } cases[] = {
      {"exact sides score 10 each and sort first; ties by name", {"ATV 10", {}, {}, {}}, {"1:20", "2:9", "3:9"}},
      {"separators and case", {"atv/10", {}, {}, {}}, {"1:20", "2:9", "3:9"}},
      {"colour alone lists nothing", {"", std::string("하양"), {}, {}}, {}},
      {"shape alone lists nothing", {" - ", {}, std::string("원형"), {}}, {}},
      {"colour and shape list every match, score 1, prescription first then name",
       {"", std::string("하양"), std::string("원형"), {}}, {"2:1", "1:1", "7:1", "6:1"}},
      {"colour matches the back colour too", {"", std::string("파랑"), std::string("캡슐"), {}}, {"4:1"}},
      {"capsule form whatever its shape", {"", std::string("노랑"), std::string("캡슐"), {}}, {"4:1"}},
      {"shape outside the chips is 기타", {"", std::string("하양"), std::string("기타"), {}}, {"5:1"}},
      {"transparent pink row", {"", std::string("투명"), std::string("타원형"), std::string("−")}, {"3:1"}},
      {"score line +", {"DK", {}, {}, std::string("+")}, {"5:10"}},
      {"score line 없음", {"DK", {}, {}, std::string("없음")}, {"7:10", "6:10", "4:6"}},
      {"mark readings count as a side", {"CK", {}, {}, {}}, {"4:3"}},
      {"a word that fits nothing rejects the row", {"ATV 99", {}, {}, {}}, {}},
  };
  // The wanted scores add up per word: 10 for a whole side, 6 for the start of one, 3 for a place
  // further in. "ATV 10" gives row 1 10 + 10 = 20, row 2 (ATV10) 6 + 3 = 9, and row 3 (XATV, 10X)
  // 3 + 6 = 9. Rows 2 and 3 tie and go by name.
  for (auto& c : cases) EXPECT_EQ(seqs(searchPills(&*f, c.q)), c.want) << c.what;
  EXPECT_TRUE(searchPills(nullptr, {"ATV", {}, {}, {}}).empty());
  // The last argument caps the hits: ATV fits three rows, and one is returned.
  EXPECT_EQ(searchPills(&*f, {"ATV", {}, {}, {}}, 1).size(), 1u);
}

TEST(Pills, ImprintTextChipsAndDrawing) {
  // Letters become capitals and Hangul stays, while spaces, the hyphen, the point, the full-width
  // slash and the accented é are dropped.
  EXPECT_EQ(normPrint("a-tv 1.0 마크 ／é"), "ATV10마크");
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"ATV 10", true}, {"YH", true},        {"DW 5", true},    {" dw-5 ", true},   {"5 DW/2", true},
      {"10", false},    {"A", false},        {"타이레놀", false}, {"AB 가", false},   {"ABCDEFGHIJK", false},
      {"ABCDE FGHIJ", false},                 {"-AB", false},    {"AB 12 34 56", false}, {"AB 12 34 5", true},
  };
  // The length limit lies between "AB 12 34 5", 10 characters with its spaces, and "AB 12 34 56"
  // with 11. Digits alone, a single letter or any Hangul are refused too.
  for (auto& c : cases) EXPECT_EQ(looksLikeImprint(c.text), c.want) << c.text;
  EXPECT_EQ(pillHex("하양"), "#f7f7f5");
  EXPECT_EQ(pillHex("분홍, 투명"), "#f3a9c0");
  EXPECT_EQ(pillHex("연회색"), "#c8ccd2");
  EXPECT_EQ(pillHex(""), "#c8ccd2");
  auto f = load();
  ASSERT_TRUE(f);
  EXPECT_EQ(pillShapeClass(f->rows[0]), "round");
  EXPECT_EQ(pillShapeClass(f->rows[2]), "oval");
  // Rows 3 and 4 are both 타원형; the capsule form of row 4 takes precedence over its shape.
  EXPECT_EQ(pillShapeClass(f->rows[3]), "capsule");
  EXPECT_EQ(pillShapeClass(f->rows[4]), "other");
  // This is the minus sign U+2212, not the ASCII hyphen that row 3 stores, so the search has to
  // treat the two as the same line.
  EXPECT_EQ(std::string(PILL_LINES[1]), "−");
}
