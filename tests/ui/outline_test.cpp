// The three-column outline read off a document: its index buttons (classes kept, counts dropped),
// else its section folds, else its titled panels, else "목차 없음"; the title escaped.
#include "ui/outline.h"

#include <gtest/gtest.h>

#include "ui/doc.h"

namespace tivra::ui {
namespace {

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST(Outline, TableOfContentsFirst) {
  std::vector<Section> secs{section("dose", "용량", "용량 · 투여"), section("renal", "", "신기능"), section("src", "출처", "출처")};
  secs[1].n = 2;
  std::string doc = "<article class=\"doc\"><div class=\"panel\"><h3>패널</h3></div>" + tocHtml(secs) + moreHtml(secs, "", {}) +
                    "</article>";
  // An index button drawn by the page with a count after its label and the marks it may carry.
  doc.insert(doc.find("</nav>"), "<button type=\"button\" class=\"x nil on\" data-toc=\"lbl\">허가 원문 12</button>");
  std::string h = outlineHtml("A&B <정>", doc);
  EXPECT_TRUE(has(h, "<button type=\"button\" class=\"ol-back\" data-side-list>"));
  EXPECT_TRUE(has(h, "목록</button><h3 class=\"ol-t\">A&amp;B &lt;정&gt;</h3>"));
  EXPECT_TRUE(has(h, "<button type=\"button\" data-outline=\"dose\">용량</button>"));
  EXPECT_TRUE(has(h, "<button type=\"button\" data-outline=\"renal\">신기능</button>"));
  EXPECT_TRUE(has(h, "<button type=\"button\" class=\"nil on\" data-outline=\"lbl\">허가 원문</button>"));
  EXPECT_FALSE(has(h, "data-outline=\"src\""));  // the sources are no index entry
  EXPECT_FALSE(has(h, "data-outline-i"));
}

TEST(Outline, SectionFoldsThenPanelsThenNothing) {
  std::vector<Section> secs{section("a", "", "첫째 &"), section("b", "", "둘째")};
  std::string folds = outlineHtml("t", moreHtml(secs, "", {}));
  EXPECT_TRUE(has(folds, "data-outline=\"a\">첫째 &amp;</button>"));
  EXPECT_TRUE(has(folds, "data-outline=\"b\">둘째</button>"));

  std::string panels = outlineHtml("t",
                                   "<div class=\"panel renal\"><h3>신기능 <small>Cockcroft</small></h3></div>"
                                   "<div class=\"panelx\"><h3>아님</h3></div><div class=\"panel\"><p>제목 없음</p></div>"
                                   "<div class=\"panel\"><h3>DUR</h3></div>");
  EXPECT_TRUE(has(panels, "data-outline-i=\"0\">신기능</button>"));
  EXPECT_TRUE(has(panels, "data-outline-i=\"1\">DUR</button>"));
  EXPECT_FALSE(has(panels, "아님"));
  EXPECT_FALSE(has(panels, "data-outline-i=\"2\""));

  std::string none = outlineHtml("", "<p>본문</p>");
  EXPECT_TRUE(has(none, "목차 없음"));
  EXPECT_FALSE(has(none, "ol-t"));
}

}  // namespace
}  // namespace tivra::ui
