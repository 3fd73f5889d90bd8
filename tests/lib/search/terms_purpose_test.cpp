// Colloquial phrase matching, modifier words and the purpose choice of two-purpose drugs.
#include <gtest/gtest.h>

#include "lib/search/purpose.h"
#include "lib/search/terms.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::sampleData;
using tivra::test::sampleSearch;

TEST(Terms, PhrasesMatchTokens) {
  std::vector<Term> terms = {
      Term{{"위경련", "배가 쥐어짜듯", "x"}, "g1", {"set:a"}, {}, {}},
      Term{{"abc", "ab"}, "g2", {"card:b"}, {}, {}},
      Term{{"두통"}, "g3", {"set:c"}, {}, {}},
      Term{{"머리"}, "g4", {}, {}, {}},
  };
  TermIndex ix(terms);
  // The terms hold 3 + 2 + 1 + 1 = 7 phrases, and the one-letter x is not counted.
  EXPECT_EQ(ix.phraseCount(), 6u) << "phrases shorter than two characters are ignored";
  struct Case {
    std::vector<std::string> tokens;
    std::vector<std::string> words, used;
  };
  // Here words are the phrases found, and used are the tokens they account for. A short ending as
  // in 위경련이 is accepted and the token is used; with a long ending the phrase is still found but
  // the token stays free. Latin phrases need the whole token, so abcd does not give abc, and xa
  // with bc does not either. Longer phrases come first, and 머리 gives no match because its term has
  // no target.
  std::vector<Case> cases = {
      {{"위경련"}, {"위경련"}, {"위경련"}},
      {{"위경련이", "심해요"}, {"위경련"}, {"위경련이"}},
      {{"위경련이라서요요"}, {"위경련"}, {}},
      {{"배가", "쥐어짜듯", "아파"}, {"배가쥐어짜듯"}, {"배가", "쥐어짜듯"}},
      {{"abcd"}, {}, {}},
      {{"x", "abc"}, {"abc"}, {"abc"}},
      {{"xa", "bc"}, {}, {}},
      {{"두통", "머리", "위경련"}, {"위경련", "두통"}, {"위경련", "두통"}},
      {{}, {}, {}},
  };
  for (auto& c : cases) {
    TermResult r = ix.match(c.tokens);
    std::vector<std::string> words;
    for (auto& m : r.matches) words.push_back(m.word);
    EXPECT_EQ(words, c.words) << (c.tokens.empty() ? "" : c.tokens[0]);
    EXPECT_EQ(r.used, c.used) << (c.tokens.empty() ? "" : c.tokens[0]);
  }
}

TEST(Terms, ReaderModifiersAndKeys) {
  EXPECT_EQ(readTerms(sampleData().terms).size(), 7u);
  EXPECT_TRUE(readTerms(std::string("{bad")).empty());
  // An element that is not an object is skipped without losing the valid ones.
  EXPECT_EQ(readTerms(std::string(R"([{"words": ["가나"]}, 3])")).size(), 1u);
  EXPECT_EQ(MODIFIERS().size(), 32u);
  EXPECT_EQ(stripModifiers({"갑자기", "두통", "심한"}), (std::vector<std::string>{"두통"}));
  // The key needs a known kind, a colon and an id that is not empty; tool rows are not valid
  // targets.
  EXPECT_EQ(parseGo("set:a")->id, "a");
  EXPECT_FALSE(parseGo("tool:a"));
  EXPECT_FALSE(parseGo("card:"));
  EXPECT_FALSE(parseGo("card"));
}

TEST(Purpose, WordsChooseOrOfferChoices) {
  auto file = readPurposes(sampleData().purposes);
  ASSERT_EQ(file.size(), 2u);
  const QueryRules& rules = sampleSearch(false).rules();
  auto chosen = pickPurpose("케타민 삽관", file, rules);
  ASSERT_TRUE(chosen && chosen->chosen);
  EXPECT_EQ(chosen->drug, "inj_ketamine");
  EXPECT_EQ(chosen->chosen->screen, "card:rsi");
  // The drug's name alone does not settle the purpose, so chosen stays empty and both choices are
  // offered.
  auto choices = pickPurpose("케타민", file, rules);
  ASSERT_TRUE(choices);
  EXPECT_FALSE(choices->chosen);
  EXPECT_EQ(choices->choices.size(), 2u);
  // Nothing is returned for a drug without a purpose entry, for blank text, or for an empty
  // purpose list.
  EXPECT_FALSE(pickPurpose("미다졸람", file, rules));
  EXPECT_FALSE(pickPurpose("  ", file, rules));
  EXPECT_FALSE(pickPurpose("케타민", {}, rules));
  EXPECT_EQ(pickPurpose("에피네프린 두드러기", file, rules)->chosen->key, "아나필락시스");

  const Card* rsi = nullptr;
  for (auto& c : sampleData().cards)
    if (c.id == "rsi") rsi = &c;
  ASSERT_TRUE(rsi);
  // The line is raised only on the card that the chosen purpose names as its screen.
  auto line = purposeRaise(*rsi, *chosen->chosen);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->field, "primary");
  EXPECT_EQ(line->contains, "케타민");
  EXPECT_FALSE(purposeRaise(*rsi, *choices->choices[1])) << "another card's purpose";
}
