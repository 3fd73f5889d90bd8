// The document frame: heads, row lists folded behind "외 n", the "더 보기" sections and their table of
// contents, the per-line citations (escaped again after decoding), the source list, the superscripts
// and the evidence line.
#include "ui/doc.h"

#include <gtest/gtest.h>

namespace tivra::ui {
namespace {

// Substring search only: a match says nothing about position or count, so tests that care about
// order compare find() offsets instead.
bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST(Doc, HeadAndMetaLine) {
  Head h;
  h.title = "아목시실린";
  h.small = "amoxicillin";
  std::string head = headHtml(h);
  EXPECT_TRUE(has(head, "<h1><span class=\"d-h\">아목시실린</span> <small>amoxicillin</small></h1>"));
  // With cat unset the sub line is left out altogether. The same Head then gets num and cat, so
  // this check has to stay ahead of those assignments.
  EXPECT_FALSE(has(head, "d-sub"));
  h.num = "3a";
  h.cat = "응급";
  EXPECT_TRUE(has(headHtml(h), "<span class=\"d-num\">3a</span>"));
  EXPECT_TRUE(has(headHtml(h), "<div class=\"d-sub\"><span class=\"d-cat\">응급</span></div>"));

  EXPECT_EQ(reviewDay("2026-11-20"), "11-20");
  // The year is dropped from a full date, 2026-11-20 giving 11-20; a text without a day comes back
  // unchanged.
  EXPECT_EQ(reviewDay("2026-11"), "2026-11");
  EvidenceLinks links{"https://example.org/review", "2026-12-01"};
  // The review date is shortened to 11-20, while the date inside links is printed in full as
  // 2026-12-01.
  std::string meta = metaLine("2026-11-20", 3, links, "오류 신고", "");
  EXPECT_TRUE(has(meta, "title=\"식약처 허가 · 지침 원문과 대조한 날\">근거 11-20</span>"));
  EXPECT_TRUE(has(meta, "<span>출처 3</span>"));
  EXPECT_TRUE(has(meta, "<a href=\"https://example.org/review\" target=\"_blank\" rel=\"noopener\""));
  EXPECT_TRUE(has(meta, "근거 · 출처 ›</a> · 식약처 허가정보 2026-12-01 · 오류 신고"));
  // Without a review page or sources those parts are left out.
  std::string bare = metaLine("", 0, {}, "", "");
  EXPECT_FALSE(has(bare, "출처"));
  EXPECT_FALSE(has(bare, "<a "));
}

TEST(Doc, RowsFoldBehindTheirCountAndStayOpen) {
  // No rows means no heading either, so a caller can append the result without testing for
  // emptiness.
  EXPECT_EQ(rowsHtml("대신", {}, {}), "");
  std::vector<std::string> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(rowText("줄 " + std::to_string(i)));
  // Of five rows, 0 to 2 stay in view and 3 and 4 go into the fold. The summary counts what is
  // hidden, hence 2 and not 5.
  std::string closed = rowsHtml("대신", rows, {});
  EXPECT_TRUE(has(closed, "<div class=\"rows\" data-rows=\"대신\"><h2>대신</h2>"));
  EXPECT_TRUE(has(closed, "<details class=\"rows-more\" data-key=\"rows:대신\"><summary>외 2</summary>"));
  EXPECT_LT(closed.find("줄 2"), closed.find("rows-more"));
  EXPECT_GT(closed.find("줄 3"), closed.find("rows-more"));
  // The last argument lists the folds to draw open. The key is "rows:" plus the heading, so a
  // changed heading no longer matches a key kept from before.
  EXPECT_TRUE(has(rowsHtml("대신", rows, {"rows:대신"}), "data-key=\"rows:대신\" open>"));
  // Exactly three rows still fit without a fold; the fourth is the first to be hidden.
  EXPECT_FALSE(has(rowsHtml("대신", std::vector<std::string>(rows.begin(), rows.begin() + 3), {}), "rows-more"));
  EXPECT_EQ(rowBtn("drug:x", "a", "b"),
            "<button type=\"button\" class=\"row\" data-open=\"drug:x\"><span class=\"row-m\">a</span><span class=\"row-r\">b"
            "<span class=\"chev\" aria-hidden=\"true\">›</span></span></button>");
}

TEST(Doc, MoreListSkipsEmptyAndSourceSectionsAndKeepsItsPlaces) {
  // The arguments are the id, the short label and the full title. The table of contents shows the
  // short label, the fold's summary the full title.
  Section ind = section("ind", "적응", "적응별 용량 표");
  ind.n = 3;
  ind.body = "표";
  Section inf = section("inf", "주입", "지속주입 계산");
  inf.empty = true;
  // Not marked empty here, yet it is skipped in the list and in the contents. evHtml draws the
  // element with the id sec-src, and a second one would duplicate that id.
  Section src = section("src", "출처", "출처");
  Section om = section("om", "제외", "제외");
  // The status goes into the page as markup, its b tag intact, so whoever fills it must escape any
  // plain text first.
  om.status = "<b>12세 미만</b>";
  om.danger = true;
  std::vector<Section> secs{ind, inf, src, om};
  // The ids of open folds carry the "sec-" prefix, unlike the bare ids given to section().
  std::string h = moreHtml(secs, "", {"sec-om"});
  EXPECT_TRUE(has(h, "<div class=\"v4more\"><h2>더 보기</h2>"));
  EXPECT_TRUE(has(h, "<details class=\"mrow\" id=\"sec-ind\" data-sec=\"1\"><summary><span>적응별 용량 표</span><span class=\"row-r\">3"));
  EXPECT_FALSE(has(h, "sec-inf"));
  EXPECT_FALSE(has(h, "sec-src"));
  // The position counts every section, so Alt+4 stays the fourth.
  EXPECT_TRUE(has(h, "<details class=\"mrow danger\" id=\"sec-om\" data-sec=\"4\" open>"));
  EXPECT_TRUE(has(h, "<span class=\"row-r\"><b>12세 미만</b>"));
  // When no section is left to show, the heading goes too, unless lead markup is passed as the
  // second argument; then heading and lead stand alone.
  EXPECT_EQ(moreHtml({inf}, "", {}), "");
  EXPECT_TRUE(has(moreHtml({inf}, "<dl>steps</dl>", {}), "<h2>더 보기</h2><dl>steps</dl>"));
  std::string toc = tocHtml(secs);
  EXPECT_TRUE(has(toc, "<button type=\"button\" data-toc=\"ind\">적응</button><button type=\"button\" data-toc=\"om\">제외</button>"));
  EXPECT_EQ(tocHtml({inf}), "");
}

TEST(Doc, CitationLinesAreCutAndEscaped) {
  EXPECT_EQ(citeLinesHtml({}), "");
  // The three lines cover a label with a short text, an empty label, which drops the bold part and
  // adds the class nw, and a text long enough to be cut.
  std::vector<CiteLine> lines{{"1차 처치 1", "아트로핀 1 mg IV", {"AHA 2025"}},
                              {"", "a < b & \"c\"", {"Smith & Jones 2004"}},
                              {"체중별 용량", std::string(40, 'x'), {"S20", "RCUK 2021"}}};
  std::string h = citeLinesHtml(lines);
  EXPECT_TRUE(has(h, "<p>줄별 출처</p><ul class=\"ev-lines\">"));
  EXPECT_TRUE(has(h, "<li><b>1차 처치 1</b> 아트로핀 1 mg IV — AHA 2025</li>"));
  // Decoded texts go through the escaper again.
  EXPECT_TRUE(has(h, "<li class=\"nw\">a &lt; b &amp; &quot;c&quot; — Smith &amp; Jones 2004</li>"));
  // The match wants 33 x's right before the ellipsis for a text of 40; the next check shows that
  // 34 characters still pass whole.
  EXPECT_TRUE(has(h, std::string(33, 'x') + "… — S20 · RCUK 2021"));
  EXPECT_TRUE(has(citeLinesHtml({{"", std::string(34, 'y'), {"S1"}}}), std::string(34, 'y') + " — S1"));
}

TEST(Doc, SourcesSuperscriptsAndEvidenceLine) {
  std::vector<Source> sources(2);
  sources[0].id = "S1";
  sources[0].title = "의약품안전나라 <허가>";
  sources[0].url = "https://nedrug.mfds.go.kr/";
  sources[1].id = "S2";
  sources[1].title = "교과서";
  EXPECT_EQ(sourcesBlock({}, sources, "", true), "");
  // S9 is not among the sources, but it keeps its place and is counted, which makes the total 3.
  // Numbers follow the order of the ids given.
  std::string list = sourcesBlock({"S1", "S2", "S9"}, sources, "2026-11-20", true);
  EXPECT_TRUE(has(list, "<footer class=\"src\"><details open><summary>출처 3 · 대조 2026-11-20</summary><ol>"));
  EXPECT_TRUE(has(list, "<li id=\"src-S1\"><span title=\"S1\">1.</span> <a href=\"https://nedrug.mfds.go.kr/\" target=\"_blank\" "
                        "rel=\"noopener\">의약품안전나라 &lt;허가&gt;</a> <small class=\"sid\">S1</small></li>"));
  EXPECT_TRUE(has(list, "<li id=\"src-S2\"><span title=\"S2\">2.</span> 교과서 <small class=\"sid\">S2</small></li>"));
  // The id stands in for the missing title, so the small id after it is left out.
  EXPECT_TRUE(has(list, "<li id=\"src-S9\"><span title=\"S9\">3.</span> S9</li>"));

  // The second list sets the numbers: S2 stands second in it and shows as 2. S7 is not in it and
  // shows its own id.
  std::string sup = supLinks({"S2", "S7"}, {"S1", "S2"});
  EXPECT_TRUE(has(sup, "data-src-ref=\"S2\" title=\"S2\">2</a></sup>"));
  EXPECT_TRUE(has(sup, "data-src-ref=\"S7\" title=\"S7\">S7</a></sup>"));

  // The summary shortens the review date to 11-20, where sourcesBlock prints it in full.
  std::string ev = evHtml({"S1", "S2"}, sources, "2026-11-20", {"", "2026-12-01"}, "", {}, {});
  EXPECT_TRUE(has(ev, "<details class=\"ev\" id=\"sec-src\"><summary>근거 · 출처 2 · 11-20 대조</summary>"));
  EXPECT_TRUE(has(ev, "<div class=\"ev-foot\">식약처 허가정보 2026-12-01</div>"));
  // Without ids or a date the summary shrinks to its first word. The last argument reopens the
  // fold by its element id.
  EXPECT_TRUE(has(evHtml({}, sources, "", {}, "", {}, {"sec-src"}), "id=\"sec-src\" open><summary>근거</summary>"));
}

}  // namespace
}  // namespace tivra::ui
