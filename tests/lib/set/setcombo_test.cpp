// Set combinations: which drugs go together, instead or under a condition, their copy text, the
// conditional-label rule and the set for pregnancy or lactation.
#include <gtest/gtest.h>

#include "../calc/fixture.h"
#include "lib/set/setcombo.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::string;
using Names = std::vector<string>;

namespace {
const std::vector<Drug>& drugs() {
  // The list is built on the first call and shared by reference afterwards. The first entry needs
  // the j delimiter because its name ends in a parenthesis followed by a quote, which would close
  // a plain raw string.
  static const std::vector<Drug> d = {
      drugJson(R"j({"id": "apap", "name_ko": "아세트아미노펜 (경구)"})j"), drugJson(R"({"id": "ibu", "name_ko": "이부프로펜"})"),
      drugJson(R"({"id": "ondan", "name_ko": "온단세트론"})"), drugJson(R"({"id": "meto", "name_ko": "메토클로프라미드"})"),
      drugJson(R"({"id": "amox", "name_ko": "아목시실린"})")};
  return d;
}
Set setJson(const string& text) { return recordJson(text, readSet); }
}  // namespace

TEST(SetCombo, ConditionalLabels) {
  // The near misses fix the rule: 열이 있으면 is a condition but 열이 나면 is not, and 필요시 is not one even
  // with a symptom after it. The spacing before 시 or 후 makes no difference.
  struct Case {
    const char* label;
    bool conditional;
  } cases[] = {{"구토 시", true},          {"구토시", true},           {"열이 나면", false}, {"열이 있으면", true},     {"통증이 심하면, 추가", true},
               {"숨이 찰 때", true},       {"30일 내 복용·화농성 결막염 동반", true}, {"배양 확인 후", true},
               {"배양 확인후", true},      {"중증", true},             {"응급실에서", true},    {"증상 남음", true},
               {"1차", false},            {"필요시", false},          {"필요 시 해열", false}, {"필요시 통증", false},
               {"시럽", false},           {"소아 표준", false},       {"면역", false},         {"통증이 있으면", true},
               {"PRN 추가", true}};
  for (const auto& c : cases) EXPECT_EQ(isConditional(c.label), c.conditional) << c.label;
}

TEST(SetCombo, ChoiceGroupsAndLooseItems) {
  // The first member of the fever group leads and its partner becomes an alternative. The later
  // abx group, labelled 1차, does not join the combination, so its drug is an alternative too.
  Set s = setJson(R"({"id": "s", "name": "세트", "items": [
      {"drug": "apap", "choice": "fever", "label": "필요시 해열"},
      {"drug": "ibu", "choice": "fever", "label": "필요시 해열"},
      {"drug": "amox", "choice": "abx", "label": "1차"},
      {"drug": "ondan", "label": "구토 시 — 6개월 이상"},
      {"drug": "meto", "alt": true, "label": "온단세트론 대신"}]})");
  SetCombination c = setCombo(s, drugs());
  EXPECT_EQ(c.ids, (Names{"apap"}));
  // The route in parentheses is part of the drug's stored name but is left out of the combination
  // text.
  EXPECT_EQ(c.names, (Names{"아세트아미노펜"}));
  EXPECT_EQ(c.alts, (Names{"이부프로펜", "아목시실린", "메토클로프라미드"}));
  EXPECT_EQ(c.addons, (Names{"온단세트론 (구토 시)"}));
  // This lists the drugs of the combination that are labelled 필요시; the copy text turns it into its
  // closing sentence.
  EXPECT_EQ(c.prn, (Names{"아세트아미노펜"}));
  EXPECT_EQ(comboLine(c), "아세트아미노펜");
  EXPECT_EQ(comboCopyText("세트", c),
            "세트 — 처방 조합: 아세트아미노펜\n대신: 이부프로펜 · 아목시실린 · 메토클로프라미드\n추가(조건부): 온단세트론 (구토 시)\n"
            "필요시 약(아세트아미노펜)은 증상이 불편할 때만");
}

TEST(SetCombo, LaterGroupsAndAddOns) {
  // Here each later group is placed by its label. The pain group starts with a condition, so its
  // lead becomes an add-on, while the vomit group starts with 필요시 and its lead joins the
  // combination. An item marked alt stays an alternative even when it is alone in its group.
  Set s = setJson(R"({"id": "s", "name": "세트", "items": [
      {"drug": "amox", "choice": "abx", "label": "1차"},
      {"drug": "apap", "choice": "pain", "label": "통증이 심하면"},
      {"drug": "ibu", "choice": "pain", "addon": true, "label": "통증 지속 시 추가"},
      {"drug": "ondan", "choice": "vomit", "label": "필요시"},
      {"drug": "meto", "choice": "only", "alt": true, "label": "대신"}]})");
  SetCombination c = setCombo(s, drugs());
  EXPECT_EQ(c.names, (Names{"아목시실린", "온단세트론"}));
  EXPECT_EQ(c.addons, (Names{"아세트아미노펜 (통증이 심하면)", "이부프로펜 (통증 지속 시 추가)"}));
  EXPECT_EQ(c.alts, (Names{"메토클로프라미드"}));
  EXPECT_EQ(c.prn, (Names{"온단세트론"}));
  EXPECT_EQ(comboLine(c), "아목시실린 + 온단세트론");
}

TEST(SetCombo, DesignatedCombination) {
  // A designated combo decides the names and their order, and the repeated amox counts once. Of
  // the items left over, the loose 필요시 one becomes an add-on, while the one in a choice group and
  // the one labelled 대체 become alternatives.
  Set s = setJson(R"({"id": "s", "name": "세트", "combo": ["amox", "apap", "amox"], "items": [
      {"drug": "amox", "label": "1차"}, {"drug": "apap", "label": "해열"},
      {"drug": "ibu", "label": "필요시"}, {"drug": "ondan", "choice": "g", "label": "필요시"},
      {"drug": "meto", "label": "대체"}]})");
  SetCombination c = setCombo(s, drugs());
  EXPECT_EQ(c.names, (Names{"아목시실린", "아세트아미노펜"}));
  EXPECT_EQ(c.addons, (Names{"이부프로펜 (필요시)"}));
  EXPECT_EQ(c.alts, (Names{"온단세트론", "메토클로프라미드"}));
  // The 필요시 drugs are outside the designated combination, so none is listed here and the copy text
  // has no closing sentence.
  EXPECT_TRUE(c.prn.empty());
  EXPECT_EQ(comboCopyText("세트", c), "세트 — 처방 조합: 아목시실린 + 아세트아미노펜\n대신: 온단세트론 · 메토클로프라미드\n추가(조건부): 이부프로펜 (필요시)");
}

TEST(SetCombo, AllConditionalItemsStillFormACombination) {
  // Both labels are conditions, which would leave the combination empty; the first item is
  // promoted and loses its condition text, and the second stays an add-on.
  Set s = setJson(R"({"id": "s", "name": "세트", "items": [
      {"drug": "ondan", "label": "구토 시"}, {"drug": "meto", "label": "구토가 계속되면"}]})");
  SetCombination c = setCombo(s, drugs());
  EXPECT_EQ(c.names, (Names{"온단세트론"}));
  EXPECT_EQ(c.addons, (Names{"메토클로프라미드 (구토가 계속되면)"}));
  EXPECT_TRUE(c.alts.empty());
  // Every item an alternative: the first still leads.
  Set alts = setJson(R"({"id": "s", "name": "세트", "items": [{"drug": "ondan", "alt": true}, {"drug": "meto", "alt": true}]})");
  SetCombination a = setCombo(alts, drugs());
  EXPECT_EQ(a.names, (Names{"온단세트론"}));
  EXPECT_EQ(a.alts, (Names{"메토클로프라미드"}));
  // A set without items gives an empty combination instead of an error.
  EXPECT_TRUE(setCombo(setJson(R"({"id": "s", "name": "빈"})"), drugs()).names.empty());
}

TEST(SetCombo, ConditionTextIsCutAtSixtyUnits) {
  string longLabel(70, 'a');
  // The text after a spaced hyphen is dropped before the length is checked. The first label keeps
  // 60 of its 70 letters plus an ellipsis, and the short one becomes 구토 with no ellipsis.
  Set s = setJson(R"({"id": "s", "name": "세트", "items": [{"drug": "amox"}, {"drug": "ondan", "addon": true, "label": ")" +
                  longLabel + R"( - 꼬리"}, {"drug": "meto", "addon": true, "label": "구토 - 지속"}]})");
  SetCombination c = setCombo(s, drugs());
  EXPECT_EQ(c.addons, (Names{"온단세트론 (" + string(60, 'a') + "…)", "메토클로프라미드 (구토)"}));
  // An id that is not in the drug list comes back as it is, so the text still shows something.
  EXPECT_EQ(drugNameKo(drugs(), "nope"), "nope");
}

TEST(SetCombo, PregnancyAndLactation) {
  Set s = setJson(R"({"id": "s", "name": "비임신 성인 방광염", "combo": ["amox"], "items": [
      {"drug": "amox", "label": "1차"}, {"drug": "apap", "label": "임신 중 1차 — 세팔로스포린"},
      {"drug": "ibu", "label": "임신 2차"}, {"drug": "ondan", "addon": true, "label": "임신 구토 시"}]})");
  // Pregnancy wins when both flags are set: the set is cut down to two of its four items, with the
  // first as the lead and the second as its alternative.
  auto preg = setForCondition(s, conditionOf(true, true));
  EXPECT_EQ(preg.warn, "임신 중 1차 — 세팔로스포린");
  EXPECT_EQ(preg.note, nullopt);
  ASSERT_EQ(preg.set.items.size(), 2u);
  EXPECT_EQ(preg.set.items[0].drug, "apap");
  EXPECT_EQ(preg.set.items[0].choice, "_임신");
  EXPECT_FALSE(preg.set.items[0].alt);
  EXPECT_TRUE(preg.set.items[1].alt);
  // The designated combo named amox, the choice for patients who are not pregnant. Left in place,
  // it would go on steering setCombo after the items had changed.
  EXPECT_TRUE(preg.set.combo.empty());
  auto lact = setForCondition(s, conditionOf(false, true));
  EXPECT_EQ(lact.note, nullopt);  // the name says 비임신, not 비수유: unchanged
  EXPECT_EQ(lact.set.items.size(), 4u);
  Set none = setJson(R"({"id": "s", "name": "비임신 세트", "items": [{"drug": "amox", "label": "1차"}]})");
  auto n = setForCondition(none, "임신");
  // With no item for the condition the set is returned whole, and the note tells the reader that
  // it was written for patients who are not pregnant.
  EXPECT_EQ(n.note, "이 세트는 비임신 기준입니다 — 임신 자료 없음");
  EXPECT_EQ(n.set.items.size(), 1u);
  EXPECT_EQ(setForCondition(none, nullopt).note, nullopt);
  EXPECT_EQ(conditionOf(false, false), nullopt);
}
