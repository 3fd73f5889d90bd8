// The product a screen shows: the ten steps of the choice over small drugs, the picker's filter and
// groups, brand short names and the chip's notes.
#include "app/product_pick.h"

#include <gtest/gtest.h>

#include "../lib/calc/fixture.h"
#include "app/product_views.h"
#include "screen_fixture.h"
#include "ui/brands.h"

namespace tivra::testing {
namespace {

using test::drugJson;

struct Pick {
  std::map<std::string, std::string> choice;
  LastPick last;
  std::map<std::string, int> pickedFor;
  PickNotes notes;
  PickCtx ctx() {
    PickCtx c;
    c.choice = &choice;
    c.lastPick = &last;
    c.pickedFor = &pickedFor;
    c.openSeq = 5;
    c.notes = &notes;
    return c;
  }
};
RxPatient pt(std::optional<double> age, std::optional<double> kg) {
  RxPatient p;
  p.ageMonths = age;
  p.weightKg = kg;
  return p;
}
const Regimen* reg(const Drug& d, const std::string& id) {
  for (auto& r : d.regimens)
    if (r.id == id) return &r;
  return nullptr;
}

const Drug kApap = drugJson(R"({"id": "apap", "name_ko": "아세트아미노펜", "route": "PO",
  "regimens": [{"id": "c", "label": "소아", "mg_per_kg_dose": [10, 15], "times_per_day": 4}],
  "products": [
    {"name": "가나정500밀리그램", "maker": "가나제약", "item_seq": "1", "unit_mg": 500, "insured": true},
    {"name": "가나현탁액", "maker": "가나제약", "item_seq": "2", "mg_per_ml": 32, "insured": true},
    {"name": "다라시럽", "maker": "다라제약", "item_seq": "3", "mg_per_ml": 32, "insured": true},
    {"name": "가나서방정650밀리그램", "maker": "가나제약", "item_seq": "4", "unit_mg": 650, "insured": true}]})");

TEST(PickProduct, ExplicitRememberedAndChildLiquid) {
  Pick p;
  // no products: none
  EXPECT_EQ(pickProduct(p.ctx(), drugJson(R"({"id": "x"})"), std::nullopt, nullptr, pt(84, 20), nullptr), nullptr);
  const Regimen* r = reg(kApap, "c");
  // the remembered tablet for a 7-year-old: the same brand's liquid, the tablet noted
  p.last = {{"apap", "1"}};
  const Product* shown = pickProduct(p.ctx(), kApap, std::nullopt, r, pt(84, 20), nullptr);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->item_seq, "2");
  EXPECT_EQ(p.notes.liquidSkipped["apap"]->item_seq, "1");
  // chosen on this very screen: the tablet stays
  p.notes.clear();
  p.choice["apap"] = "1";
  p.pickedFor["apap"] = 5;
  EXPECT_EQ(pickProduct(p.ctx(), kApap, std::nullopt, r, pt(84, 20), nullptr)->item_seq, "1");
  EXPECT_TRUE(p.notes.liquidSkipped.empty());
  // on the next screen the liquid is back
  p.pickedFor["apap"] = 4;
  EXPECT_EQ(pickProduct(p.ctx(), kApap, std::nullopt, r, pt(84, 20), nullptr)->item_seq, "2");
  // an adult keeps the explicit tablet; a stored value naming no product is ignored
  EXPECT_EQ(pickProduct(p.ctx(), kApap, std::nullopt, r, pt(400, 60), nullptr)->item_seq, "1");
  p.choice["apap"] = "999";
  p.last.clear();
  EXPECT_NE(pickProduct(p.ctx(), kApap, std::nullopt, r, pt(400, 60), nullptr)->item_seq, "999");
}

TEST(PickProduct, FormForAgeIsNotedAndReplaced) {
  Pick p;
  p.choice["apap"] = "4";  // sustained release
  p.pickedFor["apap"] = 5;  // chosen here, so the child-liquid step does not apply
  const Product* shown = pickProduct(p.ctx(), kApap, std::nullopt, nullptr, pt(132, 35), nullptr);
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->item_seq, "4");
  EXPECT_EQ(p.notes.ageSkipped["apap"]->item_seq, "4");
  p.notes.clear();
  EXPECT_EQ(pickProduct(p.ctx(), kApap, std::nullopt, nullptr, pt(144, 50), nullptr)->item_seq, "4");
  EXPECT_TRUE(p.notes.ageSkipped.empty());
}

TEST(PickProduct, PracticalStrengthAndMissingConcentration) {
  Drug d = drugJson(R"({"id": "y", "name_ko": "와이", "route": "PO",
    "regimens": [{"id": "a", "label": "성인", "mg_per_dose": 40, "times_per_day": 1},
                 {"id": "k", "label": "소아", "mg_per_kg_dose": 1, "times_per_day": 2}],
    "products": [{"name": "와이정10밀리그램", "item_seq": "10", "unit_mg": 10},
                 {"name": "와이정40밀리그램", "item_seq": "40", "unit_mg": 40},
                 {"name": "와이시럽", "item_seq": "s0"},
                 {"name": "와이액", "item_seq": "s1", "mg_per_ml": 2, "insured": true}]})");
  Pick p;
  p.choice["y"] = "10";
  p.pickedFor["y"] = 5;
  // four tablets of 10 mg: the 40 mg strength instead, noted
  EXPECT_EQ(pickProduct(p.ctx(), d, std::nullopt, reg(d, "a"), pt(400, 70), nullptr)->item_seq, "40");
  EXPECT_TRUE(p.notes.strengthNote.count("y"));
  // a syrup without any concentration and a per-kg regimen: the automatic choice with one, noted
  p.notes.clear();
  p.choice["y"] = "s0";
  const Product* s = pickProduct(p.ctx(), d, std::nullopt, reg(d, "k"), pt(400, 70), nullptr);
  ASSERT_TRUE(s);
  EXPECT_NE(s->item_seq, "s0");
  EXPECT_TRUE(s->unit_mg || s->mg_per_ml);
  EXPECT_TRUE(p.notes.concNote.count("y"));
}

TEST(PickProduct, PremixBagOnlyWhenWholeBagsMakeTheDose) {
  Drug d = drugJson(R"({"id": "inj_z", "name_ko": "제트", "route": "IV",
    "regimens": [{"id": "k", "label": "체중", "mg_per_kg_dose": 10, "times_per_day": 2}],
    "products": [{"name": "제트프리믹스주", "item_seq": "b", "mg_per_ml": 5, "ampules": [{"ml": 60, "unit": "백"}], "insured": true},
                 {"name": "제트주", "item_seq": "v", "mg_per_ml": 50, "ampules": [{"ml": 10, "unit": "바이알"}]},
                 {"name": "제트주보험", "item_seq": "w", "mg_per_ml": 25, "ampules": [{"ml": 10, "unit": "바이알"}], "insured": true}]})");
  Pick p;
  p.choice["inj_z"] = "b";
  EXPECT_EQ(pickProduct(p.ctx(), d, std::nullopt, reg(d, "k"), pt(400, 60), nullptr)->item_seq, "b");  // 600 mg = 2 bags
  EXPECT_EQ(pickProduct(p.ctx(), d, std::nullopt, reg(d, "k"), pt(400, 45), nullptr)->item_seq, "w");  // 450 mg: insured liquid
}

TEST(ProductViews, PickerFilterGroupsAndBrandNames) {
  ScreenFixture f;
  f.patient(132, 35);
  Pick p;
  PickCtx pc = p.ctx();
  f.ctx.pickFull = [pc](const Drug& d, std::optional<double> c, const Regimen* r, const RxPatient& x, const Product* l) {
    return pickProduct(pc, d, c, r, x, l);
  };
  Drug d = drugJson(R"({"id": "q", "name_ko": "큐", "route": "PO", "products": [
      {"name": "큐정", "maker": "가제약", "item_seq": "1", "unit_mg": 20, "insured": true},
      {"name": "큐서방정40밀리그램", "maker": "나제약", "item_seq": "2", "unit_mg": 40, "insured": true},
      {"name": "큐정10밀리그램", "maker": "나제약", "item_seq": "3", "unit_mg": 10}]})");
  std::string all = pickerList(f.ctx, d, std::nullopt, "");
  EXPECT_NE(all.find("병원 유통 (보험 등재) <small>2</small>"), std::string::npos) << all;
  EXPECT_NE(all.find("약국용 · 비급여 <small>1</small>"), std::string::npos);
  // an 11-year-old: the sustained-release product last in its group, dimmed and tagged
  EXPECT_LT(all.find("큐정</b>"), all.find("큐서방정40밀리그램</b>"));
  EXPECT_NE(all.find("12세 미만 서방형"), std::string::npos);
  // "20mg" finds the 20 mg tablet whose name does not say so
  std::string f20 = pickerList(f.ctx, d, std::nullopt, " 20 MG");
  EXPECT_NE(f20.find("큐정</b>"), std::string::npos);
  EXPECT_EQ(f20.find("큐정10밀리그램"), std::string::npos);
  EXPECT_EQ(pickerList(f.ctx, d, std::nullopt, "없는제품"), "<p class=\"muted\">일치하는 제품이 없습니다</p>");

  struct { const char* name; const char* shortName; } names[] = {
      {"타이레놀정500밀리그람(아세트아미노펜)", "타이레놀"},
      {"부루펜시럽(이부프로펜)", "부루펜"},
      {"세토펜현탁액 100mg/5mL", "세토펜"},
      {"케이정", "케이"},
      {"가정", "가정"},  // shorter than two characters after cutting: the uncut name
  };
  for (auto& n : names) {
    Product pr = test::productJson(std::string(R"({"name": ")") + n.name + "\"}");
    EXPECT_EQ(ui::brandShortName(pr), n.shortName) << n.name;
  }
  // two equal short names: each with its maker's short name in front
  Product a = test::productJson(R"({"name": "독시사이클린캡슐100밀리그램", "maker": "(주)영풍제약"})");
  Product b = test::productJson(R"({"name": "독시사이클린캡슐100밀리그램", "maker": "국제약품"})");
  auto both = ui::brandNames({&a, &b}, "");
  EXPECT_EQ(both[0].rfind("영풍 ", 0), 0u) << both[0];
  EXPECT_NE(both[0], both[1]);
}

}  // namespace
}  // namespace tivra::testing
