// The AI dialog's fragments: question-like queries, Enter and Esc, card answers with quote cards and
// their sources, free answers, the band, the entry row, the info and model lines and the dialog's foot.
#include <gtest/gtest.h>

#include "ui/aichat/answer.h"
#include "ui/aichat/band.h"
#include "ui/aichat/chat.h"
#include "ui/aichat/question.h"

using namespace tivra::ui::aichat;

namespace {
size_t count(const std::string& h, const std::string& what) {
  size_t n = 0;
  for (size_t at = h.find(what); at != std::string::npos; at = h.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(AiQuestionLike, EndingsWordsAndLength) {
  struct Case {
    const char* text;
    bool question;
  } cases[] = {
      {"아목시실린 몇 mg", true},            // 몇 and a unit at the end
      {"타이레놀", false},                    // a lone drug name
      {"타이레놀 시럽", false},               // two words, no question word or ending
      {"열이 나요?", true},                   // question mark
      {"해열제 몇", true},
      {"케타민 용량 어떻게", true},
      {"이부프로펜이랑 같이 먹여요", true},   // ending 요
      {"이부프로펜 아세트아미노펜 같이", true},  // ten or more, a space, 같이
      {"이부프로펜아세트아미노펜같이", false},   // no white space
      {"아세트아미노펜 교대 투여", false},    // no question word, ends in 여
      {"요", false},                          // shorter than 2
      {"  왜  ", false},                      // one character once trimmed
      {"되나", true},
      {"소아 세프트리악손 최대 용량은 얼마", true},
  };
  for (const Case& c : cases) EXPECT_EQ(isQuestionLike(c.text), c.question) << c.text;
}

TEST(AiKeys, EnterAndEsc) {
  EXPECT_EQ(chatEnterAction({false, false, true, false}), "none");   // composing Hangul: only the syllable is committed
  EXPECT_EQ(chatEnterAction({true, true, true, false}), "none");
  EXPECT_EQ(chatEnterAction({false, true, false, true}), "send");    // Ctrl or Cmd sends even on a touch screen
  EXPECT_EQ(chatEnterAction({true, false, false, false}), "newline");
  EXPECT_EQ(chatEnterAction({false, false, false, true}), "newline");
  EXPECT_EQ(chatEnterAction({false, false, false, false}), "send");
  EXPECT_EQ(chatEscAction(true, "질문"), "blur");
  EXPECT_EQ(chatEscAction(true, "  "), "close");
  EXPECT_EQ(chatEscAction(false, "질문"), "close");
}

TEST(AiAnswer, NoEvidenceSentence) {
  EXPECT_TRUE(isNoEvidence("티브라에 근거 없음"));
  EXPECT_TRUE(isNoEvidence("  티브라에근거  없음 — 카드를 보세요"));
  EXPECT_FALSE(isNoEvidence("근거: 티브라에 근거 없음"));
}

TEST(AiAnswer, TagsWithoutQuotesVanishAndQuotedTagsBecomeCards) {
  Quotes quotes{{"3", "처방: 아목시실린 90 mg/kg/일 분2"}};
  QuoteLines lines{{3, {"card:7", "처방: 아목시실린 90 mg/kg/일 분2", "중이염", {}}}};
  std::string h = answerBlocksHtml("고용량입니다 [L3] 그리고 기간은 [L9] 10일입니다.", quotes, lines, {"아목시실린"});
  EXPECT_EQ(count(h, "class=\"q-card\""), 1u);
  EXPECT_EQ(h.find("[L"), std::string::npos);
  EXPECT_NE(h.find("<p class=\"ai-p\">고용량입니다</p>"), std::string::npos) << h;
  EXPECT_NE(h.find("<p class=\"ai-p\">그리고 기간은  10일입니다.</p>"), std::string::npos) << h;
  EXPECT_NE(h.find("data-ai-line=\"3\""), std::string::npos);
  // Tag-like marks with spaces or ranges are removed from paragraphs; separators at the edges go.
  std::string odd = answerBlocksHtml("— [ L 4-5 ] 요약입니다 ·", {}, {}, {});
  EXPECT_EQ(odd, "<p class=\"ai-p\">요약입니다</p>");
  EXPECT_EQ(answerBlocksHtml("[L2] ·, ", {}, {}, {}), "");
}

TEST(AiAnswer, QuoteCardMarksFieldDrugAndDose) {
  QuoteLine line{"drug:amox", "", "아목시실린", {"S4", "S9"}};
  std::string text = "처방: 아목시실린 시럽 15 mg/kg 8시간마다 (최대 500 mg) [S12] (AAP)";
  std::string h = quoteCardHtml(2, text, &line, {"아목시", "아목시실린"});
  EXPECT_NE(h.find("<span class=\"q-h\">처방 · 아목시실린</span>"), std::string::npos) << h;
  EXPECT_NE(h.find("<b class=\"q-drug\">아목시실린</b>"), std::string::npos) << h;
  EXPECT_NE(h.find("<span class=\"q-dose\"><b>15</b> <small>mg/kg</small></span>"), std::string::npos) << h;
  EXPECT_EQ(count(h, "q-dose"), 1u);  // the first dose only
  EXPECT_EQ(h.find("S12"), std::string::npos);
  EXPECT_EQ(h.find("AAP"), std::string::npos);
  EXPECT_NE(h.find("(최대 500 mg)"), std::string::npos);
  // The sources line: the written id and the source name, not the line's own.
  EXPECT_EQ(quoteSources(text, &line, {"S4"}), (std::vector<std::string>{"S12", "AAP"}));
  EXPECT_EQ(quoteSources("경고: 간독성", &line, {"S9", "S1", "S4"}), (std::vector<std::string>{"S9", "S4"}));
  std::string src = answerSourcesHtml("[L2] 입니다", {{"2", text}}, {{2, line}}, {});
  EXPECT_NE(src.find("<summary>근거 · 출처 2</summary>"), std::string::npos) << src;
  EXPECT_EQ(answerSourcesHtml("[L5]", {{"2", text}}, {}, {}), "");
  // A concentration is no dose; a range is one.
  EXPECT_EQ(quoteCardHtml(1, "농도 1 mg/mL 제제", nullptr, {}).find("q-dose"), std::string::npos);
  EXPECT_NE(quoteCardHtml(1, "0.1~0.2 mg/kg 정주", nullptr, {}).find("<b>0.1~0.2</b> <small>mg/kg</small>"), std::string::npos);
  // Escaped text: markup in a quote stays text.
  EXPECT_NE(quoteCardHtml(1, "<b>x</b> 5 mL", nullptr, {}).find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
}

TEST(AiAnswer, FreeAnswerLosesMarksAndKeepsParagraphs) {
  std::string a = "## 요약\r\n\r\n**열**은 __보통__ 사흘 안에\r\n내립니다.\n\n\n\n끝";
  EXPECT_EQ(plainAnswer(a), "요약\n\n열은 보통 사흘 안에\n내립니다.\n\n끝");
  EXPECT_EQ(freeAnswerHtml(a), "<p class=\"ai-p\">요약</p><p class=\"ai-p\">열은 보통 사흘 안에<br>내립니다.</p><p class=\"ai-p\">끝</p>");
  EXPECT_EQ(plainAnswer("a ** b\n** c"), "a ** b\n** c");  // bold marks only within one line
}

TEST(AiBand, CountOnlyWhenKnown) {
  std::string h = aiBandHtml(7, 5);
  EXPECT_NE(h.find("오늘 5/5"), std::string::npos) << h;
  EXPECT_NE(h.find("data-ai-open"), std::string::npos);
  EXPECT_NE(aiBandHtml(2, 0).find("오늘 2/5"), std::string::npos);
  EXPECT_NE(aiBandHtml(1, 3).find("오늘 1/3"), std::string::npos);
  EXPECT_NE(aiBandHtml(9, 40).find("오늘 5/5"), std::string::npos);  // a limit above the allowance reads as 5
  EXPECT_EQ(aiBandHtml(std::nullopt, 5).find("오늘"), std::string::npos);
  std::string e = aiEntryHtml("  아목시 몇 mg <b> ", true);
  EXPECT_NE(e.find("class=\"nav-item ai-entry sel\""), std::string::npos);
  EXPECT_NE(e.find("Claude에게 질문: “아목시 몇 mg &lt;b&gt;”"), std::string::npos) << e;
}

TEST(AiDialog, InfoModelLineAndFoot) {
  std::vector<ChatTurn> none;
  ChatView v;
  v.turns = &none;
  v.gate = "login";
  v.tab = "card";
  v.cardOk = true;
  EXPECT_EQ(aiModelLine(v), "그날 첫 질문은 Claude Fable 5.2 (월 예산 안에서) · 2~5번째는 Claude Sonnet 5.5");
  std::string h = chatHtml(v);
  EXPECT_NE(h.find("data-ai-signup"), std::string::npos);
  EXPECT_EQ(h.find("data-ai-in"), std::string::npos);
  EXPECT_NE(h.find("← 카드로"), std::string::npos);
  v.gate = "ok";
  v.remaining = 7;
  v.limit = 5;
  v.first = "main";
  v.tab = "free";
  EXPECT_EQ(aiModelLine(v), "오늘 첫 질문은 Claude Fable 5.2 · 2~5번째는 Claude Haiku 5.5");
  std::string info = aiInfoHtml(v);
  EXPECT_NE(info.find("오늘 5/5"), std::string::npos) << info;
  h = chatHtml(v);
  EXPECT_NE(h.find("<textarea rows=\"1\" id=\"aic-in-free\""), std::string::npos) << h;
  EXPECT_NE(h.find("0/2000"), std::string::npos);
  v.remaining = 0;
  v.deviceOut = true;
  EXPECT_EQ(aiModelLine(v), "");
  EXPECT_NE(aiInfoHtml(v).find("이 기기에서 오늘 쓸 질문을 다 썼어요"), std::string::npos);
  InputState s = chatInputState(v);
  EXPECT_TRUE(s.disabled);
  EXPECT_EQ(s.placeholder, "이 기기에서 오늘 다 썼어요");
  v.gate = "banned";
  EXPECT_EQ(aiModelLine(v), "");
  h = chatHtml(v);
  EXPECT_EQ(h.find("ai-empty"), std::string::npos);
  EXPECT_EQ(h.find("data-ai-in"), std::string::npos);
  // Without a card the card tab is absent and the list is marked one.
  v.gate = "ok";
  v.cardOk = false;
  v.tab = "card";
  h = chatHtml(v);
  EXPECT_EQ(h.find("data-ai-tab=\"card\""), std::string::npos);
  EXPECT_NE(h.find("aic-tabs one"), std::string::npos);
}
