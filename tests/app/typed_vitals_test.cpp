// Timing of patient values typed into the screens' boxes: one typing timer shared by every patient
// box (240 ms, 350 ms in a calculator's box), the redraw 400 ms after leaving a box that the next
// redraw cancels, and Enter applying at once; each redraw patches around the focused box.
#include <functional>

#include <gtest/gtest.h>

#include "app_fixture.h"

namespace tivra::testing {
namespace {

const char* kWeight = R"({"weightInput":""})";
const char* kAgeYears = R"({"ageInput":""})";

// A field event in the box with these data attributes (which also has the focus).
std::string fieldEvent(const std::string& type, const std::string& data, const std::string& value, bool inBar = false) {
  std::string node = R"({"tag":"input","data":)" + data + "}";
  std::string path = "[" + node + (inBar ? R"(,{"tag":"div","id":"pbar","data":{}})" : "") + "]";
  return R"({"type":")" + type + R"(","value":)" + json::quote(value) + R"(,"path":)" + path + R"(,"focus":)" + node +
         (inBar ? R"(,"focusIn":["pbar"])" : "") + "}";
}
Seen input(AppDriver& d, const std::string& data, const std::string& value, bool inBar = false) {
  return d.send(fieldEvent("input", data, value, inBar));
}
Seen change(AppDriver& d, const std::string& data, const std::string& value, bool inBar = false) {
  return d.send(fieldEvent("change", data, value, inBar));
}
// A timer that fires; `focus` is the focused element as the page reports it with every event.
Seen timer(AppDriver& d, const std::string& name, const std::string& focus = "null") {
  return d.send(R"({"type":"timer","name":")" + name + R"(","focus":)" + focus + "}");
}
Seen enter(AppDriver& d, const std::string& data, bool composing = false) {
  std::string node = R"({"tag":"input","data":)" + data + "}";
  return d.send(R"({"type":"key","key":"Enter","keyCode":)" + std::string(composing ? "229" : "13") +
                R"(,"composing":)" + (composing ? "true" : "false") + R"(,"path":[)" + node + R"(],"focus":)" + node + "}");
}

// The mode the detail region was sent with in this frame, or nullopt when it was not redrawn.
std::optional<std::string> detailMode(const Seen& s) {
  for (const auto& r : s.doc["regions"].GetArray())
    if (std::string("detail") == r["id"].GetString())
      return r.HasMember("mode") && r["mode"].IsString() ? std::string(r["mode"].GetString()) : std::string();
  return std::nullopt;
}
bool redrew(const Seen& s) { return s.doc["regions"].GetArray().Size() > 0; }
bool hasEffect(const Seen& s, const std::string& kind, const std::string& part) {
  for (const std::string& e : s.effects(kind))
    if (e.find(part) != std::string::npos) return true;
  return false;
}

// A 4-year-old and a screen previewed in the detail region: a weight of 60 kg is held back (red)
// and the screen shows its red bar, so the detail region changes with the weight.
void openScreen(AppDriver& d) {
  d.type("4세");
  d.type("세프트리악손");  // a drug without sheet rows: its classic screen
}

TEST(TypedVitals, TwoQuickKeystrokesRedrawOnceWithTheWholeNumber) {
  AppDriver d;
  openScreen(d);
  Seen one = input(d, kWeight, "1");
  EXPECT_TRUE(hasEffect(one, "setTimer", R"("name":"typing","ms":240)"));
  EXPECT_FALSE(redrew(one));
  EXPECT_FALSE(d.app.patient().weightKg) << "nothing is read before the pause";
  Seen two = input(d, kWeight, "18");
  EXPECT_TRUE(hasEffect(two, "setTimer", R"("name":"typing","ms":240)"));  // restarts the one timer
  EXPECT_FALSE(redrew(two));
  EXPECT_FALSE(d.app.patient().weightKg);
  Seen fired = timer(d, "typing");
  EXPECT_EQ(d.app.patient().weightKg, 18);
  EXPECT_NE(fired.region("pbar").value_or("").find(">18 kg<"), std::string::npos);
  // A late copy of the same timer, or the same value again, draws nothing more.
  EXPECT_FALSE(redrew(timer(d, "typing")));
  input(d, kWeight, "18");
  EXPECT_FALSE(redrew(timer(d, "typing")));
  // A red weight brings the screen's red bar: patched around the focused box.
  input(d, kWeight, "6");
  input(d, kWeight, "60");
  EXPECT_EQ(detailMode(timer(d, "typing")), "patch");  // the focused box, caret and composition stay
  EXPECT_EQ(d.app.patient().weightKg, 60);
}

TEST(TypedVitals, EachBoxItsDelayAndItsValue) {
  struct Case {
    const char* data;
    const char* text;
    int ms;
    std::function<bool(const App&)> stored;
  };
  const Case cases[] = {
      {R"({"weightInput":""})", "18", 240, [](const App& a) { return a.patient().weightKg == 18.0; }},
      {R"({"ageInput":"","ageUnit":"m"})", "18", 240, [](const App& a) { return a.patient().ageMonths == 18; }},
      {R"({"ageInput":""})", "5", 240, [](const App& a) { return a.patient().ageMonths == 60; }},
      {R"({"heightInput":""})", "110", 240, [](const App& a) { return a.patient().heightCm == 110.0; }},
      {R"({"pv":"w"})", "16,5", 350, [](const App& a) { return a.patient().weightKg == 16.5; }},
      {R"({"pv":"a"})", "5,5", 350, [](const App& a) { return a.patient().ageMonths == 66; }},
      {R"({"scrInput":""})", "1.2", 240, [](const App& a) { return a.state().renal.scr == 1.2; }},
      {R"({"egfrInput":""})", "40", 240, [](const App& a) { return a.state().renal.egfr == 40.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    AppDriver d;
    openScreen(d);
    Seen typed = input(d, c.data, c.text);
    EXPECT_TRUE(hasEffect(typed, "setTimer", R"("name":"typing","ms":)" + std::to_string(c.ms) + "}"));
    EXPECT_FALSE(c.stored(d.app));
    Seen fired = timer(d, "typing");
    EXPECT_TRUE(c.stored(d.app));
    EXPECT_TRUE(redrew(fired));
  }
}

TEST(TypedVitals, AKeystrokeInAnotherBoxCancelsThePendingOne) {
  AppDriver d;
  openScreen(d);
  input(d, kWeight, "18");
  Seen other = input(d, kAgeYears, "5");
  EXPECT_TRUE(hasEffect(other, "setTimer", R"("name":"typing")"));
  timer(d, "typing");
  EXPECT_EQ(d.app.patient().ageMonths, 60);
  EXPECT_FALSE(d.app.patient().weightKg) << "the weight's pending read was replaced";
  // Leaving the weight box still commits what it holds.
  change(d, kWeight, "18");
  EXPECT_EQ(d.app.patient().weightKg, 18);
}

TEST(TypedVitals, LeavingABoxRedrawsAfter400MsUnlessAnotherRedrawComesFirst) {
  AppDriver d;
  openScreen(d);
  input(d, kWeight, "6");
  Seen left = change(d, kWeight, "60");
  EXPECT_EQ(d.app.patient().weightKg, 60);  // read at once
  EXPECT_FALSE(redrew(left));                // drawn later: the user may be pressing a button
  EXPECT_TRUE(hasEffect(left, "clearTimer", R"("name":"typing")"));
  EXPECT_TRUE(hasEffect(left, "setTimer", R"("name":"vitals-flush","ms":400)"));
  EXPECT_FALSE(redrew(timer(d, "typing"))) << "the typing timer was cancelled";
  EXPECT_EQ(detailMode(timer(d, "vitals-flush")), "patch");

  // A redraw in between cancels the flush.
  change(d, kWeight, "25");
  Seen click = d.click(R"([{"tag":"button","data":{"days":"5"}}])");
  EXPECT_TRUE(hasEffect(click, "clearTimer", R"("name":"vitals-flush")"));
  EXPECT_FALSE(redrew(timer(d, "vitals-flush")));

  // An unchanged or unreadable value schedules nothing.
  EXPECT_TRUE(change(d, kWeight, "25").effects("setTimer").empty());
  EXPECT_TRUE(change(d, kWeight, "x").effects("setTimer").empty());
  EXPECT_EQ(d.app.patient().weightKg, 25);
}

// The bar is never redrawn under the user's typing; the first event after the box is left draws it.
TEST(TypedVitals, TheBarWaitsWhileItsBoxHasTheFocus) {
  const std::string scrBox = R"({"tag":"input","data":{"scrInput":""}},"focusIn":["pbar"])";
  const std::string egfrBox = R"({"tag":"input","data":{"egfrInput":""}},"focusIn":["pbar"])";
  AppDriver d;
  d.type("70세 60kg");
  d.click(R"([{"tag":"button","data":{"pbarMore":""}}])");
  input(d, R"({"scrInput":""})", "1.2", true);
  Seen typed = timer(d, "typing", scrBox);
  EXPECT_EQ(d.app.state().renal.scr, 1.2);
  EXPECT_FALSE(typed.region("pbar")) << "not under the typing";
  // Tab to the eGFR box: the committed value waits for its redraw, still inside the bar.
  Seen left = change(d, R"({"scrInput":""})", "1.2", true);
  EXPECT_FALSE(left.region("pbar"));
  EXPECT_FALSE(timer(d, "vitals-flush", egfrBox).region("pbar"));
  // A click outside: that event draws the bar with the clearance.
  Seen outside = d.click(R"([{"tag":"main","id":"detail","data":{}}])");
  EXPECT_NE(outside.region("pbar").value_or("").find("CrCl "), std::string::npos);
  EXPECT_FALSE(d.type("모르핀").region("pbar")) << "drawn once";
  // A button or the dialysis box of the bar holds nothing back.
  Seen dialysis = d.send(R"({"type":"change","checked":true,"path":[{"tag":"input","data":{"dialysis":""}},)"
                         R"({"tag":"div","id":"pbar","data":{}}],"focus":{"tag":"input","data":{"dialysis":""}},"focusIn":["pbar"]})");
  EXPECT_NE(dialysis.region("pbar").value_or("").find("투석"), std::string::npos);
  Seen sex = d.send(R"({"type":"click","path":[{"tag":"button","data":{"sex":"F"}},{"tag":"div","id":"pbar","data":{}}],)"
                    R"("focus":{"tag":"button","data":{"sex":"F"}},"focusIn":["pbar"]})");
  EXPECT_NE(sex.region("pbar").value_or("").find("data-sex=\"F\" aria-pressed=\"true\""), std::string::npos);
}

TEST(TypedVitals, EnterAppliesAtOnce) {
  AppDriver d;
  openScreen(d);
  input(d, kWeight, "60");
  Seen screenBox = enter(d, kWeight);
  EXPECT_TRUE(screenBox.prevent());
  EXPECT_EQ(d.app.patient().weightKg, 60);
  EXPECT_TRUE(detailMode(screenBox));
  EXPECT_TRUE(hasEffect(screenBox, "clearTimer", R"("name":"typing")"));
  EXPECT_FALSE(screenBox.effects("blur").empty()) << "further typing goes to the search box";
  EXPECT_FALSE(redrew(timer(d, "typing")));

  input(d, R"({"pv":"w"})", "20");
  Seen calcBox = enter(d, R"({"pv":"w"})");
  EXPECT_TRUE(calcBox.prevent());
  EXPECT_EQ(d.app.patient().weightKg, 20);
  EXPECT_EQ(detailMode(calcBox), "patch");  // the calculator's box keeps the focus
  EXPECT_TRUE(calcBox.effects("blur").empty());

  input(d, kWeight, "30");
  Seen composing = enter(d, kWeight, true);
  EXPECT_FALSE(composing.prevent());
  EXPECT_EQ(d.app.patient().weightKg, 20);  // still waiting for the pause
  timer(d, "typing");
  EXPECT_EQ(d.app.patient().weightKg, 30);
}

}  // namespace
}  // namespace tivra::testing
