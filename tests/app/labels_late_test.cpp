// The label file and the DUR file are read between events after the start: the status line shows
// the labels' date at once, and a screen that needs either before the reading is done reads it on
// the spot. Either way every screen is the one drawn with both read in full.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace tivra::testing {
namespace {

bool has(const std::optional<std::string>& s, const std::string& part) { return s && s->find(part) != std::string::npos; }

// Sends "work" events until the core asks for no more.
void workAll(AppDriver& d) {
  for (int i = 0; d.send(R"({"type":"work","ms":0})").doc.HasMember("work"); ++i) ASSERT_LT(i, 100000);
}

std::shared_ptr<const AppData> withoutLabels() {
  auto d = std::make_shared<AppData>(*sampleData());
  d->labels.reset();
  return d;
}

TEST(AppLabels, ScreensAreTheSameBeforeAndAfterTheLabelFileIsRead) {
  // a child's prescription that reads a label dose table, label quotes and DUR tags of drug screens,
  // a product list, a pregnant patient (the DUR file's pregnancy bans)
  const char* queries[] = {"3세 16kg 이부프로펜", "2세 12kg 이부프로펜", "타이레놀", "4세 16kg 타이레놀", "아목시실린",
                           "세프트리악손", "에피네프린", "임신 30주 이부프로펜"};
  // the label file without the outline of its check at load: the reading scans it itself
  auto unoutlined = std::make_shared<AppData>(*sampleData());
  ASSERT_TRUE(unoutlined->labelsOutline);
  unoutlined->labelsOutline.reset();
  int differsWithout = 0;
  for (const char* q : queries) {
    SCOPED_TRACE(q);
    AppDriver read, none(withoutLabels());
    workAll(read);
    Seen after = read.type(q);
    Seen openRead = read.key("Enter");
    // the first screen needs the labels before any work was done, or while the reading goes on
    for (int works : {0, 30, 300, -1}) {
      SCOPED_TRACE(works);
      AppDriver pending(works < 0 ? std::shared_ptr<const AppData>(unoutlined) : sampleData());
      for (int i = 0; i < works; ++i) pending.send(R"({"type":"work","ms":0})");
      Seen first = pending.type(q);
      EXPECT_EQ(first.region("detail"), after.region("detail"));
      EXPECT_EQ(first.region("side"), after.region("side"));
      Seen open = pending.key("Enter");
      EXPECT_EQ(pending.detail, read.detail);
      EXPECT_EQ(open.copyText(), openRead.copyText());
    }
    none.type(q);
    none.key("Enter");
    if (none.detail != read.detail) ++differsWithout;
  }
  EXPECT_GE(differsWithout, 3);  // the labels do show on these screens
}

TEST(AppLabels, TheStatusLineShowsTheDateBeforeTheFileIsRead) {
  AppDriver started;
  Seen status = started.type("");
  EXPECT_TRUE(status.doc.HasMember("work"));
  AppDriver read;
  workAll(read);
  Seen start(read.app.start());
  ASSERT_TRUE(start.region("status-data"));
  EXPECT_TRUE(has(start.region("status-data"), "식약처 허가정보 2026-11-30 · 제품 "));
  EXPECT_EQ(Seen(started.app.start()).region("status-data"), start.region("status-data"));
  AppDriver none(withoutLabels());
  EXPECT_TRUE(has(Seen(none.app.start()).region("status-data"), "허가정보 미적재"));
}

// A label file that reads up to its date but not to its end (an unpaired surrogate escape further
// on): the status line says so once the reading gets there, as the labels are then absent.
TEST(AppLabels, AFileUnreadablePastItsDateEndsAsNoLabels) {
  auto d = std::make_shared<AppData>(*sampleData());
  d->labels = std::string(R"({"_fetched":"2026-11-30","texts":{"a":")") + std::string(1 << 20, 'x') + R"(","k":"\ud800"}})";
  AppDriver late(d);
  EXPECT_TRUE(has(Seen(late.app.start()).region("status-data"), "식약처 허가정보 2026-11-30"));
  std::optional<std::string> status;
  for (int i = 0;; ++i) {
    Seen f = late.send(R"({"type":"work","ms":0})");
    if (auto s = f.region("status-data")) status = s;
    if (!f.doc.HasMember("work")) break;
    ASSERT_LT(i, 100000);
  }
  EXPECT_TRUE(has(status, "허가정보 미적재"));
}

}  // namespace
}  // namespace tivra::testing
