// Safety facts on the sample data as the screens receive them: pregnancy and lactation facts, the DUR
// tags and panel (a pair stored on the other drug is seen from this one), recall badges and the
// demotion of recalled products, and the domestic supply line.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace tivra::testing {
namespace {

const Drug& drug(const std::string& id) {
  for (const Drug& d : sampleData()->drugs)
    if (d.id == id) return d;
  throw std::runtime_error("no drug " + id);
}
bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST(SafetyView, PregnancyAndLactationFacts) {
  AppDriver d;
  const auto& s = d.app.seams().safety;
  PregFact ibu = s.pregnancy(drug("ibuprofen"));
  EXPECT_TRUE(ibu.data);
  EXPECT_TRUE(ibu.tagged);
  ASSERT_FALSE(ibu.texts.empty());
  PregFact apap = s.pregnancy(drug("acetaminophen"));
  EXPECT_TRUE(apap.data);
  EXPECT_FALSE(apap.tagged);
  // a drug the DUR file does not cover is "no data", never "not tagged"
  EXPECT_FALSE(s.pregnancy(drug("smectite")).data);

  struct { const char* id; const char* level; } lact[] = {
      {"metformin", "contra"}, {"ibuprofen", "caution"}, {"acetaminophen", "transfer"}, {"cetirizine", "info"},
      {"montelukast", "none"}};
  for (auto& c : lact) {
    LactFact l = s.lactation(drug(c.id));
    EXPECT_TRUE(l.data) << c.id;
    EXPECT_EQ(l.level, c.level) << c.id;
  }
  EXPECT_FALSE(s.lactation(drug("smectite")).data);  // not in the file: unknown
  EXPECT_EQ(s.lactation(drug("metformin")).fromName, "다이아벡스정500밀리그램(메트포르민염산염)");
  EXPECT_EQ(s.lactation(drug("montelukast")).fromName, "");
}

TEST(SafetyView, DurTagsAndPanel) {
  AppDriver d;
  const auto& s = d.app.seams().safety;
  // 12세 미만 on the sustained-release product: hot at 143 months, not at 144
  EXPECT_TRUE(has(s.durTags(drug("acetaminophen"), 143), "● 연령금기"));
  EXPECT_FALSE(has(s.durTags(drug("acetaminophen"), 144), "●"));
  // the drug's row never shows the one product's no-splitting tag; the panel only with that product
  const Drug& apap = drug("acetaminophen");
  EXPECT_FALSE(has(s.durTags(apap, std::nullopt), "서방형 분할주의"));
  EXPECT_FALSE(has(s.durPanel(apap, &apap.products[0], std::nullopt), "서방형 분할주의"));
  EXPECT_TRUE(has(s.durPanel(apap, &apap.products[1], std::nullopt), "서방형 분할주의"));
  EXPECT_TRUE(has(s.durPanel(apap, nullptr, std::nullopt), "2026-11-30"));
  // ondansetron's pair is stored under apomorphine only: it shows from the ondansetron side too
  std::string ond = s.durPanel(drug("ondansetron"), nullptr, std::nullopt);
  EXPECT_TRUE(has(ond, "아포모르핀")) << ond;
  EXPECT_TRUE(has(ond, "심한 저혈압"));
  // two salts of morphine never list each other; the naltrexone reasons of both salts are merged
  std::string mor = s.durPanel(drug("inj_morphine"), nullptr, std::nullopt);
  EXPECT_FALSE(has(mor, "<b>모르핀</b>"));
  EXPECT_TRUE(has(mor, "아편유사제 금단 증상 유발 / 진통 효과 소실")) << mor;
  // no DUR entry at all: no panel
  EXPECT_EQ(s.durPanel(drug("smectite"), nullptr, std::nullopt), "");
}

TEST(SafetyView, RecallsDemotedAndShown) {
  AppDriver d;
  const Drug& met = drug("metformin");
  // the recalled sustained-release 500 mg product moved to the end, nothing removed
  ASSERT_EQ(met.products.size(), 4u);
  EXPECT_EQ(met.products.back().item_seq, "200812012");
  EXPECT_EQ(met.products[2].item_seq, "200812013");
  const auto& s = d.app.seams().safety;
  std::string badge = s.recallBadge(met.products.back());
  EXPECT_TRUE(has(badge, "회수"));
  EXPECT_TRUE(has(badge, "2020-11-16"));
  EXPECT_TRUE(has(badge, "(강제 회수)"));
  std::string facts = s.recallFacts(met.products.back());
  EXPECT_TRUE(has(facts, "2020-11-16 · NDMA 관리기준 초과 우려 — 해당 제조번호 회수 (강제)"));
  EXPECT_FALSE(has(facts, "외 "));  // three records: no "more" line
  EXPECT_EQ(s.recallBadge(met.products.front()), "");
  // an empty date reads "날짜 없음"
  EXPECT_TRUE(has(s.recallFacts(drug("inj_midazolam").products.back()), "날짜 없음 · 표시기재 오류"));
}

// A dictionary entry whose recalled product comes first in the file lists it last when the dictionary
// arrives (in one piece or in slices), so the entry opens on an unrecalled product.
TEST(SafetyView, RecalledDictionaryRowsGoLast) {
  std::string dict = readFile(std::string(TIVRA_SOURCE_DIR) + "/data/dict.json");
  // the sample lists acetaminophen's recalled 201105213 last: move it to the front
  ASSERT_TRUE(has(dict, "\"201105213\""));
  rapidjson::Document doc;
  doc.Parse(dict.c_str());
  for (auto& e : doc["entries"].GetArray()) {
    if (std::string(e["id"].GetString()) != "acetaminophen") continue;
    auto& ps = e["products"];
    rapidjson::Value last(ps[ps.Size() - 1], doc.GetAllocator());
    ASSERT_EQ(std::string(last[0].GetString()), "201105213");
    ps.PopBack();
    rapidjson::Value moved(rapidjson::kArrayType);
    moved.PushBack(last, doc.GetAllocator());
    for (auto& p : ps.GetArray()) moved.PushBack(rapidjson::Value(p, doc.GetAllocator()), doc.GetAllocator());
    ps = moved;
  }
  std::string reordered = json::write(doc);
  ASSERT_NE(reordered.find("\"201105213\""), std::string::npos);
  for (bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "sliced" : "whole");
    AppDriver d;
    if (sliced) {
      bool more = Seen(d.app.beginDict(reordered, std::nullopt)).doc.HasMember("work");
      for (int i = 0; more && i < 100000; ++i) more = d.send(R"({"type":"work","ms":5})").doc.HasMember("work");
    } else {
      d.app.setDict(reordered, std::nullopt);
    }
    std::string html = *d.click(R"([{"tag":"button","data":{"open":"dict:acetaminophen"}}])").region("detail");
    size_t recalled = html.find("data-choose=\"acetaminophen|201105213\"");
    size_t other = html.find("data-choose=\"acetaminophen|200000527\"");
    ASSERT_NE(recalled, std::string::npos);
    ASSERT_NE(other, std::string::npos);
    EXPECT_LT(other, recalled) << "recalled row last";
    // the product shown first is not the recalled one
    EXPECT_FALSE(has(html, "<tr class=\"hl\" aria-selected=\"true\"><td data-col=\"제품\"><button type=\"button\" class=\"link\" "
                           "data-choose=\"acetaminophen|201105213\""));
  }
}

TEST(SafetyView, SupplyLine) {
  AppDriver d;
  const auto& s = d.app.seams().safety;
  EXPECT_EQ(s.supplyLine(drug("inj_naloxone")), "");  // licensed: no mark
  Drug fake = drug("inj_naloxone");
  fake.name_ko = "포메피졸";
  std::string line = s.supplyLine(fake);
  EXPECT_TRUE(has(line, "국내 허가품 없음"));
  EXPECT_TRUE(has(line, "한국희귀·필수의약품센터 긴급 도입 문의 · 없으면 → 에탄올 요법"));
}

}  // namespace
}  // namespace tivra::testing
