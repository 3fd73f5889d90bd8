// The prescription answer from a builder result: which line is the big number, the name, how, basis,
// tag and warning lines, the messages that replace the answer, the omitted section, the condition
// warning (a missing data file never reads as a safety finding) and the drug screen's copy text.
#include "app/rx_answer.h"

#include <gtest/gtest.h>

#include "app/drug_screen.h"
#include "screen_fixture.h"

namespace tivra::testing {
namespace {

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

// Leaves first, mg, context, days, intl and the renal fields unset, so a test sets just the part
// it checks. Route and givenRoute both say PO, and the basis "label" adds no tag of its own.
RxLine line(const std::string& amount, const std::string& freq) {
  RxLine l;
  l.drugId = "naproxen";
  l.drug = "나프록센";
  l.product = "낙센정 250mg";
  l.strength = "250 mg";
  l.route = "PO";
  l.givenRoute = "PO";
  l.amount = amount;
  l.freq = freq;
  l.basis = "label";
  return l;
}

// The copy text is built from r.patient because the parameter has been moved from by then. The
// default "70 kg" returns in the expected sub lines and in the kidney message.
RxResult result(std::vector<RxLine> lines, std::string patient = "70 kg") {
  RxResult r;
  r.patient = std::move(patient);
  r.lines = std::move(lines);
  r.copyText = "[나프록센] " + r.patient;
  return r;
}

// The third member stays empty; the tests tell omissions apart by name and reason.
RxOmitted om(const char* name, const char* reason) { return RxOmitted{name, reason, {}}; }

TEST(RxAnswer, FirstLineIsTheAnswerWithItsPieces) {
  ScreenFixture f;
  RxLine l = line("처음 2정, 이후 1정", "6~8시간 간격 식후 필요시");
  // The first dose takes the large number, so the full text "처음 2정, 이후 1정" moves to the how line,
  // and its "500 mg" becomes "첫 회 500 mg" in the sub line.
  l.first = RxFirst{"2정", std::string("500 mg")};
  l.mg = "250 mg";
  l.context = "성인 진통";
  l.days = "3일";
  l.steps = {CalcStep{"a", "", {1, 1}, "mg", "input"}, CalcStep{"b", "", {2, 2}, "mg", "mul"}};
  AnswerPieces a = rxAnswer(f.ctx, result({l}, "70세 남성 · 70 kg (나이로 추정)"), "drug", nullptr);
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->amount, "2정");  // the first piece large
  EXPECT_EQ(a.answer->how, "처음 2정, 이후 1정 · 6~8시간 간격 식후 필요시 · 3일");
  // Order of the sub line: patient, first dose, then mg per dose. The patient's "(나이로 추정)" shrinks
  // to "추정" but must stay, since it marks the weight as estimated.
  EXPECT_EQ(a.answer->sub, "70세 남성 · 70 kg 추정 · 첫 회 500 mg · 1회 250 mg");
  EXPECT_EQ(a.answer->name, "<b>낙센정 250mg</b> · 나프록센 250 mg · PO");
  EXPECT_EQ(a.answer->tag, "성인 진통");
  EXPECT_EQ(a.answer->emrKey, "drug:naproxen");
  EXPECT_TRUE(a.answer->more);
  EXPECT_EQ(a.heroSteps.size(), 2u);
  EXPECT_TRUE(a.keepRx);
  // The markup splits the amount into number and unit, "2" and "정", while answer->amount keeps
  // them together.
  EXPECT_TRUE(has(a.top, "<b class=\"ans-num rx-amt\">2</b> <small class=\"u\">정</small>"));
  EXPECT_EQ(a.message, "");
}

TEST(RxAnswer, AnAmountPerDoseShowsTheAmountLarge) {
  ScreenFixture f;
  // "1회 2포 (6 g)" is taken apart: the leading "1회" goes, "2포" becomes the amount, and the
  // bracketed "6 g" follows the patient in the sub line.
  AnswerPieces a = rxAnswer(f.ctx, result({line("1회 2포 (6 g)", "1일 3회")}), "drug", nullptr);
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->amount, "2포");
  EXPECT_EQ(a.answer->sub, "70 kg · 6 g");
}

// The tag takes the first of these that is there: the context, the foreign source as "국내 허가 외 ·
// AAP", or "지침" for a guideline basis. A label basis gives none. When the context takes the tag,
// the source moves to the sub line, as in the last row. A patient text of age alone ("5세") leaves
// the sub line empty here, whereas "16 kg" is shown.
TEST(RxAnswer, NameSubAndTagRules) {
  ScreenFixture f;
  struct Case {
    std::string product;
    std::optional<std::string> strength, intl, context;
    std::string basis, patient, route;
    std::string name, tag, sub;
  };
  const Case cases[] = {
      // Without a strength the drug's name follows only when the product does not already say it.
      {"나프록센정", std::nullopt, std::nullopt, std::nullopt, "label", "5세", "PO", "<b>나프록센정</b> · PO", "", ""},
      {"낙센정", std::nullopt, std::nullopt, std::nullopt, "guideline", "5세", "", "<b>낙센정</b> · 나프록센", "지침", ""},
      {"낙센정", std::nullopt, std::string("AAP"), std::nullopt, "guideline", "16 kg", "PO", "<b>낙센정</b> · 나프록센 · PO",
       "국내 허가 외 · AAP", "16 kg"},
      {"낙센정", std::nullopt, std::string("AAP"), std::string("중이염"), "guideline", "16 kg", "PO",
       "<b>낙센정</b> · 나프록센 · PO", "중이염", "16 kg · 국내 허가 외 · AAP"},
  };
  for (const Case& c : cases) {
    RxLine l = line("1정", "1일 2회");
    l.product = c.product;
    l.strength = c.strength;
    l.intl = c.intl;
    l.context = c.context;
    l.basis = c.basis;
    // Both route fields get the same value, so the expected name does not depend on which of them
    // is read; an empty route leaves no trailing separator.
    l.givenRoute = c.route;
    l.route = c.route;
    AnswerPieces a = rxAnswer(f.ctx, result({l}, c.patient), "set", nullptr);
    ASSERT_TRUE(a.answer) << c.product;
    EXPECT_EQ(a.answer->name, c.name) << c.product;
    EXPECT_EQ(a.answer->tag, c.tag) << c.product;
    EXPECT_EQ(a.answer->sub, c.sub) << c.product;
    // The kind passed here is "set"; the same drug under "drug" has the key "drug:naproxen" in the
    // first test.
    EXPECT_EQ(a.answer->emrKey, "");  // the chart key only on drug screens
  }
}

// Every result here has no lines, so a message stands where the answer would. The class and words
// follow from what the result holds instead: missing input, a stop, omissions or kidney stops.
TEST(RxAnswer, MessagesReplaceTheAnswer) {
  ScreenFixture f;
  // Eight months, 8 kg: the infant case needs an age below 12 months to be offered acetaminophen.
  f.patient(8, 8);
  struct Case {
    std::string name;
    RxResult r;
    std::string kind;
    std::string cls;
    std::vector<std::string> parts;
    bool asksWeight;
  };
  RxResult weight = result({});
  weight.missing = std::vector<std::string>{"체중"};
  RxResult age = result({});
  age.missing = std::vector<std::string>{"나이"};
  RxResult noList = result({});
  noList.needInput = "나이(예: 5세)나 체중(예: 18kg)을 넣으면 한 줄 처방이 나옵니다";
  RxResult stop = result({});
  stop.stop = "이 세트는 12세 미만용입니다";
  stop.stopLink = "c_anaphylaxis";
  RxResult contra = result({});
  // One omission is for age, two are contraindications. The contraindication decides the class and
  // is the reason shown.
  contra.omitted = {om("이부프로펜", "금기 — 위장관 출혈"), om("나프록센", "금기 — 위장관 출혈"), om("세티리진", "2세 미만")};
  RxResult infant = result({});
  infant.copyText = "[이부프로펜] 8개월 · 8 kg";
  infant.omitted = {om("소아 해열·진통", "1세 미만")};
  // The same result as the infant's, run with kind "set": the sentence then speaks of the set's
  // drugs instead of the drug's regimens.
  RxResult setAge = infant;
  RxResult mixed = result({});
  // Two different reasons: neither explains the whole, so a general sentence comes first and both
  // reasons follow, joined by " · ". A reason that mentions weight does not by itself set
  // asksWeight.
  mixed.omitted = {om("a", "1세 미만"), om("b", "체중 입력 필요")};
  const Case cases[] = {
      {"weight", weight, "drug", "empty", {"data-gray=\"need\">필수 칸: 체중</div>"}, true},
      {"age", age, "drug", "empty", {"필수 칸: 나이"}, false},
      {"no list", noList, "drug", "empty", {"나이(예: 5세)나 체중(예: 18kg)을 넣으면"}, true},
      {"stop", stop, "set", "stop", {"<b class=\"danger\">이 세트는 12세 미만용입니다</b>", "data-open=\"card:c_anaphylaxis\"", "아나필락시스 열기"}, false},
      {"contra", contra, "drug", "contra", {"<b class=\"danger\">금기 — 위장관 출혈</b>"}, false},
      {"infant", infant, "drug", "empty", {"이 나이에 쓰는 용법이 없습니다 — 1세 미만", "data-open=\"drug:acetaminophen\">대안: 아세트아미노펜 →"}, false},
      {"set age", setAge, "set", "empty", {"이 나이에 쓰는 약이 세트에 없습니다 — 1세 미만"}, false},
      {"mixed", mixed, "drug", "empty", {"이 환자에게 계산되는 약이 없습니다 — 1세 미만 · 체중 입력 필요"}, false},
  };
  for (const Case& c : cases) {
    AnswerPieces a = rxAnswer(f.ctx, c.r, c.kind, nullptr);
    EXPECT_FALSE(a.answer) << c.name;
    EXPECT_TRUE(has(a.top, "<section class=\"ans ans-msg " + c.cls + "\">")) << c.name << a.top;
    for (const std::string& p : c.parts) EXPECT_TRUE(has(a.top, p)) << c.name << ": " << p << "\n" << a.top;
    EXPECT_EQ(a.asksWeight, c.asksWeight) << c.name;
    // The flag and the visible question must agree in both directions: the text appears exactly in
    // the cases that set asksWeight.
    EXPECT_EQ(has(a.top, "체중을 알려 주세요"), c.asksWeight) << c.name;
    EXPECT_FALSE(a.keepRx) << c.name;
    EXPECT_FALSE(a.message.empty()) << c.name;
  }
  // A red weight asks to check the weight instead of listing it.
  f.ctx.weightRed = true;
  // The red flag stays set on this context for the checks below, which is harmless as none of
  // their results has a missing weight.
  EXPECT_TRUE(has(rxAnswer(f.ctx, weight, "drug", nullptr).top, "data-gray=\"need\">체중 확인</div>"));
  // The acetaminophen way out only below 12 months and only when acetaminophen is not in the text.
  f.patient(12, 10);
  // Twelve months is the first age without the offer; the same result at 8 months had it in the
  // loop above.
  EXPECT_FALSE(has(rxAnswer(f.ctx, infant, "drug", nullptr).top, "대안: 아세트아미노펜"));
  // An adult on a drug whose regimens are all a child's.
  f.patient(480, 70);
  RxResult adult = result({});
  adult.omitted = {om("소아 감염", "소아 용법 — 대상 연령 아님"), om("소아 중이염", "소아 용법 — 대상 연령 아님")};
  std::string top = rxAnswer(f.ctx, adult, "drug", nullptr).top;
  // The closing section tag belongs to the expected text, so nothing may follow the sentence,
  // neither the omission reasons nor an alternative.
  EXPECT_TRUE(has(top, "성인 용법이 아직 정리되지 않았습니다 — 아래 응급 카드 · 허가 원문을 보세요 (소아 용법만 있음)</section>")) << top;
  // Kidney stops only: the stopped drugs with a copy button; the result stays the copied one.
  RxResult kidney = result({});
  RxRenalStop s;
  s.name = "메트포르민";
  s.renal.action = "avoid";
  s.renal.text = "투여하지 않는다";
  s.renal.range = "eGFR <30";
  kidney.renalStops = {s};
  AnswerPieces k = rxAnswer(f.ctx, kidney, "drug", nullptr);
  EXPECT_TRUE(has(k.top, "<section class=\"ans ans-msg renal\">70 kg<ul class=\"rx-renal\"><li>✕ <b>메트포르민</b>"));
  EXPECT_TRUE(has(k.top, "data-copy-rx"));
  // There is still no line to prescribe, but keepRx is true, unlike in the message cases above,
  // because the stop list itself is something to copy.
  EXPECT_TRUE(k.keepRx);
}

// Groups come in the order their reason first appears: a and c share one paragraph although b
// stands between them. The count is of drugs, 3, not of the 2 groups.
TEST(RxAnswer, OmittedSectionGroupsByReason) {
  ScreenFixture f;
  RxResult r = result({line("1정", "1일 2회")});
  r.omitted = {om("a", "1세 미만"), om("b", "금기 — 천식"), om("c", "1세 미만")};
  AnswerPieces a = rxAnswer(f.ctx, r, "drug", nullptr);
  ASSERT_TRUE(a.omSec);
  EXPECT_EQ(a.omSec->id, "om");
  EXPECT_EQ(a.omSec->n, 3u);
  // With two reasons there is no single status to show; with one reason, further down, that reason
  // is the status.
  EXPECT_EQ(a.omSec->status, "");
  EXPECT_TRUE(a.omSec->danger);
  EXPECT_EQ(a.omSec->body, "<p><b>1세 미만</b> a · c</p><p><b class=\"danger\">금기 — 천식</b> b</p>");
  r.omitted = {om("a", "1세 미만")};
  EXPECT_EQ(rxAnswer(f.ctx, r, "drug", nullptr).omSec->status, "1세 미만");
  r.omitted.clear();
  EXPECT_FALSE(rxAnswer(f.ctx, r, "drug", nullptr).omSec);
}

// One context and one line are changed step by step, so each check depends on the resets before
// it. Moving a step can leave an earlier condition in force and change the text.
TEST(RxAnswer, ConditionWarningSaysWhenDataIsMissing) {
  ScreenFixture f;
  RxLine l = line("1정", "1일 2회");
  f.ctx.pregnant = true;
  f.ctx.gestWeeks = 20;
  // Neither file: nothing is said to be safe.
  EXPECT_EQ(condWarn(f.ctx, l), "임신 20주 — DUR 자료 없음 · 아래 &#39;임신 · 수유&#39;");
  // The context reads its seams from the fixture, so a function replaced here counts from the next
  // call. The fact says data is there and the drug is not tagged, which differs from having no
  // data.
  f.seams.safety.pregnancy = [](const Drug&) { return PregFact{true, false, {}}; };
  f.ctx.gestWeeks.reset();
  EXPECT_EQ(condWarn(f.ctx, l), "임신 — 식약처 DUR 임부금기 성분 아님 · 아래 &#39;임신 · 수유&#39;");
  // Just the first text is shown, with its angle brackets escaped, as it comes from data and lands
  // in HTML; "둘째" is left out.
  f.seams.safety.pregnancy = [](const Drug&) { return PregFact{true, true, {"태아 <위험>", "둘째"}}; };
  EXPECT_EQ(condWarn(f.ctx, l), "<b class=\"danger\">임부금기 (식약처 DUR)</b> — 태아 &lt;위험&gt;");
  f.ctx.pregnant = false;
  f.ctx.lactating = true;
  EXPECT_EQ(condWarn(f.ctx, l), "수유 — 수유 자료 없음 · 아래 &#39;임신 · 수유&#39;");
  // Level "none" with data means the licence was looked at and says nothing on lactation. That
  // must read differently from the missing data in the check before.
  f.seams.safety.lactation = [](const Drug&) { return LactFact{true, "none", {}, ""}; };
  EXPECT_EQ(condWarn(f.ctx, l), "수유 — 허가사항에 수유 정보 없음 · 아래 &#39;임신 · 수유&#39;");
  f.seams.safety.lactation = [](const Drug&) { return LactFact{true, "contra", {"수유를 중단"}, ""}; };
  EXPECT_EQ(condWarn(f.ctx, l), "<b class=\"danger\">수유 중 금기 (허가 원문)</b>");
  f.ctx.lactating = false;
  // Kidney: the rule's text and band; or, without a rule for the regimen, that none applies.
  RenalResult r;
  // The patient has no eGFR yet, so this warning comes from the line's own renal result: its text,
  // then its range in brackets.
  r.applies = true;
  r.text = "12시간마다";
  r.range = "CrCl 10–30미만";
  l.renal = r;
  EXPECT_EQ(condWarn(f.ctx, l), "12시간마다 (CrCl 10–30미만)");
  l.renalUnapplied = "신기능에 따라 조정";
  EXPECT_EQ(condWarn(f.ctx, l), "");  // the line above the answer already says it
  // Both have to go before the next check: renalUnapplied silences the warning, and a renal result
  // would show its own text instead of the "no rule" sentence.
  l.renal.reset();
  l.renalUnapplied.reset();
  f.ctx.rx.egfr = 40;
  EXPECT_EQ(condWarn(f.ctx, l), "신기능 eGFR 40 — 이 요법에 신기능 규칙 없음 · 아래 &#39;간 · 신기능&#39;");
  f.ctx.rx.egfr.reset();
  // Dialysis alone, with the eGFR cleared, still counts as a kidney condition and is named in
  // place of the number.
  f.ctx.rx.dialysis = true;
  EXPECT_EQ(condWarn(f.ctx, l), "신기능 · 투석 — 이 요법에 신기능 규칙 없음 · 아래 &#39;간 · 신기능&#39;");
}

TEST(DrugCopy, OneIndicationWithItsContinuationAndKidneyStops) {
  RxResult r;
  // The two lines match "1)" and "2)" in the copy text below.
  r.lines.resize(2);
  r.lines[0].context = "소아 감염";
  r.lines[1].context = "중이염";
  r.copyText = "[아목시실린] 4세 · 16 kg\n1) 소아 감염: 시럽 4 mL PO 1일 3회\n   이후: 2 mL\n2) 중이염: 시럽 13.5 mL PO 1일 2회\n"
               "   이후: 5 mL\n대신 (감염): 다른 약\n✕ 다른 약: 투여하지 않는다 (신기능 · 허가)";
  // No indication chosen means the first one. Its number is dropped and its indented continuation
  // kept; the "대신" line and the other indication go, but the ✕ stop stays, since it holds
  // whichever indication is copied.
  EXPECT_EQ(drugCopyText(r, std::nullopt),
            "[아목시실린] 4세 · 16 kg\n소아 감염: 시럽 4 mL PO 1일 3회\n   이후: 2 mL\n✕ 다른 약: 투여하지 않는다 (신기능 · 허가)");
  EXPECT_EQ(drugCopyText(r, std::string("중이염")),
            "[아목시실린] 4세 · 16 kg\n중이염: 시럽 13.5 mL PO 1일 2회\n   이후: 5 mL\n✕ 다른 약: 투여하지 않는다 (신기능 · 허가)");
  // An indication that is not in the result falls back to the first instead of copying nothing.
  EXPECT_EQ(drugCopyText(r, std::string("없는 적응")), drugCopyText(r, std::nullopt));
  EXPECT_EQ(oneIndication(r, std::string("중이염")).lines.front().context, "중이염");
  EXPECT_EQ(oneIndication(r, std::string("중이염")).lines.size(), 1u);
}

}  // namespace
}  // namespace tivra::testing

namespace tivra::testing {
namespace {

TEST(RxAnswer, AChildWithoutALiquidGetsMilligramsNotCapsules) {
  ScreenFixture f;
  f.patient(48, 16);
  // A copy, so that removing products does not change the shared sample data under other tests.
  Drug amox = *findDrug(*sampleData(), "amoxicillin");
  // A product with mg_per_ml is a liquid; without them just forms counted in pieces remain, which
  // this 4-year-old is not to be given as the answer.
  std::erase_if(amox.products, [](const Product& p) { return p.mg_per_ml.has_value(); });
  ScreenOut out = renderDrug(f.ctx, amox);
  ASSERT_TRUE(out.answer);
  // The drug's name stands where a product's would, because no product was fitting to be named.
  EXPECT_EQ(out.answer->name, "<b>아목시실린</b> · PO");
  EXPECT_EQ(out.answer->amount, "250 mg");  // the milligrams of the counted dose (133~267 mg), not "1캡슐"
  EXPECT_EQ(out.answer->note, "물약 제품 없음 — 아래 액상 제품 보기");
  EXPECT_EQ(out.answer->sub, "4세 · 16 kg");  // the milligrams are the answer, not a basis line
}

}  // namespace
}  // namespace tivra::testing
