// Source names in lines: what counts as one, the line without them, HTML fragments, and a card's list.
#include "lib/cite/cite.h"

#include <gtest/gtest.h>

namespace tivra {
namespace {

// Checks how source names are recognised in clinical text and lifted out of it. isCite judges one
// piece of text; splitCite applies that judgement inside round brackets, returning the cleaned
// line and the names it took. stripCitesHtml and stripCitesHtmlCollect do the same to the text
// between tags, and cardCiteLines gathers the results of a card under place names. The tests build
// their own input and share no state.
TEST(Cite, WhatCountsAsASourceName) {
  struct Case {
    const char* piece;
    bool cite;
  };
  const Case cases[] = {
      {"AHA 2025", true},
      {"S20", true},
      {"S1", false},  // two to five digits
      {"Ch 17", true},
      {"Ch.17", true},
      {"Table 4", true},
      {"표 3", true},
      {"표 3-2", true},
      {"질병관리청", true},
      {"Smith & Jones 2004", true},
      {"Kuppermann 2018 Table 2", true},
      {"IDSA 2004 Table 4", true},
      {"NICE NG51", true},
      {"AHA/ACC 2022", true},
      {"AAO-HNS 2019", true},
      {"GINA 2024 권고 3", true},
      {"AHA 2020 1A Strong", true},
      {"국내 지침 2021", true},
      {"UK", false},  // only with a year
      {"UK 2019", true},
      {"ES", false},
      {"BNFc", true},
      {"WHOLE", false},  // a name followed by a Latin letter
      {"지침", false},
      {"국내 지침", false},
      {"진료지침", false},
      {"약한 권고", false},
      {"강한권고", false},
      {"권고 2a", false},
      {"허가 외", false},
      {"라벨", false},
      {"12세 미만 0.3 mg", false},
      {"AHA 2025 0.01 mg/kg", false},  // a clinical number
      {"성인", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isCite(c.piece), c.cite) << c.piece;
}

// A bracket is judged piece by piece, so it can lose some pieces and keep others. In the 정맥 case
// "표 3" and "IDSA 2004 Table 4" go to the list, and the piece between them stays, its colon turned
// into a dash. A bracket left with nothing disappears together with the space before it.
TEST(Cite, SplitTakesSourcesOutOfBrackets) {
  struct Case {
    const char* line;
    const char* text;
    std::vector<std::string> cites;
  };
  const Case cases[] = {
      {"아트로핀 1 mg IV, 3~5분마다, 총 3 mg (AHA 2025)", "아트로핀 1 mg IV, 3~5분마다, 총 3 mg", {"AHA 2025"}},
      {"케토롤락 (허가 외, NICE)", "케토롤락 (허가 외)", {"NICE"}},
      {"에피네프린 (12세 미만 0.3 mg)", "에피네프린 (12세 미만 0.3 mg)", {}},
      {"UK 기준 (UK)", "UK 기준 (UK)", {}},
      {"0.01 mg/kg (RCUK 2021 — 성인)", "0.01 mg/kg (성인)", {"RCUK 2021"}},
      {"수액 (S20 · Ch 17) 볼루스", "수액 볼루스", {"S20", "Ch 17"}},
      {"정맥 (표 3, 소아: 허가 외, IDSA 2004 Table 4)", "정맥 (소아 — 허가 외)", {"표 3", "IDSA 2004 Table 4"}},
      {"중첩 (a (AHA 2025) b)", "중첩 (a b)", {"AHA 2025"}},  // only the innermost bracket is examined
      {"꺾쇠 (<AHA 2025>)", "꺾쇠 (<AHA 2025>)", {}},
  };
  for (const Case& c : cases) {
    SplitCite s = splitCite(c.line);
    EXPECT_EQ(s.text, c.text) << c.line;
    EXPECT_EQ(s.cites, c.cites) << c.line;
  }
}

TEST(Cite, HtmlFragmentsKeepTagsAndWhiteSpace) {
  // The same source stands in an attribute and in the text. Only the text may change: a cut inside
  // the tag would break the markup. The space after the opening tag and the one before the closing
  // tag survive.
  std::string html = "<li class=\"x (AHA 2025)\"> 아트로핀 1 mg (AHA 2025) </li><li>날록손 (S20)</li>";
  EXPECT_EQ(stripCitesHtml(html), "<li class=\"x (AHA 2025)\"> 아트로핀 1 mg </li><li>날록손</li>");
  EXPECT_EQ(stripCitesHtml("<p>괄호 없음</p>"), "<p>괄호 없음</p>");
  // The same line twice is listed once; decoded texts come back.
  StrippedHtml s = stripCitesHtmlCollect("<p>a &amp; b (Smith &amp; Jones 2004)</p><p>c (S20)</p><p>c (S20)</p>");
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].text, "a & b");
  EXPECT_EQ(s.lines[0].cites, std::vector<std::string>{"Smith & Jones 2004"});
  // A bare fragment has no place to name, so this stays empty; cardCiteLines is what fills it.
  EXPECT_EQ(s.lines[0].where, "");
  EXPECT_EQ(s.lines[1].text, "c");
  // The HTML keeps its &amp;amp; escaped although the collected text is decoded, and both equal
  // paragraphs remain although the list holds one.
  EXPECT_EQ(s.html, "<p>a &amp; b</p><p>c</p><p>c</p>");
}

TEST(Cite, CardLinesNameTheirPlaces) {
  Card card;
  card.primary = {"에피네프린 0.01 mg/kg IM (WAO 2020)", "산소"};
  card.alternatives = {"글루카곤 (BNF)"};
  card.pediatric = {"소아 (RCH)"};
  card.cautions = {"베타차단제 (S20, AHA 2025)"};
  WeightDose w;
  w.label = "에피네프린";
  w.note = "대퇴 (WAO 2020)";
  w.source = "S4";
  WeightDose plain;
  plain.label = "수액";
  plain.source = "S20";
  // Neither a note nor a source, so this row must give no line, like the plain 산소 in the primary
  // list.
  WeightDose none;
  none.label = "산소";
  card.weight_doses = {w, plain, none};
  std::vector<CiteLine> lines = cardCiteLines(card);
  std::vector<CiteLine> want{
      {"1차 처치 1", "에피네프린 0.01 mg/kg IM", {"WAO 2020"}},
      {"불응 · 2차 1", "글루카곤", {"BNF"}},
      {"소아 1", "소아", {"RCH"}},
      {"금기 · 주의 1", "베타차단제", {"S20", "AHA 2025"}},
      {"체중별 용량", "에피네프린 — 대퇴", {"WAO 2020", "S4"}},
      {"체중별 용량", "수액", {"S20"}},  // a row's own source without a bracket
  };
  // Comparing whole vectors also checks the order of places and that no extra line appears. In the
  // first dose row the bracket's WAO 2020 comes before the row's own S4.
  EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace tivra
