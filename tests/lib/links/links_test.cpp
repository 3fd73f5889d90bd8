// Deep links read from an address, and the share link's pieces.
#include <gtest/gtest.h>

#include "lib/links/links.h"

namespace tivra {
namespace {

TEST(DeepLink, FragmentWithParameters) {
  // Both address parts are given and the fragment is the one read. The unknown parameter x is
  // ignored, and egfr, which is absent, stays unset instead of becoming an empty text.
  auto l = readDeepLink("#q=%EC%87%BC%ED%81%AC&open=card:c_septic_shock&cr=1.8&days=5&x=1", "?from=mail");
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->fragment);
  EXPECT_EQ(l->query, "쇼크");
  EXPECT_EQ(l->open, std::optional<std::string>("card:c_septic_shock"));
  EXPECT_EQ(l->cr, std::optional<std::string>("1.8"));
  EXPECT_EQ(l->days, std::optional<std::string>("5"));
  EXPECT_FALSE(l->egfr);
}

TEST(DeepLink, FormsAndFailures) {
  // "+" is a space, the text is trimmed.
  EXPECT_EQ(readDeepLink("#q=+5%EC%84%B8+%EA%B0%90%EA%B8%B0+", "")->query, "5세 감기");
  // The query string form only without a fragment.
  auto q = readDeepLink("", "?a=1&q=%EA%B0%90%EA%B8%B0");
  ASSERT_TRUE(q);
  EXPECT_FALSE(q->fragment);
  EXPECT_EQ(q->query, "감기");
  // The fragment is no deep link, but its presence alone rules out the query string, so the q
  // there is not read.
  EXPECT_FALSE(readDeepLink("#top", "?q=감기"));
  // Sign-up in any case.
  EXPECT_TRUE(readDeepLink("#SignUp", "")->signup);
  // Undecodable texts end the step; no link at all gives none.
  EXPECT_FALSE(readDeepLink("#q=%E0%A4", ""));
  // The escape itself is malformed here, while the line above has valid escapes that stop after
  // two bytes of a three-byte character.
  EXPECT_FALSE(readDeepLink("#q=%zz", ""));
  EXPECT_FALSE(readDeepLink("#q=%C0%80", ""));  // overlong
  EXPECT_FALSE(readDeepLink("", ""));
  // An empty q still counts as a link, with an empty query; that differs from the line above,
  // where there is no link at all.
  EXPECT_EQ(readDeepLink("#q=", "")->query, "");
}

TEST(DeepLink, AHundredCharacterQueryKeepsItsFirstEighty) {
  std::string text(100, 'a');
  for (size_t i = 0; i < text.size(); i += 10) text[i] = 'b';
  auto l = readDeepLink("#q=" + text, "");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->query, text.substr(0, 80));
  std::string ko;
  for (int i = 0; i < 100; ++i) ko += "가";
  // The limit counts characters, not bytes. Each "가" takes three bytes in UTF-8, so 80 of them
  // make 240, and a cut by bytes could split a character.
  EXPECT_EQ(readDeepLink("", "?q=" + ko)->query.size(), 80u * 3);
}

// The remaining parameters keep their order, and the question mark goes too when nothing is left
// behind it.
TEST(DeepLink, SearchWithoutQKeepsTheRest) {
  EXPECT_EQ(searchWithoutQ("?q=a"), "");
  EXPECT_EQ(searchWithoutQ("?x=1&q=a&y=2"), "?x=1&y=2");
  EXPECT_EQ(searchWithoutQ(""), "");
}

// Ages below 24 months are given in whole months, so 23.9 becomes 23; from 24 on they are given in
// whole years, so 35 / 12 becomes 2. Weights are rounded to three decimals without trailing zeros,
// which also hides the floating-point remainder of 0.1 + 0.2.
TEST(ShareLink, PrefixAndAddress) {
  EXPECT_EQ(sharePrefix(36, 14), "3세 14kg");
  EXPECT_EQ(sharePrefix(18, std::nullopt), "18개월");
  EXPECT_EQ(sharePrefix(23.9, std::nullopt), "23개월");
  EXPECT_EQ(sharePrefix(24, std::nullopt), "2세");
  EXPECT_EQ(sharePrefix(35, std::nullopt), "2세");
  EXPECT_EQ(sharePrefix(std::nullopt, 12.3456), "12.346kg");
  EXPECT_EQ(sharePrefix(std::nullopt, 0.1 + 0.2), "0.3kg");
  EXPECT_EQ(sharePrefix(std::nullopt, std::nullopt), "");
  // Spaces are written as %20 and the colon in the open value is left as it is.
  EXPECT_EQ(shareUrl("https://x/app/", "3세 14kg 아나필락시스", {{"open", "card:c_anaphylaxis"}}),
            "https://x/app/#q=3%EC%84%B8%2014kg%20%EC%95%84%EB%82%98%ED%95%84%EB%9D%BD%EC%8B%9C%EC%8A%A4&open=card:c_anaphylaxis");
  // Without a text there is nothing to share, so the extra parameters are dropped with it.
  EXPECT_EQ(shareUrl("https://x/app/", "", {{"open", "card:c"}}), "https://x/app/");
  // What the link writes, the deep link reads back.
  std::string url = shareUrl("https://x/app/", "18개월 열", {{"cr", "0.4"}, {"open", "drug:d"}});
  // Cut at the '#', because readDeepLink takes the fragment with its sign and not a whole address.
  auto back = readDeepLink(url.substr(url.find('#')), "");
  EXPECT_EQ(back->query, "18개월 열");
  EXPECT_EQ(back->cr, std::optional<std::string>("0.4"));
  EXPECT_EQ(back->open, std::optional<std::string>("drug:d"));
}

}  // namespace
}  // namespace tivra
