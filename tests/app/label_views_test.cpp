// The label views of the drug screen: the inline quote where a drug has no regimens, the full label
// section, and the panel of a combination drug; each falls back to its own wording without a text.
#include "app/label_views.h"

#include <gtest/gtest.h>

#include "app/rx_answer.h"
#include "screen_fixture.h"

namespace tivra::testing {
namespace {

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

const Product* product(const Drug& d, const std::string& seq) {
  for (const Product& p : d.products)
    if (p.item_seq == seq) return &p;
  return nullptr;
}

struct LabelFixture : ScreenFixture {
  std::shared_ptr<const Labels> labels = Labels::fromText(*sampleData()->labels);
  LabelFixture() { ctx.labels = labels.get(); }
};

TEST(LabelViews, FullLabelSection) {
  LabelFixture f;
  const Drug& apap = *findDrug(*sampleData(), "acetaminophen");
  const Product* tylenol = product(apap, "198500109");
  ASSERT_TRUE(tylenol);
  std::string full = labelFull(f.ctx, apap, tylenol);
  EXPECT_TRUE(has(full, "<h3>허가사항 · 용법 용량 <small>타이레놀정 500mg · 허가 1985-02-15 · 변경 2024-01-10</small></h3>"));
  EXPECT_TRUE(has(full, "<div class=\"lbl\">"));
  EXPECT_TRUE(has(full, "<summary>효능 · 효과</summary>"));
  EXPECT_TRUE(has(full, "<summary>사용상 주의사항 (금기 · 경고)</summary>"));
  EXPECT_TRUE(has(full, "출처 식품의약품안전처 의약품 제품 허가정보 · <a href=\"https://nedrug.mfds.go.kr/"));
  // A product without a label text, labels still loading, and no labels at all.
  const Drug& amox = *findDrug(*sampleData(), "amoxicillin");
  EXPECT_EQ(labelFull(f.ctx, amox, &amox.products.back()), "<div class=\"panel\"><h3>이 제품의 허가사항 원문이 없습니다.</h3></div>");
  f.ctx.labelsPartial = true;
  EXPECT_TRUE(has(labelFull(f.ctx, apap, tylenol), "허가사항 원문 불러오는 중…"));
  f.ctx.labelsPartial = false;
  f.ctx.labels = nullptr;
  EXPECT_EQ(labelFull(f.ctx, amox, &amox.products.back()), "");
}

TEST(LabelViews, InlineQuote) {
  LabelFixture f;
  const Drug& apap = *findDrug(*sampleData(), "acetaminophen");
  std::string quote = labelInline(f.ctx, apap, product(apap, "198500109"));
  EXPECT_TRUE(has(quote, "<blockquote class=\"lbl-quote\"><div class=\"lbl-h\"><b>식약처 허가사항 원문 · 용법 · 용량</b> "
                         "<small>타이레놀정 500mg · 허가 1985-02-15 · 변경 2024-01-10</small></div>"));
  const Drug& amox = *findDrug(*sampleData(), "amoxicillin");
  EXPECT_EQ(labelInline(f.ctx, amox, &amox.products.back()), "<p>정리된 용법 없음 — 허가 원문을 보세요</p>");
  f.ctx.labelsPartial = true;
  EXPECT_EQ(labelInline(f.ctx, apap, product(apap, "198500109")), "<p class=\"muted\">허가사항 원문 불러오는 중…</p>");
}

TEST(LabelViews, CombinationPanel) {
  LabelFixture f;
  const Drug& combo = *findDrug(*sampleData(), "combo_amoxclav");
  std::string in = comboLabel(f.ctx, combo, product(combo, "198901266"));
  EXPECT_TRUE(has(in, "<h3>허가사항 원문 <small>복합제 — 용량은 허가 원문의 1회 양 그대로</small></h3>"));
  EXPECT_TRUE(has(in, "같은 원문 묶음: 625 mg 정 (4:1) · 품목별 용법용량 원문이 같은 제품만 묶었습니다."));
  EXPECT_TRUE(has(in, "https://nedrug.mfds.go.kr/"));  // no dictionary: the product's page
  Product other = *product(combo, "198901266");
  other.item_seq = "209900001";
  other.name = "다른 제품";
  EXPECT_TRUE(has(comboLabel(f.ctx, combo, &other), "이 제품은 원문이 다른 함량 · 제형이라 한 줄 처방 묶음에 넣지 않았습니다"));
}

}  // namespace
}  // namespace tivra::testing
