// Reports: the cleaned query, the queue on the device, its copy text; usage: the Korean day, the
// hosts that count, the identifier and the counts.
#include <gtest/gtest.h>

#include "app/memory_env.h"
#include "lib/feedback/feedback.h"
#include "lib/usage/usage.h"

using namespace tivra;

// Covers error reports and usage counts, both kept in a storage object that a test creates empty.
// A report loses its patient values when it is made, before enqueue stores it, and feedbackText
// lays out a list of reports for copying. On the usage side, the switch set by setUsageEnabled
// decides whether countEvent records anything. Stored text that cannot be read gives empty
// results, not an error.
TEST(Feedback, CleanQueryDropsPatientValues) {
  EXPECT_EQ(cleanQuery("철수 18kg 임신 타이레놀"), "철수 타이레놀");
  EXPECT_EQ(cleanQuery("  4세  수유 투석 산모 임부 임산부 eGFR30 세프트리악손 "), "세프트리악손");
  EXPECT_EQ(cleanQuery("12주"), "");
  std::string longWord(100, 'a');
  EXPECT_EQ(cleanQuery(longWord).size(), 80u);
  FeedbackItem f = makeFeedback(std::string(100, 's'), "5kg 아목시", "number", "  메모  ", "0.6.5", 1'765'942'800'000);
  EXPECT_EQ(f.screen.size(), 80u);
  EXPECT_EQ(f.query, "아목시");
  EXPECT_EQ(f.memo, "메모");
  // The time given is 13,200,000 ms past midnight UTC, which is 3 h 40 min; the stamp stays in
  // UTC.
  EXPECT_EQ(f.at, "2025-12-17T03:40:00.000Z");
}

TEST(Feedback, QueueKeepsFiftyAndTheCopyText) {
  MemoryStorage store;
  // Reports 0 to 50 are one more than the queue holds, so card:0 has to give way.
  for (int i = 0; i < 51; ++i) enqueue(store, makeFeedback("card:" + std::to_string(i), "", "other", "", "1", 0));
  auto q = readQueue(store);
  ASSERT_EQ(q.size(), 50u);
  EXPECT_EQ(q.front().screen, "card:1");  // the oldest went
  writeQueue(store, {});
  // Writing an empty list leaves no value under the key, not a stored "[]".
  EXPECT_FALSE(store.get(kFeedbackKey));
  store.set(kFeedbackKey, R"([{"screen":1,"choice":"x"},{"screen":"drug:a","choice":"number","query":"아목시"},"x"])");
  q = readQueue(store);
  // Bad entries are dropped singly: the numeric screen and the bare string go, the entry between
  // them survives.
  ASSERT_EQ(q.size(), 1u);
  store.set(kFeedbackKey, "not json");
  EXPECT_TRUE(readQueue(store).empty());
  std::vector<FeedbackItem> two{{"drug:amox", "아목시", "number", "5 mL", "0.6.5", "2026-12-17T09:05:33.000Z"},
                                {"search", "", "zz", "", "0.6.5", "2026-12-17T10:00:00.000Z"}};
  // The unknown choice zz is printed as it stands, empty query and memo leave no gap between
  // separators, and the time is the stamp's own, cut to the minute.
  EXPECT_EQ(feedbackText(two),
            "티브라 오류 신고 (환자 정보 없음)\n1) 2026-12-17 09:05 · drug:amox · 숫자가 틀림 · 검색 \"아목시\" · 5 mL · v0.6.5\n"
            "2) 2026-12-17 10:00 · search · zz · v0.6.5");
  EXPECT_EQ(feedbackText({}), "");
}

TEST(Usage, KoreanDayHostsAndIdentifier) {
  // 15:00 UTC is midnight in Seoul.
  double day = 1'765'929'600'000;  // 2025-12-17T00:00:00Z
  EXPECT_EQ(seoulDay(day + 14.99 * 3'600'000), "2025-12-17");
  EXPECT_EQ(seoulDay(day + 15 * 3'600'000), "2025-12-18");
  // Case is ignored and the ending decides: X.TEST is left out, while test.kr counts.
  for (const char* h : {"", "localhost", "127.0.0.1", "[::1]", "a.localhost", "X.TEST", "LocalHost"}) EXPECT_FALSE(countableHost(h)) << h;
  for (const char* h : {"tivra.kr", "test.kr", "localhost.kr"}) EXPECT_TRUE(countableHost(h)) << h;
  // The first flag wins even though the third is set too.
  EXPECT_EQ(usageKind(true, false, true), "app");
  EXPECT_EQ(usageKind(false, false, true), "phone");
  EXPECT_EQ(usageKind(false, false, false), "web");
  MemoryStorage store;
  SeededRandom random;
  std::string id = installId(store, random);
  EXPECT_EQ(id, installId(store, random));
  store.set(kUsageKey, R"({"id":"not-a-uuid","last":"2025-12-17"})");
  EXPECT_NE(installId(store, random), "not-a-uuid");
  setUsageEnabled(false, store, random);
  countEvent(store, "sheet_open", "sepsis");
  EXPECT_TRUE(readEvents(store).counts.empty());
  setUsageEnabled(true, store, random);
  countEvent(store, "sheet_open", std::string(50, 'x'));
  countEvent(store, "sheet_open", std::string(50, 'x'));
  auto e = readEvents(store);
  // The event sent while counting was off is not made up for later. Both 50-letter details are cut
  // to the same 40 letters, so they share one key with a count of 2.
  ASSERT_EQ(e.counts.size(), 1u);
  EXPECT_EQ(e.counts[0].first, "sheet_open|" + std::string(40, 'x'));
  EXPECT_EQ(e.counts[0].second, 2);
}

// A stored value nested deeper than any stack would hold falls back like any unreadable one.
TEST(Feedback, DeeplyNestedStoredValuesFallBack) {
  // Every bracket is closed, so the text is well-formed and only its depth can make it unreadable.
  std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  MemoryStorage store;
  for (std::string_view key : {kFeedbackKey, kUsageKey, kEventsKey}) store.set(key, deep);
  EXPECT_TRUE(readQueue(store).empty());
  EXPECT_TRUE(readUsage(store).id.empty());
  EXPECT_TRUE(readEvents(store).counts.empty());
}
