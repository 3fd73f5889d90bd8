// The policy documents' renderer: escaping, headings, nesting, continuation lines, tables, the draft
// line and the privacy notice's consent summary in front.
#include <gtest/gtest.h>

#include "policy/policy_text.h"
#include "policy/view_policy.h"

using namespace tivra;

TEST(PolicyMarkdown, BlocksNestingAndEscaping) {
  std::string h = policyMarkdownHtml(
      "# 제목\r\n## 절 <b>\n본문 **굵게** [링크](x)\n이어짐   \n\n- 하나\n  - 안쪽\n  이어지는 줄\n - 한 칸\n\n3. 셋\n4. 넷\n\n"
      "| 항목 | 값 |\n|---|:--|\n| a | <i> |\n");
  // Headings come out two levels down, # as h3 and ## as h4, and the carriage return before the
  // newline leaves no trace.
  EXPECT_NE(h.find("<h3>제목</h3><h4>절 &lt;b&gt;</h4>"), std::string::npos) << h;
  EXPECT_NE(h.find("<p>본문 **굵게** [링크](x)<br>이어짐</p>"), std::string::npos) << h;
  // Two spaces of indent open an inner list, while the single space before the last item keeps it
  // in the outer one.
  EXPECT_NE(h.find("<ul><li>하나<ul><li>안쪽<br>이어지는 줄</li></ul></li><li>한 칸</li></ul>"), std::string::npos) << h;
  EXPECT_NE(h.find("<ol start=\"3\"><li>셋</li><li>넷</li></ol>"), std::string::npos) << h;
  EXPECT_NE(h.find("<thead><tr><th>항목</th><th>값</th></tr></thead><tbody><tr><td>a</td><td>&lt;i&gt;</td></tr>"), std::string::npos) << h;
  EXPECT_EQ(h.find("<i>"), std::string::npos);
  // A list that begins at 1 carries no start attribute, unlike the one above that begins at 3.
  EXPECT_EQ(policyMarkdownHtml("1. 하나\n2. 둘"), "<ol><li>하나</li><li>둘</li></ol>");
}

TEST(PolicyDocuments, DraftLineSummaryFirstThenTheFullText) {
  for (const char* doc : {"terms", "privacy", "rules"}) {
    std::string h = policyHtml(doc);
    // Position 0 means the page opens with the draft line, not merely that it contains it.
    EXPECT_EQ(h.find("<div class=\"policy\"><p class=\"policy-draft\">변호사 확인 전 초안"), 0u) << doc;
  }
  std::string p = policyHtml("privacy");
  size_t summary = p.find("가입 동의 요약"), full = p.find("개인정보 처리방침");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_LT(summary, full);
  EXPECT_NE(p.find("<h5>부록: 가입 동의 요약</h5>"), std::string::npos);
  // The summary moved to the front has an h5 heading, so an h4 one would be a second copy left in
  // the full text.
  EXPECT_EQ(p.find("<h4>부록"), std::string::npos);  // the appendix is not repeated
  EXPECT_EQ(policyHtml("nope"), "<p>문서를 찾지 못했습니다.</p>");
  EXPECT_FALSE(policyText("nope"));
}
