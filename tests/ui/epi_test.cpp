/*
 * Checks that a view's lines become HTML paragraphs, with the tenfold warning in the arrest view.
 */
#include "ui/epi.h"

#include <gtest/gtest.h>

using namespace tivra;

TEST(EpiHtml, LinesWarningAndEscaping) {
  auto v = epiView("im", {0.3, 0.5});
  EXPECT_EQ(epiLinesHtml(v),
            "<div class=\"epi-ml\"><p class=\"epi-l\"><b>원액 1 mg/mL</b> → 0.3~0.5 mL</p>"
            "<p class=\"epi-l\">희석하지 않음</p></div>");
  auto a = epiView("arrest", {1, 1});
  std::string html = epiLinesHtml(a);
  EXPECT_NE(html.find("<p class=\"epi-warn muted\">원액·희석 mL 가 10배 다름 — 주사기에 농도 확인</p>"), std::string::npos);
  EXPECT_NE(html.find("→ 10 mL"), std::string::npos);
  // Built by hand so that markup characters reach both parts of a line; each part must be escaped.
  EpiView hostile;
  hostile.lines = {EpiLine{"<b>", "a & \"b\""}};
  EXPECT_EQ(epiLinesHtml(hostile), "<div class=\"epi-ml\"><p class=\"epi-l\"><b>&lt;b&gt;</b> a &amp; &quot;b&quot;</p></div>");
}
