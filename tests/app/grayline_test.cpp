// The gray line's texts and choice, dose-unit keys, and the two-press gate.
#include "lib/search/grayline.h"

#include <gtest/gtest.h>

namespace tivra {
namespace {

// The particle hangs on the last syllable. No final consonant or a ㄹ final takes 로, another final
// takes 으로, and a name in Latin letters gets the open form (으)로. So 타이레놀, which ends in 놀, gives
// 로, while 케타민 gives 으로.
TEST(GrayLine, TypoTextTakesTheParticleOfTheNamesLastSound) {
  struct Case {
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"타이레놀", "x → \"타이레놀\"로 찾음"},          // ㄹ final
      {"세프트리악손", "x → \"세프트리악손\"으로 찾음"},  // another final
      {"아스피린", "x → \"아스피린\"으로 찾음"},
      {"케타민", "x → \"케타민\"으로 찾음"},
      {"모르핀", "x → \"모르핀\"으로 찾음"},
      {"디아제파", "x → \"디아제파\"로 찾음"},          // no final
      {"Tylenol", "x → \"Tylenol\"(으)로 찾음"},
  };
  for (const auto& c : cases) EXPECT_EQ(typoText({{"x", c.name}}), c.want) << c.name;
  // Each pair picks its particle from its own corrected name, and the pairs are joined with a
  // middle dot.
  EXPECT_EQ(typoText({{"타이레롤", "타이레놀"}, {"아스필린", "아스피린"}}),
            "타이레롤 → \"타이레놀\"로 찾음 · 아스필린 → \"아스피린\"으로 찾음");
  EXPECT_FALSE(typoGray({}).has_value());
}

TEST(GrayLine, FixedTexts) {
  EXPECT_EQ(unitText("mcg"), "단위 확인: mcg?");
  EXPECT_EQ(needText({"체중", "나이"}), "필수 칸: 체중 · 나이");
  EXPECT_EQ(needText({}), "");
  // Four names go in and three come out: the text stops after the third.
  EXPECT_EQ(tieText({"a", "b", "c", "d"}), "같은 순위: a · b · c — Tab 으로 고름");
  EXPECT_EQ(tieText({}), "");
}

TEST(GrayLine, LowestSlotWinsFirstAmongEquals) {
  // The first member is the rank. The rank 0 slot has an empty text and is passed over, so rank 1
  // wins over rank 3, and of the two rank 1 slots the earlier one, "u", is taken.
  auto pick = pickGray({GraySlot{3, "tie", "t"}, GraySlot{1, "unit", "u"}, GraySlot{0, "typo", ""},
                        GraySlot{1, "unit", "second"}, std::nullopt});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->text, "u");
  EXPECT_FALSE(pickGray({std::nullopt, GraySlot{2, "need", ""}}).has_value());
  // A typo and a unit check at once: the typo text only.
  EXPECT_EQ(pickGray({typoGray({{"a", "b"}}), GraySlot{1, "unit", "u"}})->kind, "typo");
}

TEST(GrayLine, TabChoiceWrapsBothWays) {
  // One candidate leaves nothing to choose, so there is no line.
  EXPECT_FALSE(choiceLine({{"drug:a", "A"}}).has_value());
  auto c = *choiceLine({{"drug:a", "A"}, {"drug:b", "B"}, {"drug:c", "C"}, {"drug:d", "D"}});
  EXPECT_EQ(c.keys.size(), 3u);
  EXPECT_EQ(c.sel, -1);
  EXPECT_EQ(choiceNext(c, +1).sel, 0);
  // With nothing selected (-1), a step back lands on the last key, index 2.
  EXPECT_EQ(choiceNext(c, -1).sel, 2);
  EXPECT_EQ(choiceNext(choiceNext(c, +1), -1).sel, 2);
  EXPECT_EQ(choiceNext(choiceNext(choiceNext(c, +1), +1), +1).sel, 2);
  // Four steps forward over three keys run 0, 1, 2 and back to 0.
  EXPECT_EQ(choiceNext(choiceNext(choiceNext(choiceNext(c, +1), +1), +1), +1).sel, 0);
}

TEST(GrayLine, UnitKeysAndDoseUnits) {
  // The second and third spellings look alike but start with different characters, the micro sign
  // and the Greek mu. Case and outer spaces do not count either.
  for (const char* u : {"mcg", "µg", "μg", "ug", " MCG "}) EXPECT_EQ(unitKey(u), "mcg") << u;
  EXPECT_EQ(unitKey("ML"), "mL");
  for (const char* u : {"u", "IU", "단위"}) EXPECT_EQ(unitKey(u), "U") << u;
  EXPECT_FALSE(unitKey("mEq").has_value());

  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  // A unit counts when it follows a number and ends there: "5 mgx" and "3 mL씩" run on into other
  // letters, and "0.1mg/kg" is a dose per weight, so these give nothing.
  const Case cases[] = {
      {"펜타닐 50 mg", "mg"},     {"펜타닐 50mcg", "mcg"}, {"0.1mg/kg", std::nullopt},
      {"5 mgx", std::nullopt},    {"10단위", "U"},         {"3 mL씩", std::nullopt},
      {"2.5µg", "mcg"},           {"500mg 2T", "mg"},      {"인슐린 10 IU", "U"},
      {"케타민", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(queryDoseUnit(c.text), c.want) << c.text;
  // Units come in the order they first appear across the lines, and mcg is listed once though it
  // occurs twice.
  EXPECT_EQ(lineDoseUnits({"1 mcg/kg 또는 50 mcg", "2 mL, 5 mg"}), (std::vector<std::string>{"mcg", "mL", "mg"}));
}

TEST(ConfirmGateTest, TypoAndUnitNeedASecondPressOnTheSameKey) {
  ConfirmGate gate;
  ConfirmCase none{"타이레놀", {}, {"500 mg"}};
  EXPECT_TRUE(gate.pass(none).ok);

  // The trailing space is deliberate: the armed key below holds the query without it.
  ConfirmCase typo{"타이레롤 ", {{"타이레롤", "타이레놀"}}, {}};
  auto first = gate.pass(typo);
  EXPECT_FALSE(first.ok);
  EXPECT_EQ(first.kind, "typo");
  EXPECT_EQ(gate.armed(), "typo|타이레롤|타이레롤>타이레놀");
  EXPECT_TRUE(gate.pass(typo).ok);
  // The dose lines differ from the first press, yet they are no part of a typo key, and a pass
  // leaves the key armed.
  EXPECT_TRUE(gate.pass(ConfirmCase{"타이레롤", typo.fixed, {"5 mL"}}).ok);  // copy passes too: same key

  ConfirmCase unit{"펜타닐 50 mg", {}, {"50 mcg 정맥"}};
  EXPECT_EQ(needsConfirm(unit), "unit");
  EXPECT_EQ(unitGray(unit)->text, "단위 확인: mcg?");
  EXPECT_FALSE(gate.pass(unit).ok);
  EXPECT_TRUE(gate.pass(unit).ok);
  EXPECT_FALSE(gate.pass(typo).ok);  // another key was armed since
  // No question is asked when the typed unit is among the line's units, when the typed dose is per
  // kg, or when the lines hold no dose unit to compare with.
  EXPECT_FALSE(needsConfirm({"펜타닐 50 mcg", {}, {"50 mcg"}}).has_value());
  EXPECT_FALSE(needsConfirm({"펜타닐 0.1mg/kg", {}, {"50 mcg"}}).has_value());
  EXPECT_FALSE(needsConfirm({"펜타닐 50 mg", {}, {"설명만"}}).has_value());
  gate.reset();
  EXPECT_EQ(gate.armed(), "");
}

}  // namespace
}  // namespace tivra
