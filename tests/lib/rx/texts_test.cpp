// Texts of a prescription result: the sentence, the copy text with its tags, alternatives and kidney
// stops, the left-out names, the large and small print of amounts, and the kidney tag.
#include <gtest/gtest.h>

#include "lib/rx/texts.h"
#include "rx_fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::string;

namespace {
// Leaves id and drug name at the fixture's defaults, so each line built here carries the drug
// "엑스", the name copyLine prints in parentheses in front of the strength.
RxLine tab(const string& product, const string& amount, const string& freq) { return rxLine(product, amount, freq); }
// Leaves need, substituted and dialysis at their defaults. The tests set those one at a time, so a
// changed tag can be traced to a single field, and the kidney stops overwrite the text.
RenalResult applied(const string& action, const string& kind, double value) {
  RenalResult r;
  r.applies = true;
  r.action = action;
  r.kind = kind;
  r.value = value;
  r.text = "텍스트";
  return r;
}
}  // namespace

TEST(RxTexts, CopyLineOfATabletWithStrength) {
  RxLine l = tab("엑스정", "1정 (50 mg)", "1일 2회");
  // The copy line is put together from amountBare and strength: "1정 (50 mg)" comes out as "(엑스 50
  // mg) 1정", the strength moved beside the drug name and not printed twice.
  l.amountBare = "1정";
  l.strength = "50 mg";
  l.days = "5일";
  EXPECT_EQ(copyLine(l), "엑스정 (엑스 50 mg) 1정 PO 1일 2회, 5일");
  l.optional = true;
  l.prep = "가루 조제";
  // With IV in place of PO the expected line shows no route word at all, while optional goes to
  // the front and prep to the end in parentheses.
  l.route = "IV";
  EXPECT_EQ(copyLine(l), "(필요시) 엑스정 (엑스 50 mg) 1정 1일 2회, 5일 (가루 조제)");
  RxLine n = tab("아목시실린캡슐", "2캡슐", "1일 3회");
  // Without a liquid product the ingredient and its dose in mg replace the product and the capsule
  // count: "2캡슐" becomes "375 mg". The note on opening the capsule goes too, since no capsule is
  // named any more.
  n.noLiquid = RxNoLiquid{"아목시실린", "375 mg"};
  n.days = "7일";
  n.prep = "캡슐 — 열어서 복용은 허가 확인";
  EXPECT_EQ(copyLine(n), "아목시실린 375 mg PO 1일 3회, 7일 (물약 제품 없음)");
  RxLine route = tab("엑스", "5 mL", "1일 3회");
  route.route = "경구";
  EXPECT_EQ(copyLine(route), "엑스 5 mL PO 1일 3회");
}

TEST(RxTexts, ShortTextAndSentence) {
  RxLine a = tab("엑스시럽", "7 mL", "4~6시간 간격 필요시");
  a.optional = true;
  RxLine b = tab("와이정", "1정", "1일 3회");
  b.optional = true;
  b.days = "3~5일";
  b.prep = "가루 조제";
  // The first line's frequency already says 필요시, so its optional flag adds nothing; the second
  // line's does not, so the word is put in front of it. The joining word passed here stands
  // between the two.
  RxResult r = finish("세트", "5세", {a, b}, {}, {}, "또는");
  EXPECT_EQ(r.sentence, "엑스시럽 7 mL 4~6시간 간격 필요시 또는 필요시 와이정 1정 1일 3회 · 3~5일 (가루 조제)");
  EXPECT_EQ(r.join, "또는");
}

TEST(RxTexts, CopyTextWithTagsAlternativesAndStops) {
  RxLine a = tab("엑스정", "2캡슐", "1일 3회");
  a.context = "성인";
  a.renal = applied("interval", "crcl", 25);
  a.then = "2일째 1일 2회";
  RxLine b = tab("와이정", "1정", "1일 1회");
  b.renal = applied("reduce", "egfr", 40);
  // This note wins over the "reduce" result set just above: the line must be tagged as the usual
  // dose, not as adjusted for eGFR 40.
  b.renalUnapplied = "신기능에 따라 조정 — 허가 원문 확인";
  b.intl = "AAP";
  RxLine alt = tab("제트시럽", "5 mL", "1일 2회");
  alt.intl = "WHO";
  alt.then = "3일째부터 1일 3회";
  // The three stops differ in what follows 신기능: a range when there is one, 투석 for dialysis, and
  // otherwise nothing. The patient's own value (20 or 5) is not printed.
  RxRenalStop band{"이부프로펜", applied("avoid", "egfr", 20)};
  band.renal.text = "중증 신장애 금기";
  band.renal.range = "eGFR <30";
  RxRenalStop dial{"메트포르민", applied("avoid", "egfr", 5)};
  dial.renal.text = "금기";
  dial.renal.dialysis = true;
  RxRenalStop bare{"엑스", applied("avoid", "egfr", 5)};
  bare.renal.text = "금기";
  // The flag at the end of each alternative picks its lead: false gives 대신, a replacement, and
  // true gives 추가, an addition.
  RxResult r = finish("세트", "70세 · eGFR 20", {a, b}, {{"통증", alt, false}, {"구토 시", tab("구토약", "4 mg", "1회"), true}}, {},
                      "+", {band, dial, bare});
  EXPECT_EQ(r.copyText,
            "[세트] 70세 · eGFR 20\n"
            "1) 성인: 엑스정 2캡슐 PO 1일 3회 [신기능 반영 CrCl 25]\n"
            "   이후: 2일째 1일 2회\n"
            "2) 와이정 1정 PO 1일 1회 [통상 용량 — 신기능 미반영] [국내 허가 외 · AAP]\n"
            "대신 (통증): 제트시럽 5 mL PO 1일 2회 [국내 허가 외 · WHO]\n"
            "   이후: 3일째부터 1일 3회\n"
            "추가 (구토 시): 구토약 4 mg PO 1회\n"
            "✕ 이부프로펜: 중증 신장애 금기 (신기능 eGFR <30 · 허가)\n"
            "✕ 메트포르민: 금기 (신기능 투석 · 허가)\n"
            "✕ 엑스: 금기 (신기능 · 허가)");
  EXPECT_EQ(altLead(r.alternatives[0]), "대신");
  EXPECT_EQ(altLead(r.alternatives[1]), "추가");
}

TEST(RxTexts, LeftOutNamesAreToldApartByTheFirstDistinctTags) {
  // Tags are compared position by position and the first one that differs is added to the name.
  // Both 안구건조 entries share position one, so position two tells them apart; 제트 already differs at
  // position one. The two 와이 have equal tags and stay bare although their reasons differ.
  std::vector<RxOmitted> om = {
      {"사이클로스포린 점안액", "1세 미만", {"안구건조", "중등도"}},
      {"사이클로스포린 점안액", "2세 미만", {"안구건조", "중증"}},
      {"사이클로스포린 점안액", "1세 미만", {"안구건조", "중등도"}},  // the same name and reason: dropped
      {"엑스", "체중 입력 필요", {"a", "b"}},
      {"와이", "금기", {"같음", nullopt}},
      {"와이", "다름", {"같음", nullopt}},
      {"제트", "이유", {"첫째", "가"}},
      {"제트", "다른 이유", {"둘째", "가"}},
  };
  RxResult r = finish("세트", "", {}, {}, om);
  std::vector<string> names;
  for (const auto& o : r.omitted) names.push_back(o.name);
  EXPECT_EQ(names, (std::vector<string>{"사이클로스포린 점안액 — 중등도", "사이클로스포린 점안액 — 중증", "엑스", "와이", "와이",
                                        "제트 — 첫째", "제트 — 둘째"}));
  EXPECT_EQ(r.copyText, "[세트] ");  // never copied
}

TEST(RxTexts, AmountPieces) {
  // The comma between the two amounts splits them, but one inside parentheses does not, as the
  // single-piece case below shows.
  auto p = amountPieces("처음 2정 (500 mg), 이후 1정 (250 mg)");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].lead, "처음");
  EXPECT_EQ(p[0].big, "2정");
  EXPECT_EQ(p[0].small, "500 mg");
  EXPECT_EQ(p[1].lead, "이후");
  EXPECT_EQ(p[1].big, "1정");
  auto one = amountPieces("1정 (50 mg, 1회 최대 100 mg)");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].lead, nullopt);
  EXPECT_EQ(one[0].big, "1정");
  EXPECT_EQ(one[0].small, "50 mg, 1회 최대 100 mg");
  EXPECT_EQ(amountPieces("7.5 mL")[0].small, nullopt);
  EXPECT_EQ(amountPieces("1정 (트리메토프림 (TMP) 160 mg)")[0].small, nullopt);  // nested: stays big
}

TEST(RxTexts, RenalTag) {
  EXPECT_EQ(renalTag(applied("reduce", "crcl", 25)), "신기능 반영 CrCl 25");
  RenalResult sub = applied("interval", "egfr", 40);
  sub.substituted = true;
  EXPECT_EQ(renalTag(sub), "신기능 반영 eGFR 40 (대신 판단)");
  RenalResult dial = applied("caution", "crcl", 5);
  dial.dialysis = true;
  // Dialysis takes the place of the measured value: CrCl 5 is set, yet only 투석 is printed.
  EXPECT_EQ(renalTag(dial), "신기능 주의 투석");
  RenalResult none = applied("caution", "crcl", 5);
  none.value.reset();
  EXPECT_EQ(renalTag(none), "신기능 주의");
  EXPECT_EQ(renalTag(applied("no_data", "crcl", 5)), "신기능 자료 없음");
  EXPECT_EQ(renalTag(applied("usual", "crcl", 80)), "");
  RenalResult need = applied("reduce", "crcl", 25);
  // A result still waiting for an input gives no tag, even though it applies and carries a value.
  need.need = "성별 필요";
  EXPECT_EQ(renalTag(need), "");
  RenalResult off = applied("reduce", "crcl", 25);
  off.applies = false;
  EXPECT_EQ(renalTag(off), "");
}
