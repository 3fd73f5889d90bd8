// Names and forms of products: bare names, brand stems, capsules, sustained-release and chewable
// forms, the forms a child may take, unit words and the amoxicillin ratio.
#include <gtest/gtest.h>

#include "../calc/fixture.h"
#include "lib/pick/pick.h"

using namespace tivra;
using namespace tivra::test;

namespace {
// Builds the JSON by joining text without escaping, so name and form must not contain quotes.
// extra is one or more raw members such as "unit_mg": 500, without a leading comma; a null
// argument leaves its member out.
Product prod(const char* name, const char* form = nullptr, const char* extra = nullptr) {
  std::string j = std::string(R"({"name": ")") + name + "\"";
  if (form) j += std::string(R"(, "form": ")") + form + "\"";
  if (extra) j += std::string(", ") + extra;
  return productJson(j + "}");
}
}  // namespace

// bareName removes bracketed groups and spaces, brandStem also cuts the strength, and sameFamily
// compares stems and then makers.
TEST(PickNames, BareStemAndStrength) {
  EXPECT_EQ(bareName("타이레놀정 500mg (아세트아미노펜)"), "타이레놀정500mg");
  EXPECT_EQ(bareName("가(나(다)라)마 [바]"), "가마");
  // Each pass removes the innermost pair: five levels become four, three, two and one, and the
  // last pair stays.
  EXPECT_EQ(bareName("(((((a)))))b"), "()b");  // four passes at most
  EXPECT_EQ(brandStem(prod("리퀴시아정5밀리그램(아픽사반)")), brandStem(prod("리퀴시아정2.5밀리그램(아픽사반)")));
  EXPECT_EQ(brandStem(prod("리퀴시아정5밀리그램(아픽사반)")), "리퀴시아정");
  EXPECT_EQ(brandStem(prod("아목시실린캡슐 1,000 mg")), "아목시실린캡슐");
  // The stem comes from the display text when there is one, and the single character ㎎ is read
  // like mg.
  EXPECT_EQ(brandStem(productJson(R"({"name": "긴이름정10mg", "display": "짧은정 10 ㎎"})")), "짧은정");
  Product a = productJson(R"({"name": "가나정5mg", "maker": "가"})");
  Product b = productJson(R"({"name": "가나정10mg", "maker": "가"})");
  Product c = productJson(R"({"name": "가나정10mg", "maker": "나"})");
  Product d = productJson(R"({"name": "가나정20mg"})");
  EXPECT_TRUE(sameFamily(a, b));
  EXPECT_FALSE(sameFamily(a, c));
  EXPECT_TRUE(sameFamily(a, d));  // a maker that is not known does not separate
  EXPECT_FALSE(sameFamily(prod("5mg"), prod("10mg")));  // empty stems never match
  // A strength is a number with a unit, or a bare number that ends the name. Digits joined to a
  // Latin letter, as in B12, do not count.
  struct { const char* name; bool has; } s[] = {
      {"덱사정0.5", true}, {"타이레놀정500밀리그람", true}, {"이부프로펜시럽 20mg/mL", true}, {"코아세트정", false},
      {"아목시실린캡슐250", true}, {"세티리진 10 ㎎", true}, {"헤파린 5000 단위", true}, {"포비돈 10%", true},
      {"비타민 B12", false},
  };
  for (auto& c : s) EXPECT_EQ(nameHasStrength(c.name), c.has) << c.name;
}

// Name and form text are both read, but a form that merely describes a capsule-like shape does not
// make a capsule. SR and XR count as separate Latin words. A film coating is not a dissolving
// film, and a ready-made suspension is not dispersible, while a dry syrup is.
TEST(PickForms, Classification) {
  struct { Product p; bool capsule, sr, chew; } cases[] = {
      {prod("아목시실린캡슐250밀리그램"), true, false, false},
      {prod("가바펜틴캅셀"), true, false, false},
      {prod("아세트아미노펜정500", "흰색 캡슐모양 정제"), false, false, false},
      {prod("무명", "캡슐형 정제"), false, false, false},
      {prod("무명", "경질캡슐제"), true, false, false},
      {prod("타이레놀8시간이알서방정"), false, true, false},
      {prod("니페디피엔 SR정"), false, true, false},
      {prod("메트포르민XR정500"), false, true, false},
      {prod("DERMA정"), false, false, false},  // "ER" joined to other Latin letters
      {prod("글리피지드정", "서방성 필름코팅정"), false, true, false},
      {prod("어린이타이레놀츄어블정80mg"), false, false, true},
      {prod("몬테루카스트츄정4mg"), false, false, true},
      {prod("란소프라졸오디티정"), false, false, true},
      {prod("아세트아미노펜 ODT"), false, false, true},
      {prod("스멕타현탁액"), false, false, false},
      {prod("세파클러건조시럽"), false, false, true},
      {prod("아모크라과립"), false, false, true},
      {prod("필름코팅정"), false, false, false},
      {prod("온단세트론구강용해필름"), false, false, true},
      {prod("아스피린장용정", "흰색의 필름코팅정"), false, false, false},
      {prod("무명정", "혀 위에서 녹여 먹는 정제"), false, false, true},
      {prod("무명캡슐", "씹어 먹는"), true, false, false},  // a capsule's form words never make it chewable
      {prod("세티리진산"), false, false, true},
      {prod("무명산5"), false, false, true},
  };
  // Three predicates run on each product, so a case also shows which classes it must stay out of.
  for (auto& c : cases) {
    EXPECT_EQ(isCapsule(c.p), c.capsule) << c.p.name;
    EXPECT_EQ(isSustainedRelease(c.p), c.sr) << c.p.name;
    EXPECT_EQ(isChewableOrDispersible(c.p), c.chew) << c.p.name;
  }
}

// Ordinary tablets and capsules fit from 72 months and sustained-release ones from 144; 71.9 and
// 72 test the first limit from both sides. Chewable tablets, syrups and granules fit at 60 months.
TEST(PickForms, FormsForAge) {
  Product film = prod("아세트아미노펜정500밀리그램", "필름코팅정", R"("unit_mg": 500)");
  Product capsule = prod("아목시실린캡슐250밀리그램", nullptr, R"("unit_mg": 250)");
  Product chew = prod("어린이타이레놀츄어블정80mg", nullptr, R"("unit_mg": 80)");
  Product syrup = prod("이부프로펜시럽", nullptr, R"("mg_per_ml": 20)");
  Product sr = prod("타이레놀8시간이알서방정", nullptr, R"("unit_mg": 650)");
  Product granule = prod("세파클러과립", nullptr, R"("mg_per_g": 100)");
  // An injection vial with unit_mg is judged like a solid unit, so it does not fit at 60 months.
  Product powderVial = prod("세프트리악손주1그램", nullptr, R"("unit_mg": 1000)");
  struct { const Product* p; std::optional<double> age; bool fits; } cases[] = {
      {&film, 60, false}, {&capsule, 60, false}, {&chew, 60, true}, {&syrup, 60, true}, {&granule, 60, true},
      {&film, 120, true}, {&sr, 120, false}, {&sr, 144, true}, {&film, 72, true}, {&film, 71.9, false},
      {&film, std::nullopt, true}, {&sr, std::nullopt, true},  // no age (a weight alone) excludes nothing
      {&powderVial, 60, false},
  };
  // The -1 is printed in place of a missing age in a failure message and plays no part in the
  // check.
  for (auto& c : cases) EXPECT_EQ(formFitsAge(*c.p, c.age), c.fits) << c.p->name << " " << c.age.value_or(-1);
}

// Oral products get their word from the name, with powders and granules counted in sachets. With
// an inj_ drug id the word is vial, unless the name says ampoule or an ampules entry gives its own
// unit, such as a prefilled syringe or a bag.
TEST(PickForms, UnitWordsAndCountModes) {
  struct { Product p; const char* drug; const char* unit; } cases[] = {
      {prod("아목시실린캡슐"), "amoxicillin", "캡슐"},
      {prod("세티리진정"), "cetirizine", "정"},
      {prod("스멕타산"), "smectite", "포"},
      {prod("아모크라과립"), "x", "포"},
      {prod("무명분말"), "x", "포"},
      {prod("에피네프린주"), "inj_epi", "바이알"},
      {prod("에피네프린앰플주"), "inj_epi", "앰플"},
      {productJson(R"({"name": "주", "ampules": [{"ml": 1, "unit": "프리필드"}]})"), "inj_x", "시린지"},
      {productJson(R"({"name": "주", "ampules": [{"ml": 100, "unit": "백"}]})"), "inj_x", "백"},
  };
  for (auto& c : cases) EXPECT_EQ(solidUnit(c.p, c.drug), c.unit) << c.p.name;
  // whole_only limits even a plain tablet to one unit; without it a capsule is counted in whole
  // units and a tablet may be split.
  EXPECT_EQ(countMode(prod("정", nullptr, R"("whole_only": true)")), CountMode::single);
  EXPECT_EQ(countMode(prod("무명캡슐")), CountMode::whole);
  EXPECT_EQ(countMode(prod("무명정")), CountMode::tabs);
}

// A ratio or marker word in the name or display text decides, and spaces around the colon do not
// matter. Otherwise the strength does: 80 mg/mL gives 7:1 and 31.25 gives 4:1, while a 500 mg
// tablet gives 4:1 and a 250 mg one 2:1. With neither there is no ratio.
TEST(PickForms, ClavulanateRatio) {
  struct { Product p; std::optional<std::string> ratio; } cases[] = {
      {prod("아모크라네오 14 : 1 건조시럽"), "14:1"}, {prod("오구멘틴 ES 시럽"), "14:1"}, {prod("아모크라이에스"), "14:1"},
      {prod("오구멘틴듀오"), "7:1"}, {prod("무명 7:1"), "7:1"}, {prod("무명 4:1"), "4:1"}, {prod("무명 2:1"), "2:1"},
      {prod("무명", nullptr, R"("mg_per_ml": 120)"), "14:1"}, {prod("무명", nullptr, R"("mg_per_ml": 80)"), "7:1"},
      {prod("무명", nullptr, R"("mg_per_ml": 31.25)"), "4:1"}, {prod("무명정", nullptr, R"("unit_mg": 875)"), "7:1"},
      {prod("무명정", nullptr, R"("unit_mg": 437.5)"), "7:1"}, {prod("무명정", nullptr, R"("unit_mg": 500)"), "4:1"},
      {prod("무명정", nullptr, R"("unit_mg": 250)"), "2:1"}, {prod("무명"), std::nullopt},
      {productJson(R"({"name": "오구멘틴시럽", "display": "오구멘틴 ES"})"), "14:1"},
  };
  for (auto& c : cases) EXPECT_EQ(clavRatio(c.p), c.ratio) << c.p.name;
}

// Null and 0 both mean that a strength is not given, so a tablet with mg_per_ml 0 is still counted
// in units. A positive mg_per_ml or mg_per_g makes the product something to measure, even with
// unit_mg present.
TEST(PickForms, CountedProductsAndZeroStrengths) {
  struct { const char* json; bool solid; } cases[] = {
      {R"({"name": "정", "unit_mg": 5})", true}, {R"({"name": "정", "unit_mg": 5, "mg_per_ml": null})", true},
      {R"({"name": "정", "unit_mg": 5, "mg_per_ml": 0})", true}, {R"({"name": "시럽", "unit_mg": 5, "mg_per_ml": 1})", false},
      {R"({"name": "과립", "unit_mg": 5, "mg_per_g": 10})", false}, {R"({"name": "정", "unit_mg": 0})", false},
      {R"({"name": "정"})", false},
  };
  for (auto& c : cases) EXPECT_EQ(isSolidOral(productJson(c.json)), c.solid) << c.json;
}

// A group must close with its own kind of bracket and hold no other bracket, so "(a]b)" stays
// whole. "(a(b)c)d" first becomes "(ac)d" and then "d". The no-break space, the ideographic space
// and the byte order mark are removed like ordinary spaces.
TEST(PickNames, BareNameMatchesTheGroupPattern) {
  struct { const char* in; const char* out; } cases[] = {
      {"(a(b)c)d", "d"}, {"(a]b)", "(a]b)"}, {"[x](y)z", "z"}, {"a ( b ) c", "ac"}, {"가\u00a0나\u3000다\t라", "가나다라"},
      {"((", "(("}, {"정(1)[2](3(4))", "정"}, {"a)(b", "a)(b"}, {"\ufeffa b", "ab"},
  };
  for (auto& c : cases) EXPECT_EQ(bareName(c.in), c.out) << c.in;
}
