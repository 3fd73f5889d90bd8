// Supply tags of card lines: a tag per marked ingredient, its "없으면 →" line once per screen, lines
// that already speak of supply left as written, and the supply lines under a card answer.
#include "ui/supply.h"

#include <gtest/gtest.h>

namespace tivra::ui {
namespace {

size_t count(const std::string& s, const std::string& x) {
  size_t n = 0;
  for (size_t at = s.find(x); at != std::string::npos; at = s.find(x, at + x.size())) ++n;
  return n;
}

std::vector<SupplyItem> items() {
  SupplyItem fome{"포메피졸", {"포메피졸", "fomepizole"}, "unlicensed", std::nullopt, "없으면 → 에탄올 요법", "긴급 도입 문의", "허가 목록"};
  SupplyItem physo{"피소스티그민", {"피소스티그민"}, "unlicensed", std::nullopt, std::nullopt, std::nullopt, "허가 목록 (없음)"};
  SupplyItem cyano{"하이드록소코발라민", {"하이드록소코발라민", "시아노키트"}, "unknown", std::nullopt, std::nullopt, "약제부 확인", "미확인"};
  SupplyItem nalox{"날록손", {"날록손"}, "licensed", std::string("날록손주"), std::nullopt, std::nullopt, "허가 목록"};
  return {fome, physo, cyano, nalox};
}

TEST(SupplyTags, MarkedIngredientsOnlyAndTheAlternativeOnce) {
  const auto list = items();
  std::set<std::string> seen;
  std::string first = ksLineHtml("메탄올: 포메피졸 15 mg/kg", list, seen);
  EXPECT_EQ(first, "메탄올: 포메피졸 15 mg/kg <span class=\"tag t-supply\" title=\"긴급 도입 문의\">국내 허가품 없음</span>"
                   "<br><small class=\"supply-alt\">없으면 → 에탄올 요법</small>");
  EXPECT_EQ(seen, (std::set<std::string>{"포메피졸"}));
  // the same ingredient later on the screen: the tag again, the alternative not
  std::string again = ksLineHtml("fomepizole 재투여 12시간마다", list, seen);
  EXPECT_EQ(count(again, "국내 허가품 없음"), 1u);
  EXPECT_EQ(count(again, "없으면 →"), 0u);
  // no alternative: the tag titled with the source when there is no route; unknown supply "원내 확인"
  std::string two = ksLineHtml("피소스티그민 또는 시아노키트 <확인>", list, seen);
  EXPECT_NE(two.find("title=\"허가 목록 (없음)\">국내 허가품 없음</span>"), std::string::npos);
  EXPECT_NE(two.find("title=\"약제부 확인\">원내 확인</span>"), std::string::npos);
  EXPECT_NE(two.find("&lt;확인&gt;"), std::string::npos);  // the line itself escaped
  EXPECT_EQ(count(two, "supply-alt"), 0u);
  // a licensed ingredient carries no tag; a line that already speaks of supply stays as written
  std::set<std::string> fresh;
  EXPECT_EQ(ksLineHtml("날록손 0.4 mg IV", list, fresh), "날록손 0.4 mg IV");
  EXPECT_EQ(ksLineHtml("포메피졸 국내 허가품 없음 — 도입 문의", list, fresh), "포메피졸 국내 허가품 없음 — 도입 문의");
  EXPECT_EQ(ksLineHtml("없으면 → 에탄올 (포메피졸)", list, fresh), "없으면 → 에탄올 (포메피졸)");
  EXPECT_TRUE(fresh.empty());
}

TEST(SupplyTags, AnswerLinesAndExplainedIngredients) {
  const auto list = items();
  std::string h = supplyAnswerHtml("포메피졸 15 mg/kg · 하이드록소코발라민 5 g · 날록손", list);
  // the alternative with the route in small type; without an alternative the route
  EXPECT_NE(h.find("국내 허가품 없음</span> 없으면 → 에탄올 요법<small> · 긴급 도입 문의</small></p>"), std::string::npos);
  EXPECT_NE(h.find("원내 확인</span> 약제부 확인</p>"), std::string::npos);
  EXPECT_EQ(count(h, "<p class=\"supply-line\">"), 2u);
  EXPECT_EQ(supplyAnswerHtml("날록손 0.4 mg", list), "");
  std::set<std::string> seen;
  noteExplained("포메피졸 · 날록손 · 시아노키트", list, seen);
  EXPECT_EQ(seen, (std::set<std::string>{"포메피졸", "하이드록소코발라민"}));
}

}  // namespace
}  // namespace tivra::ui
