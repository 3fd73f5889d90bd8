// Escaping, the number-unit binding of screen texts, and copied selections made plain again.
#include "ui/html.h"

#include <gtest/gtest.h>

namespace tivra::ui {
namespace {

const std::string NB = "\xC2\xA0", WJ = "\xE2\x81\xA0";

TEST(Html, EscapesTheFiveCharacters) {
  EXPECT_EQ(esc("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(escOpt(std::nullopt), "");
  EXPECT_EQ(esc("타이레놀 500 mg"), "타이레놀 500 mg");
}

TEST(Html, NbUnitsTable) {
  struct Case {
    std::string in, want;
  };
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
  EXPECT_EQ(plainCopy("5" + NB + "mg, 100" + WJ + "–" + WJ + "150"), "5 mg, 100–150");
  EXPECT_FALSE(plainCopy("5 mg").has_value());  // nothing to undo: the browser's copy stands
}

}  // namespace
}  // namespace tivra::ui
