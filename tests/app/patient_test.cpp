// The remaining patient in the controller: merged across queries, kept by clearing the box and
// emptied by "새 환자"; the patient bar after each step; the ten-minute expiry on an injected clock,
// never while the resuscitation clock runs; the red weight, its confirmation and the classic red bar.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace tivra::testing {
namespace {

bool has(const std::optional<std::string>& html, const std::string& part) {
  return html && html->find(part) != std::string::npos;
}
// The patient bar as last drawn, from the frames seen so far.
struct Bar {
  std::string html;
  void see(const Seen& s) {
    if (auto h = s.region("pbar")) html = *h;
  }
};
std::string tokens(const std::string& html) {
  std::string out;
  for (size_t at = html.find("data-tok="); at != std::string::npos; at = html.find("data-tok=", at + 1)) {
    size_t open = html.find('>', at) + 1, close = html.find("</span>", open);
    out += (out.empty() ? "" : "|") + html.substr(open, close - open);
  }
  return out;
}
const char* kNewPatient = R"([{"tag":"button","data":{"newPatient":""}}])";
const char* kConfirm = R"([{"tag":"button","data":{"ptConfirm":""}}])";

}  // namespace

TEST(AppPatient, MergedAcrossQueriesAndShownInTheBar) {
  AppDriver d;
  Bar bar;
  bar.see(d.type("4세 16kg 남"));
  EXPECT_EQ(tokens(bar.html), "4세|16 kg");
  EXPECT_TRUE(has(bar.html, "+1"));  // the sex behind the more button
  EXPECT_TRUE(has(bar.html, "data-new-patient"));
  bar.see(d.type("eGFR 40"));
  EXPECT_EQ(d.app.patient().ageMonths, 48);
  EXPECT_EQ(d.app.patient().sex, "M");
  EXPECT_EQ(d.app.state().renal.egfr, 40);
  EXPECT_EQ(tokens(bar.html), "4세|16 kg|eGFR 40");
  bar.see(d.type("아세트아미노펜"));
  EXPECT_EQ(d.app.patient().weightKg, 16);  // no patient words: unchanged
  EXPECT_EQ(d.app.weightEstimateNote(), "");
  d.type("4세");
  EXPECT_EQ(d.app.weightEstimateNote(), "나이로 추정한 체중 — 실측을 넣으세요");
  bar.see(d.type("70kg"));
  EXPECT_EQ(tokens(bar.html), "70 kg");
  EXPECT_EQ(d.app.weightEstimateNote(), "");
  EXPECT_FALSE(d.app.patient().ageMonths);
  EXPECT_FALSE(d.app.patient().sex);
  EXPECT_FALSE(d.app.state().renal.egfr);
  EXPECT_EQ(d.app.patWords(), "70kg");
}

TEST(AppPatient, ClearKeepsNewPatientEmpties) {
  AppDriver d;
  d.type("임신 12주");
  d.type("방광염");
  EXPECT_EQ(d.app.state().gestWeeks, 12);
  d.click(R"([{"tag":"button","data":{"clear":""}}])");
  EXPECT_EQ(d.app.state().pregnant, true);
  Bar bar;
  bar.see(d.click(kNewPatient));
  EXPECT_FALSE(d.app.state().pregnant);
  EXPECT_EQ(bar.html, "");
  d.type("할머니");
  EXPECT_EQ(d.app.patient().ageMonths, 780);
  d.type("70kg");
  d.type("할머니");
  EXPECT_FALSE(d.app.patient().ageMonths);
  EXPECT_EQ(d.app.patient().weightKg, 70);
}

TEST(AppPatient, ExpiresAfterTenIdleMinutes) {
  AppDriver d;
  const double t0 = 1'700'000'000'000;
  d.mem.clock.now = t0;
  d.type("4세 16kg");
  EXPECT_EQ(d.app.patientClock().patientAt, t0);
  d.mem.clock.now = t0 + 599'000;
  d.key("ArrowDown");  // a key in the box at 9 min 59 s restarts the clock
  EXPECT_EQ(d.app.patientClock().patientAt, t0 + 599'000);
  d.mem.clock.now = t0 + 599'000 + 599'999;
  d.send(R"({"type":"timer","name":"pt-expiry"})");
  EXPECT_EQ(d.app.patient().ageMonths, 48);
  d.mem.clock.now = t0 + 599'000 + 600'000;
  Seen cleared = d.send(R"({"type":"timer","name":"pt-expiry"})");
  EXPECT_FALSE(d.app.patient().ageMonths);
  EXPECT_EQ(d.app.state().toast, "10분 동안 입력이 없어 환자 값(나이 · 체중 · 키)을 비웠습니다");
  // Drawn like every toast: a no-break space before each middle dot.
  EXPECT_EQ(cleared.region("toast"), "10분 동안 입력이 없어 환자 값(나이\xC2\xA0· 체중\xC2\xA0· 키)을 비웠습니다");
  EXPECT_EQ(cleared.effects("setTimer").size(), 1u);  // only the next 30-second check, no toast timer
  EXPECT_TRUE(d.app.patientClock().expiredNote);
  Seen next = d.key("ArrowDown");
  EXPECT_FALSE(d.app.patientClock().expiredNote);
  EXPECT_EQ(next.effects("setTimer").size(), 1u);  // the message leaves 2.6 s after the next use
}

TEST(AppPatient, NeverExpiresWhileTheCodeClockRuns) {
  AppDriver d;
  d.mem.clock.now = 1000;
  d.type("4세 16kg");
  d.app.setCodeActive(true);
  d.mem.clock.now = 1000 + 3'600'000;
  d.send(R"({"type":"timer","name":"pt-expiry"})");
  d.send(R"({"type":"focus","what":"window"})");
  EXPECT_EQ(d.app.patient().weightKg, 16);
  d.app.setCodeActive(false);
  d.send(R"({"type":"focus","what":"window"})");
  EXPECT_FALSE(d.app.patient().weightKg);
}

TEST(AppPatient, RedWeightConfirmedOnceForThisAgeAndWeight) {
  AppDriver d;
  Bar bar;
  bar.see(d.type("4세 60kg"));
  EXPECT_TRUE(d.app.weightRed());
  EXPECT_EQ(tokens(bar.html), "4세|60 kg 확인");
  EXPECT_TRUE(has(bar.html, "pill pbar-t bad"));
  EXPECT_TRUE(d.app.patientInput().weightUnknown);
  EXPECT_FALSE(d.app.patientInput().weightKg);
  Seen opened = d.type("4세 60kg 세프트리악손");  // the row's screen is previewed while typing
  EXPECT_TRUE(has(opened.region("detail"), "나이에 비해 체중이 너무 벗어납니다. 숫자를 숨겼습니다."));
  EXPECT_TRUE(has(opened.region("detail"), "data-pt-confirm"));
  bar.see(d.click(kConfirm));
  EXPECT_FALSE(d.app.weightRed());
  EXPECT_EQ(d.app.patientInput().weightKg, 60);
  EXPECT_TRUE(has(bar.html, "pill pbar-t warnp"));
  EXPECT_EQ(tokens(bar.html), "4세|60 kg");
  bar.see(d.type("4세 61kg"));
  EXPECT_TRUE(d.app.weightRed());
  EXPECT_TRUE(has(bar.html, "pill pbar-t bad"));
}

TEST(AppPatient, WeightConfirmationWithoutTheSheetFile) {
  auto data = std::make_shared<AppData>(*sampleData());
  data->v2.reset();
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  auto e = protocol::readEvent(R"({"type":"input","value":"40세 151kg","path":[{"tag":"input","id":"q","data":{}}]})");
  app.handle(*e);
  EXPECT_TRUE(app.weightRed());  // above 150 kg, no growth chart needed
  app.handle(*protocol::readEvent(R"({"type":"click","path":[{"tag":"button","data":{"ptConfirm":""}}]})"));
  EXPECT_FALSE(app.weightRed());
  EXPECT_EQ(app.patientInput().weightKg, 151);
}

// A bar too narrow for age, weight and the kidney value: the page measures the new first line, and
// an overflow moves the kidney token behind "+n" until the bar's values change.
TEST(AppPatient, OverflowingFirstLineFoldsTheKidneyToken) {
  AppDriver d;
  Bar bar;
  const char* kOverflow = R"({"type":"measured","what":"pbar","overflow":true})";
  const char* kFits = R"({"type":"measured","what":"pbar","overflow":false})";
  const std::string kAsk = R"({"kind":"measure","what":"pbar","sel":"#pbar .pbar-l1"})";
  Seen typed = d.type("4세 16kg CrCl 45");
  bar.see(typed);
  EXPECT_EQ(tokens(bar.html), "4세|16 kg|CrCl 45");
  EXPECT_EQ(typed.effects("measure"), std::vector<std::string>{kAsk});

  Seen folded = d.send(kOverflow);
  bar.see(folded);
  EXPECT_EQ(tokens(bar.html), "4세|16 kg");  // age and weight stay on the line
  EXPECT_TRUE(has(bar.html, "+1"));
  EXPECT_TRUE(folded.effects("measure").empty()) << "a folded bar is not measured again";
  bar.see(d.click(R"([{"tag":"button","data":{"pbarMore":""}}])"));
  EXPECT_EQ(tokens(bar.html), "4세|16 kg|CrCl 45");  // the second line starts with it
  EXPECT_LT(bar.html.find("pbar-l2"), bar.html.find("CrCl 45"));
  bar.see(d.click(R"([{"tag":"button","data":{"pbarMore":""}}])"));
  EXPECT_FALSE(d.send(kOverflow).region("pbar")) << "already folded";
  EXPECT_FALSE(d.type("아세트아미노펜").region("pbar")) << "the same values keep the decision";

  // New values drop the decision: the kidney token is shown again and measured again.
  Seen changed = d.type("남");
  bar.see(changed);
  EXPECT_EQ(tokens(bar.html), "4세|16 kg|CrCl 45");
  EXPECT_EQ(changed.effects("measure"), std::vector<std::string>{kAsk});
  EXPECT_FALSE(d.send(kFits).region("pbar")) << "it fits: no redraw";
  EXPECT_FALSE(d.send(R"({"type":"measured","what":"other","overflow":true})").region("pbar"));

  // No kidney token, nothing to measure.
  EXPECT_TRUE(d.type("20kg").effects("measure").empty());
}

TEST(AppPatient, SecondLineKidneyFields) {
  AppDriver d;
  d.type("70세 60kg");
  Bar bar;
  bar.see(d.click(R"([{"tag":"button","data":{"pbarMore":""}}])"));
  EXPECT_TRUE(has(bar.html, "data-scr-input"));
  EXPECT_TRUE(has(bar.html, "data-sex=\"M\""));
  bar.see(d.send(R"({"type":"change","value":"1.2","path":[{"tag":"input","data":{"scrInput":""}}]})"));
  EXPECT_EQ(d.app.state().renal.scr, 1.2);
  bar.see(d.click(R"([{"tag":"button","data":{"sex":"F"}}])"));
  EXPECT_EQ(d.app.patient().sex, "F");
  EXPECT_TRUE(has(bar.html, "CrCl "));  // computed from creatinine, age, weight and sex
  EXPECT_TRUE(has(bar.html, "신기능 지우기"));
  d.send(R"({"type":"change","value":"abc","path":[{"tag":"input","data":{"scrInput":""}}]})");
  EXPECT_FALSE(d.app.state().renal.scr);
  d.type("4세");
  bar.see(d.click(R"([{"tag":"button","data":{"pbarMore":""}}])"));
  bar.see(d.click(R"([{"tag":"button","data":{"pbarMore":""}}])"));
  EXPECT_FALSE(has(bar.html, "data-sex=")) << "a child has no sex buttons";
}

TEST(AppPatient, ScreenAndCalculatorBoxes) {
  AppDriver d;
  d.type("할머니");
  EXPECT_TRUE(d.app.patient().ageEstimated);
  d.type("세프트리악손");  // a screen previewed in the detail region
  d.send(R"({"type":"change","value":"200","path":[{"tag":"input","data":{"weightInput":""}}]})");
  EXPECT_EQ(d.app.patient().weightKg, 200);
  Seen typedWeight = d.send(R"({"type":"timer","name":"vitals-flush"})");  // the redraw after leaving the box
  int patched = 0;  // the red bar appears without losing the typed box
  for (const auto& r : typedWeight.doc["regions"].GetArray())
    if (std::string("detail") == r["id"].GetString()) patched += r.HasMember("mode") && std::string("patch") == r["mode"].GetString();
  EXPECT_EQ(patched, 1);
  d.send(R"({"type":"change","value":"70","path":[{"tag":"input","data":{"weightInput":""}}]})");
  EXPECT_EQ(d.app.patient().weightKg, 70);
  d.send(R"({"type":"change","value":"18","path":[{"tag":"input","data":{"ageInput":"","ageUnit":"m"}}]})");
  EXPECT_EQ(d.app.patient().ageMonths, 18);
  EXPECT_FALSE(d.app.patient().ageEstimated);  // a typed age is no longer assumed
  d.send(R"({"type":"change","value":"x","path":[{"tag":"input","data":{"weightInput":""}}]})");
  EXPECT_EQ(d.app.patient().weightKg, 70);  // unreadable text leaves the value
  d.send(R"({"type":"change","value":"","path":[{"tag":"input","data":{"weightInput":""}}]})");
  EXPECT_FALSE(d.app.patient().weightKg);  // an emptied box stores absent
  d.send(R"({"type":"change","value":"4","path":[{"tag":"input","data":{"pv":"a"}}]})");
  EXPECT_EQ(d.app.patient().ageMonths, 48);
  d.send(R"({"type":"change","value":"16,5","path":[{"tag":"input","data":{"pv":"w"}}]})");
  EXPECT_EQ(d.app.patient().weightKg, 16.5);
  EXPECT_EQ(d.app.patWords(), "4세 16.5kg 여");  // "할머니" also said the sex
}

}  // namespace tivra::testing
