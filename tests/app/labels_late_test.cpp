// The label file and the DUR file are read between events after the start: the status line shows
// the labels' date at once, and a screen that needs either before the reading is done reads it on
// the spot. Either way every screen is the one drawn with both read in full. The label file's check
// is the first part of its reading: a malformed file is no label file whenever a screen first needs it.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "lib/data/data_check.h"
#include "lib/data/web_files.h"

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
  int differsWithout = 0;
  for (const char* q : queries) {
    SCOPED_TRACE(q);
    AppDriver read, none(withoutLabels());
    workAll(read);
    Seen after = read.type(q);
    Seen openRead = read.key("Enter");
    // the first screen needs the labels before any work was done, or while the reading goes on
    for (int works : {0, 30, 300}) {
      SCOPED_TRACE(works);
      AppDriver pending(sampleData());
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

// The sample's label file with 2 MiB more after its date (a list of short texts the reader passes
// over), so that its check, which the work between events does a slice at a time, takes several.
std::string paddedLabels() {
  std::string text = *sampleData()->labels, pad = " \"_pad\": [";
  for (int i = 0; i < 2048; ++i) pad += (i ? ",\"" : "\"") + std::string(1021, 'x') + "\"";
  return text.insert(text.find('\n', text.find("\"_fetched\"")) + 1, pad + "],\n");
}

std::shared_ptr<const AppData> withLabels(std::string text) {
  auto d = std::make_shared<AppData>(*sampleData());
  d->labels = std::move(text);
  return d;
}

// What the label-reading screens show: a drug preview with a label dose table and its screen, a
// product list, the settings' data line and the status line.
std::vector<std::string> labelAnswers(AppDriver& d) {
  std::vector<std::string> out;
  for (const char* q : {"3세 16kg 이부프로펜", "타이레놀"}) {
    d.type(q);
    out.push_back(d.detail);
    Seen open = d.key("Enter");
    out.push_back(d.detail);
    out.push_back(open.copyText().value_or(""));
  }
  out.push_back(d.click(R"([{"tag":"button","data":{"settings":""}}])").region("overlay").value_or(""));
  out.push_back(d.click(R"([{"tag":"button","data":{"settingsPage":"data"}}])").region("overlay").value_or(""));
  out.push_back(d.status);
  return out;
}

// A label file that is not well-formed is no label file, as when it was refused at load, whenever a
// screen first needs it: before any work between events, halfway through its check, after it; a
// well-formed one gives the screens of the file read in full at those points.
TEST(AppLabels, AMalformedFileIsNoLabelsWhenItsCheckIsDoneLater) {
  const std::string padded = paddedLabels();
  const size_t deep = padded.rfind("\"표본\"") + 1;  // the last drug's name
  std::string earlyFault = padded;  // a list item that is no value, 128 KiB into the file: in the check's first slice
  earlyFault.insert(padded.find(",\"x", padded.find("\"_pad\"") + 128 * 1024) + 1, "x");
  struct Variant {
    const char* name;
    std::string text;
    bool wellFormed;
  } variants[] = {
      {"well-formed", padded, true},
      {"cut short", padded.substr(0, padded.size() - 4), false},
      {"trailing text", padded + "x", false},
      {"bad escape deep inside", padded.substr(0, deep) + "\\q" + padded.substr(deep), false},
      {"fault at the start of the check", earlyFault, false},
  };
  for (const Variant& v : variants) ASSERT_EQ(checkJson(v.text) == JsonCheck::Value, v.wellFormed) << v.name;

  // The work events before the check meets a fault at its start and at its end (the status line
  // shows the date until then).
  auto faultMet = [](const std::string& text) {
    AppDriver d(withLabels(text));
    EXPECT_TRUE(has(d.status, "식약처 허가정보 2026-11-30"));
    for (int works = 1;; ++works) {
      bool more = d.send(R"({"type":"work","ms":0})").doc.HasMember("work");
      if (has(d.status, "허가정보 미적재")) return works;
      if (!more) return -1;
    }
  };
  const int checkStart = faultMet(earlyFault), checkEnd = faultMet(padded + "x");
  ASSERT_GT(checkStart, 0);
  ASSERT_GE(checkEnd - checkStart, 6);  // 2 MiB in slices
  const int halfway = (checkStart + checkEnd) / 2;

  AppDriver none(withoutLabels()), read;
  workAll(read);
  const std::vector<std::string> noLabels = labelAnswers(none), fullyRead = labelAnswers(read);
  ASSERT_NE(noLabels, fullyRead);
  EXPECT_TRUE(has(noLabels.back(), "허가정보 미적재"));
  for (const Variant& v : variants) {
    for (int works : {0, halfway, -1}) {
      SCOPED_TRACE(::testing::Message() << v.name << ", works " << works);
      AppDriver d(withLabels(v.text));
      if (works < 0) workAll(d);
      for (int i = 0; i < works; ++i) d.send(R"({"type":"work","ms":0})");
      if (works == halfway && v.text != earlyFault)  // the check is not done yet
        EXPECT_TRUE(has(d.status, "식약처 허가정보 2026-11-30"));
      std::vector<std::string> seen = labelAnswers(d);
      const std::vector<std::string>& want = v.wellFormed ? fullyRead : noLabels;
      ASSERT_EQ(seen.size(), want.size());
      for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], want[i]) << "answer " << i;
    }
  }
}

// The sample's files as the web site serves them: the core file, and the label file in parts.
WebFiles sampleWebFiles() { return webFiles(sampleFiles()); }

std::vector<std::shared_ptr<const std::string>> shared(const std::vector<std::string>& parts) {
  std::vector<std::shared_ptr<const std::string>> out;
  for (const std::string& p : parts) out.push_back(std::make_shared<const std::string>(p));
  return out;
}

const char* kOpenLabelFold = R"({"type":"toggle","open":true,"path":[{"tag":"details","id":"sec-lbl","data":{}},)"
                             R"({"tag":"main","id":"detail","data":{}}]})";

// A web build starts on the core file, whose label file holds the dosage texts only: the same
// prescriptions and dose tables, the label quotes "loading"; once the whole label file has come in
// its parts and been read between events, every label screen is the one of the separate files. An
// unreadable part leaves the start's labels in place.
TEST(AppLabels, AWebBuildTakesTheWholeLabelFileLater) {
  WebFiles w = sampleWebFiles();
  ASSERT_TRUE(w.ok()) << w.error;
  AppDataResult core = readAppDataBundle(w.core, true);
  ASSERT_TRUE(core.ok()) << core.error;
  AppDriver separate, web(core.data);
  workAll(separate);
  workAll(web);
  for (const char* q : {"3세 16kg 이부프로펜", "4세 16kg 타이레놀", "2세 12kg 이부프로펜"}) {
    SCOPED_TRACE(q);
    separate.type(q);
    web.type(q);
    for (AppDriver* d : {&separate, &web}) {
      d->key("Enter");
      d->send(kOpenLabelFold);
    }
    EXPECT_NE(web.detail.find("허가사항 원문 불러오는 중"), std::string::npos);
    EXPECT_EQ(separate.detail.find("허가사항 원문 불러오는 중"), std::string::npos);
    // Enter on the open screen copies its prescription
    Seen full = separate.key("Enter"), partial = web.key("Enter");
    ASSERT_TRUE(full.copyText());
    EXPECT_EQ(partial.copyText(), full.copyText());
  }
  Seen taken(web.app.setLabels(shared(w.labelParts)));
  EXPECT_TRUE(taken.doc.HasMember("work"));
  workAll(web);
  EXPECT_EQ(web.detail, separate.detail);  // the open screen redrawn with its label text
  std::vector<std::string> after = labelAnswers(web);
  EXPECT_EQ(after, labelAnswers(separate));

  AppDriver broken(core.data), partial(core.data);
  std::vector<std::string> parts = w.labelParts;
  parts.back().pop_back();  // not one JSON object
  broken.app.setLabels(shared(parts));
  workAll(broken);
  workAll(partial);
  std::vector<std::string> kept = labelAnswers(broken);
  EXPECT_EQ(kept, labelAnswers(partial));
  EXPECT_NE(kept, after);
}

}  // namespace
}  // namespace tivra::testing
