// Label texts: entity and markup cleaning, age and weight cells, the row that fits the patient,
// and reading the label file with its shared text store.
#include "lib/label/label.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace tivra;

namespace {
// Upper bound of the open-ended ranges such as "12세 이상". Two equal infinities pass
// EXPECT_DOUBLE_EQ, so the table needs no special case for them.
const double kInf = std::numeric_limits<double>::infinity();
}

// References to no valid character become U+FFFD: zero, the surrogate 0xD800 (55296 in decimal)
// and 0x110000, one past the last code point. Neighbouring sup elements join before they are
// converted, and a run with a character that has no raised or lowered form goes into parentheses
// instead. Angle brackets around names that are not known tags stay as text. Tags are removed in
// one pass, so the "<script>" left by "<scr<b>ipt>" is not scanned again.
TEST(LabelText, DecodesEntitiesAndMarkupAsPlainText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"no entities here", "no entities here"},
      {"&amp;lt;", "&lt;"},                                  // one layer only
      {"안전성&#x2027;유효성", "안전성\u2027유효성"},
      {"&#X41;&#66;", "AB"},
      {"&#0;|&#xD800;|&#x110000;|&#55296;", "\uFFFD|\uFFFD|\uFFFD|\uFFFD"},
      {"&foo; &copy; &Amp;", "&foo; &copy; &Amp;"},          // outside the 22: as written
      {"a&nbsp;b", "a b"},                                   // a plain space, not U+00A0
      {"&lt;&gt;&quot;&apos;&middot;&micro;&ouml;&deg;&plusmn;&times;", "<>\"'·µö°±×"},
      {"&le;&ge;&ndash;&mdash;&bull;&hellip;&lsquo;&rsquo;&ldquo;&rdquo;", "≤≥–—•…‘’“”"},
      {"&#x1234567; &#12345678; &a;", "&#x1234567; &#12345678; &a;"},  // too long / too short
      {"<sup>주</sup><sup>1</sup>", "(주1)"},
      {"<sup>주1)</sup>", "(주1)"},
      {"H<sub>2</sub>O", "H₂O"},
      {"10<SUP>-3</SUP> · x<sup>n+1</sup> · C<sub>(2)</sub>", "10⁻³ · xⁿ⁺¹ · C₍₂₎"},
      {"C<sub>n</sub> C<sub>(n)</sub>", "C(n) C(n)"},        // no subscript n
      {"m<sup class=\"x\"><b>2</b></sup>", "m²"},
      {"a<sup></sup>b|a<sup> <br> </sup>b", "ab|a b"},
      {"x<sup>1&nbsp;2</sup> x<sup>1&#160;2</sup>", "x(1 2) x(1 2)"},  // U+00A0 is white space too
      {"<성인>", "<성인>"},
      {"<QTc- 연장 의약품> <B형 간염> <15mg", "<QTc- 연장 의약품> <B형 간염> <15mg"},
      {"<scr<b>ipt>", "<script>"},
      {"<p class='a'>1일 1회</P><br/><o:p></o:p><td rowspan=2>x</td>", "1일 1회x"},
      {"<bx>y</bx>", "<bx>y</bx>"},
      {"&lt;b&gt;bold&lt;/b&gt;", "bold"},                  // entities first, then markup
  };
  for (auto& c : cases) EXPECT_EQ(decodeText(c.in), c.out) << c.in;
}

TEST(LabelText, DecodesBlocksAndKeepsOnlyPlainText) {
  rapidjson::Document d;
  // The mix is deliberate: a heading with an entity, a paragraph without text, a table with one
  // row that is a number, a table without rows, and a bare string.
  d.Parse(R"J([{"t":"h","text":"용법&middot;용량"},{"t":"p"},
              {"t":"table","rows":[["체중(kg)","1회"],["10~14<sup>주</sup>"],7]},{"t":"table"},"x"])J");
  auto blocks = decodeBlocks(d);
  // Five elements go in and four come out: the bare string is skipped, while blocks that lack
  // their text or rows stay with empty fields.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].t, "h");
  EXPECT_EQ(blocks[0].text, "용법·용량");
  EXPECT_EQ(blocks[1].text, "");
  ASSERT_EQ(blocks[2].rows.size(), 3u);
  EXPECT_EQ(blocks[2].rows[1], std::vector<std::string>{"10~14(주)"});
  // The 7 is not an array but keeps its place as an empty row, so the row numbers matchRow returns
  // still count the rows of the source table.
  EXPECT_TRUE(blocks[2].rows[2].empty());
  EXPECT_TRUE(blocks[3].rows.empty());
  rapidjson::Document o;
  o.Parse(R"({"t":"p"})");
  // The top level has to be an array; a single block object is not taken as a list of one.
  EXPECT_TRUE(decodeBlocks(o).empty());
}

// Ages are in months. A range of years runs to the end of its last year: "2~3세" starts at 2 * 12 =
// 24 and ends just below 4 * 12, at 47.999. For the same reason "2세 초과" starts at 36, while "6개월
// 미만" ends at 5.999. A weight range gets 0.0999 on top of its upper number, so "10~14kg" ends at
// 14.0999, but "5 이하" ends at exactly 5. "40㎏ 초과" starts at 40.001.
TEST(LabelTable, AgeAndWeightCells) {
  struct Case {
    const char* cell;
    bool age;  // ageRangeOf, else weightRangeOf
    std::optional<CellRange> want;
  } cases[] = {
      {"2~3세", true, CellRange{24, 47.999}},
      {"만 1세", true, CellRange{12, 23.999}},
      {"4개월~6개월", true, CellRange{4, 4.999}},  // the range form needs the separator after the number
      {"6개월 미만", true, CellRange{0, 5.999}},
      {"2 - 5 개월", true, CellRange{2, 5.999}},
      {"만 7 내지 만 12세", true, CellRange{84, 155.999}},
      {"만 7세 내지 만 12세", true, CellRange{84, 95.999}},  // unit after the first number: single form
      {"1.5~2살", true, CellRange{18, 35.999}},
      {"12세 이상", true, CellRange{144, kInf}},
      {"2세 초과", true, CellRange{36, kInf}},
      {"6개월 초과", true, CellRange{7, kInf}},
      {"3세 이하", true, CellRange{0, 47.999}},
      {"6개월이하", true, CellRange{0, 6.999}},
      {"성인", true, std::nullopt},
      {"10~14kg", false, CellRange{10, 14.0999}},
      {"20 kg 이상", false, CellRange{20, kInf}},
      {"20\u00a0kg\u3000이상", false, CellRange{20, kInf}},
      {"40㎏ 초과", false, CellRange{40.001, kInf}},
      {"10kg 미만", false, CellRange{0, 9.999}},
      {"5 이하", false, CellRange{0, 5}},
      {"7.5 – 10", false, CellRange{7.5, 10.0999}},
      {"15∼20 KG", false, CellRange{15, 20.0999}},
      {"45 ～ 49", false, std::nullopt},  // full-width tilde is no separator
      {"20kg", false, std::nullopt},       // a single weight needs a qualifier
      {"10~14kg 1회", false, std::nullopt},
      {"10~20mg", false, std::nullopt},
      {"1~2정", false, std::nullopt},
      {"3~6세 15~20kg", false, std::nullopt},
  };
  for (auto& c : cases) {
    auto got = c.age ? ageRangeOf(c.cell) : weightRangeOf(c.cell);
    // An assertion, not an expectation: once both sides agree on having a value, a missing one can
    // be skipped and a present one dereferenced.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.cell;
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->lo, c.want->lo) << c.cell;
    EXPECT_DOUBLE_EQ(got->hi, c.want->hi) << c.cell;
  }
  // "10~14kg" ends at 14.0999 kg: 14.1 kg is outside that row.
  EXPECT_TRUE(weightRangeOf("10~14kg")->holds(14.0999));
  // Together with the lines around it this shows that both ends belong to the range and that a gap
  // is left between 14.0999 and the 15 of a following "15~20kg" row.
  EXPECT_FALSE(weightRangeOf("10~14kg")->holds(14.1));
  EXPECT_TRUE(weightRangeOf("10~14kg")->holds(10));
}

// The result is an index into the rows with the header counted as row 0, so the first data row is
// 1, and -1 means that no row fits. Weight is tried before age, and age is used when the weight
// fits no row.
TEST(LabelTable, MatchRowFitsThePatient) {
  using Rows = std::vector<std::vector<std::string>>;
  Rows weight = {{"체중(kg)", "1회 용량"}, {"10~14kg", "5 mL"}, {"15~20kg", "7.5 mL"}, {"20 kg 이상", "10 mL"}};
  // At 30 months and 12 kg the age fits row 1 (12 to 35.999) and the weight fits row 2 (10 to
  // 14.0999), so the expected 2 proves that weight goes first. At 50 kg no weight cell fits and
  // the age picks row 1.
  Rows both = {{"연령", "체중", "용량"}, {"1~2세", "20~30kg", "a"}, {"3~6세", "10~14kg", "b"}};
  // No header names a weight here; 16 kg finds row 1 through the kg written in the cell itself,
  // although the word "소아" stands before the range.
  Rows noWeightCol = {{"구분", "용량(mg/kg)"}, {"소아 15~20kg", "10"}, {"성인", "40~50"}};
  Rows doseKg = {{"연령", "mg/kg"}, {"2~5세", "10~20"}};
  // At 3 months the cell "2~5개월" would fit, but it stands under a header for the length of
  // treatment. Row 2 is right because its "6개월 미만" covers 0 to 5.999.
  Rows duration = {{"투여 기간", "대상"}, {"2~5개월", "성인"}, {"7일", "6개월 미만"}};
  // A weight of 60 lies inside "50 – 79", which here is a creatinine clearance. Matching it would
  // pick a dose by the wrong quantity, so the table as a whole gives -1.
  Rows kidney = {{"크레아티닌 청소율(mL/min)", "용량"}, {"50 – 79", "a"}, {"30이상", "b"}};
  // A real weight column makes the same kind of table usable: 60 kg falls in its "50~79" cell,
  // whatever the clearance column says.
  Rows kidneyWithWeight = {{"CrCl", "체중", "용량"}, {"30이상", "50~79", "a"}};
  // Rows may be empty or longer than the header, so a cell has to be checked for existence before
  // it is read. At 150 months the match is "12세 이상", which starts at 144, in row 3.
  Rows ragged = {{"나이"}, {}, {"성인", "x"}, {"12세 이상"}};
  Rows headerOnly = {{"체중(kg)", "용량"}};
  struct Case {
    const char* what;
    const Rows* rows;
    std::optional<double> ageMonths, weightKg;
    int want;
  } cases[] = {
      {"weight column", &weight, std::nullopt, 12, 1},
      {"weight at upper edge", &weight, std::nullopt, 14.0999, 1},
      {"14.1 kg is not 10~14kg", &weight, std::nullopt, 14.1, -1},
      {"open-ended weight", &weight, std::nullopt, 70, 3},
      {"no patient", &weight, std::nullopt, std::nullopt, -1},
      {"weight before age", &both, 30, 12, 2},
      {"age when weight fits nothing", &both, 30, 50, 1},
      {"kg cells without weight column", &noWeightCol, std::nullopt, 16, 1},
      {"mg/kg header is a dose column", &doseKg, 36, 20, 1},
      {"duration column is no age", &duration, 3, std::nullopt, 2},
      {"kidney table never matched", &kidney, 600, 60, -1},
      {"kidney table with weight column", &kidneyWithWeight, std::nullopt, 60, 1},
      {"ragged rows", &ragged, 150, std::nullopt, 3},
      {"header only", &headerOnly, 30, 12, -1},
  };
  // An unset age or weight is passed on as unset, so a case without either has nothing to match
  // and expects -1.
  for (auto& c : cases) EXPECT_EQ(matchRow(*c.rows, {c.ageMonths, c.weightKg}), c.want) << c.what;
}

TEST(Labels, ReadsProductsAndDecodesTextsOnDemand) {
  // Each value under "texts" is JSON inside a JSON string and is parsed a second time when its
  // blocks are asked for, so the broken "bbbbbbbbbb" does not stop the file from loading. The raw
  // string needs its J delimiter because names ending in a parenthesis put )" into the text, which
  // would close a plain raw string.
  const char* file = R"J({
    "_source": "MFDS", "_fetched": "2025-01-02",
    "texts": {
      "aaaaaaaaaa": "[{\"t\":\"p\",\"text\":\"1일 3회 \\\"식후\\\" &amp; H<sub>2</sub>O\"}]",
      "bbbbbbbbbb": "not json",
      "cccccccccc": "[{\"t\":\"table\",\"rows\":[[\"체중\"],[\"10~14kg\"]]}]"
    },
    "drugs": {
      "acetaminophen": {"name_ko": "아세트아미노펜", "count": 3, "products": [
        {"item_seq": "200000001", "name": "타이레놀정 500mg (아세트아미노펜)", "permit_date": "20000101",
         "change_date": "20200101", "ee": "aaaaaaaaaa", "ud": "cccccccccc", "nb": "bbbbbbbbbb"},
        {"item_seq": "200000002", "name": "타이레놀 시럽", "ud": "zzzzzzzzzz", "ud_from": "200000001",
         "list_only": true, "url_mfds": "https://x.example/2"},
        {"item_seq": "", "name": "\uD0C0\uC774\uB808\uB180 \"8\uC2DC\uAC04\""}
      ]},
      "other": {"products": [{"item_seq": "200000001", "name": "duplicate code"}]},
      "broken": {"products": "no"}
    }})J";
  auto labels = Labels::fromText(std::string(file));
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->fetched, "2025-01-02");
  EXPECT_EQ(labels->source, "MFDS");
  const LabelProduct* p = labels->bySeqId("200000001");
  // Has to stop the test on failure, since p is dereferenced from here on.
  ASSERT_TRUE(p);
  // The drug "other" lists the same code again, and that later product must not replace this one.
  EXPECT_EQ(p->name, "타이레놀정 500mg (아세트아미노펜)");  // the first product of a code
  // The product has no url_mfds of its own, so one is built from its item_seq; the second product
  // below keeps the one it was given.
  EXPECT_EQ(p->url_mfds, "https://nedrug.mfds.go.kr/pbp/CCBBB01/getItemDetail?itemSeq=200000001");
  // The third product has an empty item_seq. It stays in its drug's list but cannot be reached by
  // code.
  EXPECT_EQ(labels->bySeqId(""), nullptr);
  EXPECT_EQ(labels->bySeqId("999999999"), nullptr);
  EXPECT_EQ(labels->products("acetaminophen").size(), 3u);
  EXPECT_TRUE(labels->products("unknown").empty());
  // An unknown drug and one whose "products" is not an array both give an empty list, so callers
  // can loop over the result without asking first.
  EXPECT_TRUE(labels->products("broken").empty());
  const auto& second = labels->products("acetaminophen")[1];
  EXPECT_EQ(second.url_mfds, "https://x.example/2");
  EXPECT_EQ(second.ud_from, std::optional<std::string_view>("200000001"));
  EXPECT_TRUE(second.list_only);
  EXPECT_EQ(labels->products("acetaminophen")[2].name, "타이레놀 \"8시간\"");

  // Two layers of unescaping meet here: the inner JSON turns \" into a quote, then the label
  // cleaning turns &amp; into & and the sub element into a lowered 2.
  const auto& ee = labels->blocks(p->ee);
  ASSERT_EQ(ee.size(), 1u);
  EXPECT_EQ(ee[0].text, "1일 3회 \"식후\" & H₂O");
  EXPECT_EQ(&labels->blocks(p->ee), &ee);  // memoised
  EXPECT_TRUE(labels->blocks(p->nb).empty());  // not JSON
  EXPECT_TRUE(labels->blocks(second.ud).empty());  // missing key
  EXPECT_TRUE(labels->blocks(std::nullopt).empty());
  EXPECT_TRUE(labels->blocks("").empty());
  const auto& table = labels->blocks(p->ud);
  ASSERT_EQ(table.size(), 1u);
  // Runs the whole path from stored text to blocks to row: 12 kg lies in "10~14kg", the first row
  // after the header.
  EXPECT_EQ(matchRow(table[0].rows, {std::nullopt, 12.0}), 1);

  // Names are compared without regard to spaces, letter case or the width of parentheses, and
  // either name may be a prefix of the other. " ( ) " has nothing left after that cleaning; an
  // empty text is a prefix of every name, so without its own rule it would match the first
  // product.
  struct NameCase {
    const char* name;
    const char* want;  // expected item_seq, or nullptr
  } names[] = {
      {"타이레놀정500mg(아세트아미노펜)", "200000001"},
      {"타이레놀정 500MG （아세트아미노펜）", "200000001"},
      {"타이레놀정", "200000001"},                             // query is a prefix of the name
      {"타이레놀 시럽 100mL", "200000002"},                    // the name is a prefix of the query
      {"부루펜", nullptr},
      {" ( ) ", nullptr},                                      // an empty name names no product
  };
  for (auto& c : names) {
    const LabelProduct* got = labels->byName("acetaminophen", c.name);
    // A null result becomes "(none)" on both sides, so hits and misses compare as text and a
    // failure prints readable values.
    EXPECT_EQ(got ? std::string(got->item_seq) : std::string("(none)"), c.want ? c.want : "(none)") << c.name;
  }
  EXPECT_EQ(labels->byName("nope", "타이레놀정"), nullptr);
}

// Broken JSON, a top level that is not an object and a null text pointer give no Labels at all. An
// object whose members have the wrong type still loads, only without products, so callers must
// handle both outcomes.
TEST(Labels, MalformedFileIsAbsent) {
  EXPECT_FALSE(Labels::fromText(std::string("{\"drugs\":")));
  EXPECT_FALSE(Labels::fromText(std::string("[]")));
  EXPECT_FALSE(Labels::fromText(std::shared_ptr<const std::string>()));
  auto empty = Labels::fromText(std::string("{\"texts\":[],\"drugs\":7}"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->products("x").empty());
}
