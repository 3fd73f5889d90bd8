// Escaping, the number-unit binding of screen texts, and copied selections made plain again.
#include "ui/html.h"

#include <gtest/gtest.h>

namespace tivra::ui {
namespace {

// The UTF-8 bytes of the no-break space U+00A0 and the word joiner U+2060, both hard to see in an
// editor. They are std::string objects so that + can join them with literals below.
const std::string NB = "\xC2\xA0", WJ = "\xE2\x81\xA0";

TEST(Html, EscapesTheFiveCharacters) {
  EXPECT_EQ(esc("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // An absent value gives an empty string, not a placeholder.
  EXPECT_EQ(escOpt(std::nullopt), "");
  EXPECT_EQ(esc("타이레놀 500 mg"), "타이레놀 500 mg");
  // Invalid UTF-8 never reaches the page: each broken sequence is one U+FFFD.
  EXPECT_EQ(esc("<\xFF\xE3\x81>"), "&lt;\xEF\xBF\xBD\xEF\xBF\xBD&gt;");
}

TEST(Html, NbUnitsTable) {
  struct Case {
    std::string in, want;
  };
  // In "100–150 mg" a joiner on both sides of the dash keeps the range on one line, and the
  // no-break space ties 150 to mg. Attribute values, textarea contents and elements marked
  // data-nb-skip must come through untouched, while the same text after them is still bound.
  const Case cases[] = {
      {"", ""},
      {"no digits here", "no digits here"},
      {"100 mg", "100" + NB + "mg"},
      {"100 gauge", "100 gauge"},                          // g before a Latin letter is no unit
      {"5 mL씩", "5" + NB + "mL씩"},                       // a Korean particle may follow
      {"120 mmHg 이상", "120" + NB + "mmHg 이상"},
      {"2 단위, 3 방울", "2" + NB + "단위, 3" + NB + "방울"},
      {"10 %", "10" + NB + "%"},
      {"5  mg", "5  mg"},                                  // one ordinary space only
      {"100–150 mg", "100" + WJ + "–" + WJ + "150" + NB + "mg"},
      {"3 times", "3 times"},
      {"<b data-x=\"100 mg\">100 mg</b>", "<b data-x=\"100 mg\">100" + NB + "mg</b>"},
      {"<textarea>5 mg</textarea> 5 mg", "<textarea>5 mg</textarea> 5" + NB + "mg"},
      {"<td data-nb-skip>5 mg</td><td>5 mg</td>", "<td data-nb-skip>5 mg</td><td>5" + NB + "mg</td>"},
      {"50 mcg/kg", "50" + NB + "mcg/kg"},
  };
  for (const auto& c : cases) EXPECT_EQ(nbUnits(c.in), c.want) << c.in;
}

TEST(Html, PlainCopyUndoesTheBinding) {
  // Joiners vanish and no-break spaces become ordinary ones; the dash itself stays.
  EXPECT_EQ(plainCopy("5" + NB + "mg, 100" + WJ + "–" + WJ + "150"), "5 mg, 100–150");
  EXPECT_FALSE(plainCopy("5 mg").has_value());  // nothing to undo: the browser's copy stands
}

}  // namespace
}  // namespace tivra::ui

namespace tivra::ui {
namespace {

// The table's first row is its header, and the first column holds the weight ranges that a patient
// is matched against.
std::vector<Block> doseTable() {
  return {Block{"h", "용법·용량", {}}, Block{"p", "1일 3회 <식후>", {}},
          Block{"table", "", {{"체중", "1회 용량"}, {"10~14kg", "5 mL"}, {"15~19kg", "7.5 mL"}}}};
}

TEST(LabelHtml, BlocksWithTheFittingRowHighlighted) {
  // The weight 16 falls within 15~19kg, so that row alone is expected to carry the highlight.
  std::string h = labelBlocksHtml(doseTable(), TablePatient{std::nullopt, 16});
  EXPECT_NE(h.find("<h5>용법·용량</h5><p>1일 3회 &lt;식후&gt;</p>"), std::string::npos) << h;
  EXPECT_NE(h.find("<div class=\"table-wrap\"><table class=\"lbl-t\"><tr><th>체중</th><th>1회 용량</th></tr>"), std::string::npos);
  EXPECT_NE(h.find("<tr class=\"hl\"><td>15~19kg</td><td>7.5 mL</td></tr>"), std::string::npos);
  EXPECT_NE(h.find("강조된 줄 = 입력한 체중/나이"), std::string::npos);
  // Without patient values there is no highlighted row, and the legend explaining it goes as well.
  std::string none = labelBlocksHtml(doseTable(), TablePatient{});
  EXPECT_EQ(none.find("class=\"hl\""), std::string::npos);
  EXPECT_EQ(none.find("강조된 줄"), std::string::npos);
  EXPECT_EQ(labelBlocksHtml({}, {}), "<p class=\"muted\">—</p>");
}

TEST(LabelHtml, HitLinePairsHeaderAndRow) {
  EXPECT_EQ(labelHitHtml(doseTable(), TablePatient{std::nullopt, 12}),
            "<p class=\"lbl-hit\"><b>허가 용량표</b> <span class=\"lbl-k\">체중</span> 10~14kg · "
            "<span class=\"lbl-k\">1회 용량</span> 5 mL</p>");
  // 40 lies beyond both ranges: no line is drawn, and the nearest row is not used instead.
  EXPECT_EQ(labelHitHtml(doseTable(), TablePatient{std::nullopt, 40}), "");
  EXPECT_EQ(labelHitHtml(doseTable(), TablePatient{}), "");
}

}  // namespace
}  // namespace tivra::ui
