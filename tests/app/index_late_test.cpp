// The search index is built between events after the start: a keystroke, a screen or a link that
// needs it first builds the rest on the spot, so every frame is the one drawn with the index whole.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace tivra::testing {
namespace {

// Sends up to `n` "work" events of the smallest slice (all while the core asks for more when negative).
void work(AppDriver& d, int n) {
  for (int i = 0; (n < 0 || i < n) && d.send(R"({"type":"work","ms":0})").doc.HasMember("work"); ++i) ASSERT_LT(i, 100000);
}

TEST(AppIndex, FramesAreTheSameBeforeHalfwayAndAfterTheIndexIsBuilt) {
  const char* queries[] = {"타이레놀", "아나필락시스", "3세 16kg 이부프로펜", "ㅅㅍㅌㄹㅇㅅ", "수액 세트", "세프트 리악손",
                           "없는약이름", "임신 30주 이부프로펜"};
  for (const char* q : queries) {
    SCOPED_TRACE(q);
    AppDriver pending, halfway, built;
    work(halfway, 30);
    work(built, -1);
    Seen typed[] = {pending.type(q), halfway.type(q), built.type(q)};
    for (Seen* s : {&typed[0], &typed[1]}) {
      EXPECT_EQ(s->region("side"), typed[2].region("side"));
      EXPECT_EQ(s->region("detail"), typed[2].region("detail"));
    }
    Seen open[] = {pending.key("Enter"), halfway.key("Enter"), built.key("Enter")};
    EXPECT_EQ(pending.detail, built.detail);
    EXPECT_EQ(halfway.detail, built.detail);
    EXPECT_EQ(open[0].copyText(), open[2].copyText());
  }
}

TEST(AppIndex, TheStartFrameIsTheSameWithTheIndexBuilt) {
  AppDriver started, built;
  work(built, -1);
  EXPECT_TRUE(started.type("").doc.HasMember("work"));
  EXPECT_EQ(Seen(started.app.start()).region("app"), Seen(built.app.start()).region("app"));
}

}  // namespace
}  // namespace tivra::testing
