// Lactation levels of label sentences and the lactation file.
#include "lib/lactation/level.h"

#include <gtest/gtest.h>

using namespace tivra;

// Most phrases appear with and without their inner space, as in "투여하지 않을 것" and "투여하지않도록", because
// either spelling has to reach the same level. A sentence with none of the known phrases is
// "info", not "none".
TEST(Lactation, SentenceLevels) {
  struct { const char* s; const char* level; } cases[] = {
      {"수유를 중단한다.", "contra"},
      {"수유를중지할 것", "contra"},
      {"수유부에는 투여하지 않는다.", "contra"},
      {"투여하지않도록 한다", "contra"},
      {"투여하지 않을 것", "contra"},
      {"투여하지 말 것", "contra"},
      {"수유부에 투여해서는 안 된다", "contra"},
      {"수유부 금기", "contra"},
      {"수유부에는 신중히 투여한다.", "caution"},
      {"치료상의 유익성이 위험성을 상회할 때", "caution"},
      {"치료상 유익성", "caution"},
      {"수유부에는 권장하지 않는다", "caution"},
      {"권장되지않는다", "caution"},
      {"주의한다", "caution"},
      {"주의가 필요하다", "caution"},
      {"주의하여 투여", "caution"},
      {"주의할 것", "caution"},
      {"주의해야 한다", "caution"},
      {"모유로 이행된다.", "transfer"},
      {"모유 중으로 분비", "transfer"},
      {"유즙 중 배설된다", "transfer"},
      {"모유를 통하여 소량 이행", "transfer"},
      {"모유에서 검출되어 이행", "info"},  // words between: not the transfer phrase
      {"임부, 수유부는 의사와 상의할 것", "info"},
      {"주의사항을 읽을 것", "info"},  // "주의" followed by something else
  };
  for (auto& c : cases) EXPECT_EQ(sentenceLevel(c.s), c.level) << c.s;
  // "none" is reserved for a drug without sentences. Otherwise the strongest sentence decides, so
  // transfer together with caution gives caution.
  EXPECT_EQ(lactationLevel({}), "none");
  EXPECT_EQ(lactationLevel({"모유로 이행", "신중히 투여"}), "caution");
  EXPECT_EQ(lactationLevel({"상의할 것"}), "info");
  // The strongest sentence stands last here, so the result cannot come from the first one alone.
  EXPECT_EQ(lactationLevel({"모유로 이행", "수유를 중단"}), "contra");
}

TEST(Lactation, FileReading) {
  // Wrong types are dropped at the smallest level: "c" is a number and disappears as a drug, while
  // the 3 among the sentences of "a" costs only that sentence.
  auto f = readLactationFile(R"({"_fetched": "2026-11-30", "drugs": {
      "a": {"from": "123", "name": "가정", "sentences": ["모유로 이행", 3]},
      "b": {"from": null, "name": "", "sentences": []}, "c": 5}})");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->drugs.size(), 2u);
  EXPECT_EQ(*f->drugs["a"].from, "123");
  EXPECT_EQ(f->drugs["a"].sentences.size(), 1u);
  // A JSON null leaves the field unset, so it has to be tested before it is dereferenced.
  EXPECT_FALSE(f->drugs["b"].from);
  EXPECT_FALSE(readLactationFile("[]"));
}
