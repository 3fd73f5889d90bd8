// The rehearsal of a first keystroke between events after the start: whichever of its pieces have
// been done when the doctor types, every frame of the typing is the one a page without it gets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "lib/search/index.h"

namespace tivra::testing {
namespace {

// A frame as the page carries it out, without what differs by design: whether work is left, and
// the search's own timing.
std::string shown(const Seen& s) {
  rapidjson::Document d;
  d.CopyFrom(s.doc, d.GetAllocator());
  d.RemoveMember("work");
  auto& effects = d["effects"];
  for (auto e = effects.Begin(); e != effects.End();)
    e = std::string("global") == (*e)["kind"].GetString() ? effects.Erase(e) : e + 1;
  return json::write(d);
}

// Every frame of typing drug names syllable by syllable (as an input method composes them, with
// a syllable that finds nothing on the way), a patient with a drug, a typo, and the box cleared.
std::vector<std::string> typing(AppDriver& d) {
  const std::vector<std::pair<std::string, bool>> keys = {
      {"ㅌ", true},     {"타", true},        {"타ㅇ", true},        {"타이", true},      {"타이레놀", false},
      {"", false},      {"ㅇ", true},        {"이", true},          {"이ㅂ", true},      {"이부프로펜", false},
      {"이부프로펜ㅋ", true}, {"", false}, {"4세 16kg 아목시실린", false}, {"세프트리악손", false},
      {"타이레롤", false}, {"", false}};
  std::vector<std::string> out;
  for (const auto& [text, composing] : keys) out.push_back(shown(d.type(text, composing)));
  return out;
}

TEST(AppRehearsal, TypingGivesTheSameFramesWhateverPartOfTheRehearsalWasDone) {
  protocol::EnvFlags wide;  // the wide layout previews the first row's screen at every key
  wide.width = 1280;
  AppDriver none(wide);
  const std::vector<std::string> expected = typing(none);
  // one piece of work per event: the search index's pieces first, then the rehearsal's around the
  // DUR file and the typo index; every count from the index's last piece to a dozen past it
  SearchIndex index(*sampleData(), true);
  int indexPieces = 1;
  while (!index.buildStep()) ++indexPieces;
  std::vector<int> counts = {1, 2, 3, 4, 6, 8, 12, 40, 1000000};
  for (int k = -1; k <= 12; ++k) counts.push_back(indexPieces + k);
  for (int pieces : counts) {
    SCOPED_TRACE(pieces);
    AppDriver d(wide);
    for (int i = 0; i < pieces && d.send(R"({"type":"work","ms":0})").doc.HasMember("work"); ++i) {
    }
    EXPECT_EQ(typing(d), expected);
  }
}

}  // namespace
}  // namespace tivra::testing
