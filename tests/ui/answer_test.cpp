// The answer block: the amount split into its big number and small unit (or one sentence), the
// block's lines and buttons, the weight question and the calculation steps.
#include "ui/answer.h"

#include <gtest/gtest.h>

namespace tivra::ui {
namespace {

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST(SplitAmount, NumberLargeRestSmallOrOneSentence) {
  struct Case {
    const char* amount;
    bool sentence;
    const char* big;
    const char* unit;
  };
  const Case cases[] = {
      {"7.5 mL", false, "7.5", "mL"},
      {"½정", false, "½", "정"},
      {"1½정", false, "1½", "정"},           // a glyph joined to its number is never a small ½
      {"1 ½정", false, "1½", "정"},          // a number, a space and a glyph
      {"½~1정", false, "½~1", "정"},
      {"0.5~1 mg", false, "0.5~1", "mg"},
      {"0.5 ~ 1 mg", false, "0.5~1", "mg"},  // spaces go from the number
      {"2–3정", false, "2–3", "정"},
      {"1-2 g", false, "1-2", "g"},
      {"1,000 mg", false, "1,000", "mg"},
      {"12", false, "12", ""},               // a bare number has no unit
      {"100/50/20 mL/kg/일", false, "100/50/20", "mL/kg/일"},  // a series of numbers is one big number
      {"5 mg/kg", false, "5", "mg/kg"},      // a unit's own "/" stays in the unit
      {"1/2정", false, "1/2", "정"},
      {"3~ 정", false, "3", "~ 정"},          // a dash without a second number stays in the rest
      {"처음 2정, 이후 1정", true, "", ""},    // not beginning with a number
      // The rest is at most 18 characters; one more makes the whole amount a sentence.
      {"1 가나다라마바사아자차카타파하가나다라", false, "1", "가나다라마바사아자차카타파하가나다라"},
      {"1 가나다라마바사아자차카타파하가나다라마", true, "", ""},
  };
  for (const Case& c : cases) {
    AmountSplit s = splitAmount(c.amount);
    EXPECT_EQ(s.sentence, c.sentence) << c.amount;
    if (c.sentence) {
      EXPECT_EQ(s.text, c.amount);
    } else {
      EXPECT_EQ(s.big, c.big) << c.amount;
      EXPECT_EQ(s.unit, c.unit) << c.amount;
    }
  }
}

TEST(AnswerBlock, DrawsTheLinesInOrderWithTheCopyButtons) {
  Answer a;
  a.amount = "7.5 mL";
  a.name = "<b>타이레놀시럽</b>";
  a.tag = "소아 <해열>";
  a.how = "1일 3회";
  a.sub = "4세 · 16 kg";
  a.warn = "수유 — 허가: 주의";
  a.note = "나이로 추정한 체중 — 실측을 넣으세요";
  a.top = "<div class=\"ans-top\">신기능</div>";
  a.emrKey = "drug:acetaminophen";
  a.more = true;
  std::string h = ansHtml(a, "<div class=\"gray-line\" data-gray=\"unit\">단위 확인: mL?</div>", false);
  EXPECT_EQ(h.rfind("<section class=\"ans\" aria-label=\"답\"><div class=\"gray-line\"", 0), 0u);
  EXPECT_TRUE(has(h, "<b class=\"ans-num rx-amt\">7.5</b> <small class=\"u\">mL</small>"));
  EXPECT_TRUE(has(h, "<span class=\"ans-tag\">소아 &lt;해열&gt;</span>"));
  EXPECT_TRUE(has(h, "<div class=\"ans-warn\">● 수유 — 허가: 주의</div>"));
  EXPECT_TRUE(has(h, "<div class=\"ans-note\">▲ 나이로 추정한 체중 — 실측을 넣으세요</div>"));
  EXPECT_LT(h.find("ans-top"), h.find("ans-name"));
  EXPECT_LT(h.find("ans-name"), h.find("ans-dose"));
  EXPECT_LT(h.find("ans-dose"), h.find("ans-how"));
  EXPECT_TRUE(has(h, "class=\"ans-copy\" data-copy-rx=\"\" title=\"처방 문구 복사 (성분 · 함량 · 근거 포함) — Enter 복사 · Ctrl+Enter 복사 후 비우기\">복사</button>"));
  EXPECT_TRUE(has(h, "class=\"ans-emr\" data-copy-emr=\"drug:acetaminophen\" title=\"EMR 입력 형식 — 약마다 한 줄 (제품 1회량 1일 N회 N일분)\">EMR 처방명</button>"));
  EXPECT_TRUE(has(h, "class=\"ans-more\" data-more-tools=\"\" title=\"일수 · 보호자 안내 · 공유 · 링크\" aria-label=\"더 보기\" aria-expanded=\"false\""));
  EXPECT_TRUE(has(ansHtml(a, "", true), "class=\"ans-more on\" data-more-tools=\"\"") );
  EXPECT_TRUE(has(ansHtml(a, "", true), "aria-expanded=\"true\""));

  a.amount = "처음 2정, 이후 1정 — 증상이 계속되면";
  a.noCopy = true;
  a.warn = a.note = "";
  h = ansHtml(a, "", false);
  EXPECT_TRUE(has(h, "<div class=\"ans-dose long\">처음 2정, 이후 1정 — 증상이 계속되면</div>"));
  EXPECT_FALSE(has(h, "ans-btns"));
  EXPECT_FALSE(has(h, "ans-warn"));
  EXPECT_FALSE(has(h, "ans-note"));
}

TEST(AnswerBlock, MessageWeightQuestionAndSteps) {
  EXPECT_EQ(ansMsg("stop", "<b>x</b>"), "<section class=\"ans ans-msg stop\"><b>x</b></section>");
  std::string chips = askWeightHtml("체중을 알려 주세요", false);
  for (const char* kg : {"data-weight=\"10\">10 kg", "data-weight=\"20\">20 kg", "data-weight=\"30\">30 kg"})
    EXPECT_TRUE(has(chips, kg)) << kg;
  EXPECT_TRUE(has(chips, "data-ask-weight=\"\">직접</button>"));
  std::string box = askWeightHtml("체중을 알려 주세요", true);
  EXPECT_TRUE(has(box, "step=\"0.1\" min=\"0\" inputmode=\"decimal\" data-weight-input=\"\" placeholder=\"체중\" aria-label=\"체중 kg\"> kg"));
  EXPECT_FALSE(has(box, "data-ask-weight"));

  EXPECT_EQ(stepsHtml({}), "");
  EXPECT_EQ(stepsHtml({CalcStep{"체중", "", {16, 16}, "kg", "input"}}), "");
  std::string s = stepsHtml({CalcStep{"체중 (나이로 추정)", "", {16, 16}, "kg", "input"},
                             CalcStep{"× 25~50 mg/kg/일", "", {400, 800}, "mg/일", "mul"},
                             CalcStep{"1회 최대", "", {500, 500}, "mg", "cap"}});
  EXPECT_TRUE(has(s, "<dl class=\"calc-steps\" aria-label=\"계산 과정\">"));
  EXPECT_TRUE(has(s, "<div class=\"warn-t\"><dt>체중 (나이로 추정)</dt><dd>16 kg</dd></div>"));
  EXPECT_TRUE(has(s, "<div><dt>× 25~50 mg/kg/일</dt><dd>400~800 mg/일</dd></div>"));
  EXPECT_TRUE(has(s, "<div class=\"step-cap\"><dt>1회 최대</dt><dd>500 mg</dd></div>"));
}

}  // namespace
}  // namespace tivra::ui
