// The one-sheet's panels on small files: words in Korean, the formula airway form, the coma scale
// by age, energies and the file reader's tolerance.
#include <gtest/gtest.h>

#include "lib/peds/peds_file.h"
#include "ui/html.h"
#include "ui/peds/peds.h"

namespace tivra::ui {
namespace {

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// Wraps each id in brackets, so a test can see which sources a panel cites, and in what order,
// without matching link markup.
std::string links(const std::vector<std::string>& ids) {
  std::string s;
  for (const std::string& id : ids) s += "[" + id + "]";
  return s;
}
// Takes age in months first and weight second, the reverse of the struct's own order. Both are
// optional numbers, so swapping them would still compile.
PedsPatient pt(std::optional<double> age, std::optional<double> kg) { return {kg, age, false}; }

TEST(PedsWords, BladeAndAgeLabels) {
  // Letter case does not matter and "or" becomes a dot, while a name such as Mac stays as written.
  EXPECT_EQ(bladeKo("Straight or CURVED 2"), "직선 · 곡선 2");
  EXPECT_EQ(bladeKo("straight 1"), "직선 1");
  EXPECT_EQ(bladeKo("Mac 3 (curved)"), "Mac 3 (곡선)");
  EXPECT_EQ(ageLabelKo("0–6 mo"), "0–6개월");
  EXPECT_EQ(ageLabelKo("1–2 y"), "1–2세");
  EXPECT_EQ(ageLabelKo("신생아"), "신생아");
  // A part after a dash and a closing parenthesis are both cut from the title.
  EXPECT_EQ(shortTitle("심정지 — 소아 (PALS)"), "심정지");
  EXPECT_EQ(shortTitle("패혈성 쇼크 (소아)"), "패혈성 쇼크");
}

TEST(PedsAirway, FormulaFormWithoutTheAgeTable) {
  // The delimiter J is needed: the JSON contains a parenthesis followed by a quote, as in
  // (straight)", which would end a plain raw string early.
  auto f = readPedsFile(R"J({"airway":{"sources":["S1"],"formulas":{"ett":"3.5 + 나이/4","suction":"튜브 × 2"},
    "lma":[{"size":"1.5","max_kg":10},{"size":"2","max_kg":20},{"size":"5"}],"blade":[{"text":"Miller 1 (straight)","max_months":36},
    {"text":"Mac 2 (curved)","min_months":36}],"neonatal":{"text":"신생아 표","sources":["S2"]}}})J");
  ASSERT_TRUE(f);
  // At 48 months the blade with min_months 36 applies. 16 kg is over the 10 kg limit and within
  // 20, which gives size 2.
  std::string four = pedsAirwayHtml(*f, pt(48, 16), links);
  EXPECT_TRUE(has(four, "기관튜브 커프")) << four;
  EXPECT_TRUE(has(four, "흡인관"));
  EXPECT_TRUE(has(four, "튜브는 ±0.5 크기도 준비"));
  EXPECT_TRUE(has(four, "Mac 2 (곡선)"));
  EXPECT_TRUE(has(four, "<b>2</b>"));  // supraglottic size for 16 kg
  // Size 5 has no max_kg in the JSON and is labelled as above 70 kg.
  EXPECT_TRUE(has(four, "1.5 (≤ 10 kg) · 2 (≤ 20 kg) · 5 (70 kg 초과)"));
  EXPECT_TRUE(has(four, "[S1][S2]"));
  // From 12 years: adult-sized tubes, no number made.
  EXPECT_TRUE(has(pedsAirwayHtml(*f, pt(150, 45), links), "12세 이상 — 기관튜브는 성인 크기 (공식 밖, 숫자를 만들지 않음)"));
  // Weight only: the supraglottic size and the age hint.
  std::string w = pedsAirwayHtml(*f, pt(std::nullopt, 25), links);
  EXPECT_TRUE(has(w, "나이를 넣으면 기관튜브 크기 · 후두경 날"));
  // 25 kg exceeds both limits, so the open-ended last row is taken.
  EXPECT_TRUE(has(w, "<b>5</b>"));
  EXPECT_TRUE(has(pedsAirwayHtml(*f, pt(std::nullopt, std::nullopt), links), "체중(또는 나이)을 넣으면 계산합니다"));
  // A neonate: the card link and the neonatal sizes for the weight.
  std::string neo = pedsAirwayHtml(*f, pt(0, 3), links);
  // Age 0 is a real value, distinct from an absent age, and selects the neonatal form.
  EXPECT_TRUE(has(neo, "신생아 체중 3 kg → 튜브 "));
  EXPECT_TRUE(has(neo, "data-open=\"card:neonatal_resus\">37 신생아 소생 카드 ›"));
  // The copy's airway line of the formula form.
  std::string copy = pedsSheetCopy(*f, pt(48, 16), {}, {}, "2026-12-17", "https://x");
  EXPECT_TRUE(has(copy, "\n기도: 튜브 커프 ")) << copy;
  EXPECT_TRUE(has(copy, " · 흡인관 "));
  // The copied text keeps the blade's English wording, where the panel translates it.
  EXPECT_TRUE(has(copy, " · 날 Mac 2 (curved) · 성문상기도기 2\n"));
  // At 150 months the tube has no number, but the blade and the size for 45 kg are still given.
  EXPECT_TRUE(has(pedsSheetCopy(*f, pt(150, 45), {}, {}, "d", "w"), "\n기도: 튜브 성인 크기 · 날 Mac 2 (curved) · 성문상기도기 5"));
}

TEST(PedsGcs, InfantListsBelowTwoYears) {
  auto f = readPedsFile(R"J({"gcs":{"eye":["4 눈"],"verbal":["5 말"],"verbal_infant":["5 옹알이"],"motor":["6 지시"],
    "motor_infant":["6 자발"],"note":"합계는 직접","sources":["S3"]}})J");
  ASSERT_TRUE(f);
  // 23 and 24 months straddle the limit: the table for the patient's age comes first, the other
  // one after it.
  std::string baby = pedsGcsHtml(*f, pt(23, std::nullopt), links);
  EXPECT_LT(baby.find("언어 — 2세 미만"), baby.find("2세 이상 표"));
  EXPECT_TRUE(has(baby, "class=\"hl\""));
  std::string child = pedsGcsHtml(*f, pt(24, std::nullopt), links);
  EXPECT_LT(child.find("언어 (V)"), child.find("2세 미만 표 (소아판)"));
  EXPECT_TRUE(has(child, "[S3]"));
  // A file without this part still reads, and its panel is empty.
  EXPECT_EQ(pedsGcsHtml(*readPedsFile("{}"), pt(24, std::nullopt), links), "");
}

TEST(PedsFileReader, ToleratesWrongTypes) {
  // The root has to be an object; inside it, wrong types cost only the value or row concerned.
  EXPECT_FALSE(readPedsFile("[1]"));
  EXPECT_FALSE(readPedsFile("not json"));
  auto f = readPedsFile(R"J({"vitals":{"rows":[{"label":"a","hr":"x","rr":[1,2]},3]},"sections":[{"id":"s","rows":[{"per_kg":1,"unit":"mg","label":"own"},{"card":"c","label":"ref","note":"n"}]}]})J");
  ASSERT_TRUE(f);
  // The bare number 3 is no row and is dropped. The row with a bad hr stays, with hr left empty
  // and rr read.
  ASSERT_EQ(f->vitals.rows.size(), 1u);
  EXPECT_FALSE(f->vitals.rows[0].hr);
  EXPECT_EQ(f->vitals.rows[0].rr, (Pair{1, 2}));
  ASSERT_EQ(f->sections[0].rows.size(), 2u);
  EXPECT_TRUE(f->sections[0].rows[0].own);
  EXPECT_EQ(f->sections[0].rows[1].card, "c");
  auto abx = readPabxFile(R"J({"sections":[{"id":"a","rows":[{"drug":"d","regimen":"r"},{"drug":"d"}]}]})J");
  ASSERT_TRUE(abx);
  // The second row lacks a regimen and is dropped.
  EXPECT_EQ(abx->sections[0].rows.size(), 1u);
}

}  // namespace
}  // namespace tivra::ui
