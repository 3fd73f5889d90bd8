// The code clock on the sheets: starting it, the arrest buttons and keys with their double-press,
// cycle and epinephrine texts, the amiodarone limit, names only for an unknown patient, the seizure
// marks, "투여함" without a clock, one patient at a time, restoring after a reload, the band that
// leads back, the transfer note and ending the log.
#include <gtest/gtest.h>

#include "app/sheet/code_helper.h"
#include "sheet_fixture.h"

namespace tivra::testing {
namespace {

constexpr double kMin = 60000;
constexpr double kT0 = 1700000000000.0;  // any moment; the tests read times in UTC

// A driver whose clock starts at kT0.
struct Clocked : AppDriver {
  Clocked() { mem.clock.now = kT0; }
  void at(double ms) { mem.clock.now = kT0 + ms; }
  Seen tick() { return send(R"({"type":"timer","name":"code-tick"})"); }
  const CodeLog& log() { return *app.sheets()->code().log(); }
};

std::string part(const Seen& s, const std::string& id) { return s.region(id).value_or(""); }

TEST(CodeClock, ArrestButtonsKeysAndTheirTexts) {
  Clocked d;
  d.type("심정지 4세 16kg");
  Seen started = bodyKey(d, " ");
  ASSERT_TRUE(d.app.sheets()->code().running());
  EXPECT_TRUE(contains(started.region("detail"), "<b class=\"v2-code-el\" id=\"v2-code-el\">00:00</b> <span class=\"v2-code-pt\">4세 · 16 kg</span>"));
  EXPECT_TRUE(contains(started.region("detail"), "에피네프린 기록 없음 · 간격 3–5분"));
  EXPECT_TRUE(contains(started.region("detail"), "2분 주기 1번째 · 02:00 남음"));
  EXPECT_FALSE(started.effects("wakeLock").empty());
  EXPECT_TRUE(d.app.state().codeActive);  // the patient does not expire now
  // E by its key position (the Korean layout types "ㄷ"): twice within a second is one record.
  d.at(10000);
  bodyKey(d, "ㄷ", "KeyE");
  d.at(10500);
  bodyKey(d, "ㄷ", "KeyE");
  EXPECT_EQ(countOf(d.log(), "epi"), 1);
  EXPECT_EQ(d.log().events[0].text, "에피네프린 0.16 mg IV/IO (0.1 mg/mL 1.6 mL)");
  d.at(4 * kMin + 10000);  // 4 minutes after the dose: due
  Seen due = d.tick();
  EXPECT_EQ(part(due, "v2-code-epi"), "<p class=\"v2-code-epi due\">에피네프린 04:00 전 · 간격 3–5분</p>");
  EXPECT_TRUE(contains(due.region("v2-code-el"), "04:10"));
  bool titled = false;
  for (const std::string& e : due.effects("title")) titled = titled || contains(e, "04:10 코드 — 티브라");
  EXPECT_TRUE(titled);
  d.at(4 * kMin + 11000);
  bodyKey(d, "ㄷ", "KeyE");
  EXPECT_TRUE(contains(d.app.sheets()->code().chartText(), "에피네프린 0.16 mg IV/IO (0.1 mg/mL 1.6 mL) (2회)"));
  // A shock restarts the cycle bar.
  d.at(5 * kMin);
  Seen shock = bodyKey(d, "ㄴ", "KeyS");
  EXPECT_EQ(d.log().events.back().text, "제세동 32 J");
  EXPECT_TRUE(contains(shock.region("detail"), "충격 뒤 첫 2분 · 02:00 남음"));
  EXPECT_TRUE(contains(shock.region("detail"), "<span class=\"s\">64 J</span>"));  // the next shock's energy
  // Backspace undoes the shock; the bar counts from the start again.
  Seen undone = bodyKey(d, "Backspace");
  EXPECT_TRUE(contains(undone.region("detail"), "2분 주기 3번째 · 01:00 남음"));
  // Keys typed into a field are the field's.
  d.send(R"({"type":"key","key":"s","code":"KeyS","path":[{"tag":"input","id":"q","data":{}}],"focus":{"tag":"input","id":"q"}})");
  EXPECT_EQ(countOf(d.log(), "shock"), 0);
}

TEST(CodeClock, UnknownPatientRecordsNamesOnly) {
  Clocked d;
  d.type("심정지");
  Seen s = press(d, "v2CodeStart", "arrest");
  EXPECT_TRUE(contains(s.region("detail"), ui::CODE_UNKNOWN_NOTE));
  for (const char* k : {"shock", "epi", "amio", "rosc"}) {
    d.at(d.log().events.size() * 2000.0 + 2000);
    press(d, "v2CodeBtn", k);
  }
  std::vector<std::string> texts;
  for (const CodeEvent& e : d.log().events) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"제세동", "에피네프린", "아미오다론", "ROSC"}));
  Seen again = press(d, "v2CodeBtn", "rosc");
  EXPECT_EQ(countOf(d.log(), "rosc"), 1);
  (void)again;
}

// Lines of an adult's arrest sheet built from the sample rows, for a 70 kg adult.
CodeContext adultArrest() {
  static const V2Data keep = *readV2(sampleData()->v2.value());
  ProductMap products = keep.productMap();
  PrepPatient p;
  p.weightKg = 70;
  p.adult = true;
  CodeContext ctx{"arrest", "소생 · 심정지", "심정지 70kg", "70 kg", true, true, {}};
  for (const char* id : {"E-01", "E-02", "E-02b", "A1-00"}) ctx.lines.push_back(buildPrepLine(*keep.row(id), p, products));
  return ctx;
}

TEST(CodeClock, ThirdAmiodaroneIsRefusedOnAnAdultSheet) {
  MemoryEnv mem;
  mem.clock.now = kT0;
  std::vector<std::string> toasts;
  int redraws = 0;
  CodeHost host;
  host.copy = [](const std::string&, const std::string&) {};
  host.toast = [&](const std::string& m) { toasts.push_back(m); };
  host.open = [](const std::string&) {};
  host.redraw = [&] { ++redraws; };
  host.part = [](const std::string&, const std::string&) {};
  host.setClass = [](const std::string&, const std::string&, bool) {};
  host.effect = [](protocol::Effect) {};
  host.markActive = [](bool) {};
  CodeHelper code(host, mem.env());
  CodeContext ctx = adultArrest();
  auto click = [&](const std::string& kind) {
    auto e = protocol::readEvent("{\"type\":\"click\",\"path\":[{\"tag\":\"button\",\"data\":{\"v2CodeBtn\":\"" + kind + "\"}}]}");
    return code.onClick(*e, &ctx);
  };
  auto start = protocol::readEvent(R"({"type":"click","path":[{"tag":"button","data":{"v2CodeStart":"arrest"}}]})");
  code.onClick(*start, &ctx);
  for (int i = 0; i < 3; ++i) {
    mem.clock.now += 3 * kMin;
    click("amio");
  }
  EXPECT_EQ(countOf(*code.log(), "amio"), 2);
  EXPECT_EQ(code.log()->events[0].text, "아미오다론 300 mg IV/IO (6 mL)");
  EXPECT_EQ(code.log()->events[1].text, "아미오다론 150 mg IV/IO (3 mL)");  // the second line from the second dose
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], "아미오다론 2회 완료 — 더 기록하지 않습니다");
  ui::CodePanelView v = code.panelView(ctx);
  EXPECT_EQ(v.buttons[2].sub, "2회 완료");
  EXPECT_TRUE(v.buttons[2].done);
  // Undoing one allows one more.
  auto undo = protocol::readEvent(R"({"type":"click","path":[{"tag":"button","data":{"v2CodeUndo":""}}]})");
  code.onClick(*undo, &ctx);
  mem.clock.now += 3 * kMin;
  click("amio");
  EXPECT_EQ(countOf(*code.log(), "amio"), 2);
  EXPECT_EQ(toasts.size(), 1u);
}

TEST(CodeClock, SeizureMarksLightAndHighlightTheirLines) {
  Clocked d;
  d.type("경련 70kg");
  Seen s = press(d, "v2CodeStart", "seizure");
  EXPECT_TRUE(contains(s.region("detail"), "<li>5분 · 벤조디아제핀 반복</li><li>20분 · 2차 약</li>"));
  d.at(5 * kMin);
  Seen five = d.tick();
  EXPECT_EQ(part(five, "v2-code-marks"), "<ul class=\"v2-code-marks\"><li class=\"on\">5분 · 벤조디아제핀 반복</li><li>20분 · 2차 약</li></ul>");
  auto classes = [](const Seen& f) {
    std::string out;
    for (const auto& c : f.doc["classes"].GetArray())
      if (std::string("v2-now") == c["name"].GetString())
        out += std::string(c["id"].GetString()) + (c["on"].GetBool() ? "+" : "-") + " ";
    return out;
  };
  EXPECT_EQ(classes(five), "v2l-E-11+ ");
  d.at(20 * kMin);
  EXPECT_EQ(classes(d.tick()), "v2l-E-11- v2l-E-12+ ");
}

TEST(CodeClock, GivenDosesWithoutAClockAndOnePatientAtATime) {
  Clocked d;
  d.type("경련 4세 16kg");
  Seen given = press(d, "v2Give", "A3-03");
  EXPECT_TRUE(contains(given.region("detail"), "data-v2-give=\"A3-03\" title=\"투여한 시각을 기록\">✓ "));
  EXPECT_TRUE(contains(given.region("detail"), "<h3>기록 1</h3>"));
  EXPECT_EQ(d.log().events[0].text, "로라제팜 1.6 mg IV (0.8 mL)");
  EXPECT_EQ(d.log().events[0].kind, "given");
  EXPECT_TRUE(d.app.state().codeActive);
  // Another patient's sheet records nothing while this log stands; the band leads to the log.
  Seen other = d.type("경련 18kg");
  EXPECT_TRUE(contains(layer(other, "v2-codeband"), "4세 · 16 kg · 기록 1"));
  EXPECT_TRUE(contains(layer(other, "v2-codeband"), "기록으로 ›"));
  press(d, "v2Give", "A3-03");
  EXPECT_EQ(d.app.state().toast, "다른 환자의 기록이 남아 있습니다 — 아래 띠에서 끝낸 뒤 기록하세요");
  EXPECT_EQ(d.log().events.size(), 1u);
  // From any screen, the band brings back the log's own sheet.
  d.type("");
  Seen back = d.click(R"([{"tag":"span","data":{}},{"tag":"div","id":"v2-codeband","data":{}}])");
  EXPECT_EQ(d.app.boxText(), "경련 4세 16kg");
  EXPECT_EQ(layer(back, "v2-codeband"), std::string());
  // Ending takes two presses of "지우고 닫기"; then the log is gone from the device.
  press(d, "v2CodeEnd");
  Seen confirm = press(d, "v2CodeClear");
  EXPECT_TRUE(contains(confirm.region("detail"), "한 번 더 누르면 기록을 지웁니다"));
  press(d, "v2CodeClear");
  EXPECT_FALSE(d.app.sheets()->code().active());
  EXPECT_FALSE(d.mem.storage.get("tivra.code.v1"));
  EXPECT_FALSE(d.app.state().codeActive);
}

TEST(CodeClock, RestoresWithinThirtyMinutesOfTheLastChange) {
  for (double ago : {29 * kMin, 31 * kMin}) {
    MemoryEnv mem;
    CodeLog log = newLog({"4세 · 16 kg", "소생 · 심정지", "arrest", "심정지 4세 16kg", false}, kT0);
    startClock(log, "arrest", kT0 - 10 * kMin);
    log.savedAt = kT0;  // the last change
    mem.storage.set("tivra.code.v1", serialize(log));
    mem.clock.now = kT0 + ago;
    App app(sampleData(), mem.env());
    Seen first(app.start());
    bool restored = ago < 30 * kMin;
    EXPECT_EQ(app.sheets()->code().active(), restored);
    EXPECT_EQ(app.state().codeActive, restored);
    if (!restored) continue;
    // The clock counts from its real start, 39 minutes ago; the band leads back to it.
    EXPECT_TRUE(contains(layer(first, "v2-codeband"), "<b>39:00</b> <span>4세 · 16 kg · 기록 0</span>"));
    EXPECT_TRUE(contains(layer(first, "v2-codeband"), "코드로 ›"));
  }
}

TEST(CodeClock, HandoffAndChartCopies) {
  Clocked d;
  d.mem.clock.offsetMin = 540;
  d.type("심정지 4세 16kg");
  press(d, "v2CodeStart", "arrest");
  d.at(2 * kMin);
  press(d, "v2CodeBtn", "epi");
  d.at(6 * kMin);
  press(d, "v2CodeBtn", "epi");
  d.at(15 * kMin);
  press(d, "v2CodeBtn", "rosc");
  Seen s = press(d, "v2CodeHandoff");
  ASSERT_TRUE(s.copyText());
  std::string start = hhmm(kT0, [](double) { return 540.0; });
  std::string at2 = hhmm(kT0 + 2 * kMin, [](double) { return 540.0; });
  std::string at6 = hhmm(kT0 + 6 * kMin, [](double) { return 540.0; });
  std::string at15 = hhmm(kT0 + 15 * kMin, [](double) { return 540.0; });
  EXPECT_EQ(*s.copyText(), "4세 16 kg, 심정지 → ROSC\n" + start + " CPR, " + at2 + " 에피네프린 0.16 mg IV/IO (0.1 mg/mL 1.6 mL) ×2(" + at6 +
                               ") → " + at15 + " ROSC\n중환자실 · 목표체온 관리 가능 여부 문의드립니다.");
  d.copied(*s.copyReq(), true);
  EXPECT_EQ(d.app.state().toast, "전원 노티 3줄을 복사했습니다");
  Seen chart = press(d, "v2CodeCopy");
  EXPECT_TRUE(chart.copyText()->starts_with(start + " 코드 시작 (4세 · 16 kg)\n"));
}

}  // namespace
}  // namespace tivra::testing
