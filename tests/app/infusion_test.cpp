// The pump calculator through the controller: starting mixtures, rates forward and back, the
// result boxes written without a redraw, and the copied order with its refusals.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "ui/html.h"

namespace tivra::testing {
namespace {

bool has(const std::string& s, const std::string& x) { return s.find(x) != std::string::npos; }
std::string plain(std::string html) {
  std::string t = ui::textOf(html);
  for (size_t at; (at = t.find("&nbsp;")) != std::string::npos;) t.replace(at, 6, " ");
  for (size_t at; (at = t.find("\u00a0")) != std::string::npos;) t.replace(at, 2, " ");
  return t;
}

struct InfDriver : AppDriver {
  std::string drug;
  void open(const std::string& query, const std::string& id) {
    drug = id;
    type(query);
    click("[{\"tag\":\"button\",\"data\":{\"open\":\"drug:" + id + "\"}}]");
  }
  Seen set(const std::string& which, const std::string& value, const char* type = "input", bool checked = false) {
    return send(std::string("{\"type\":\"") + type + "\",\"value\":" + json::quote(value) + ",\"checked\":" +
                (checked ? "true" : "false") + ",\"path\":[{\"tag\":\"" + (which == "unit" ? "select" : "input") +
                "\",\"data\":{\"inf\":\"" + which + "\"}},{\"tag\":\"section\",\"data\":{\"infDrug\":\"" + drug + "\"}}]}");
  }
  // Copies and answers the page's confirmation; the copied text, or "" when refused.
  std::string copy() {
    Seen s = click("[{\"tag\":\"button\",\"data\":{\"infCopy\":\"" + drug + "\"}}]");
    auto text = s.copyText();
    if (auto req = s.copyReq()) copied(*req, true);
    return text.value_or("");
  }
  std::string toast() const { return app.state().toast; }
};

TEST(Infusion, NorepinephrineCardMixtureForwardAndBack) {
  InfDriver d;
  d.open("70kg", "inj_norepinephrine");
  const InfState* s = d.app.infusionState("inj_norepinephrine");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->count, 1);
  EXPECT_EQ(s->dil, 250);
  EXPECT_FALSE(s->incl);  // the card's mixture: the bag is made up to 250 mL
  EXPECT_EQ(s->unit, "mcg/min");
  EXPECT_TRUE(has(plain(d.detail), "노르핀주 4mg/4mL 1개 = 4 mg · 총 250 mL → 16 mcg/mL"));
  d.set("unit", "mcg/kg/min", "change");
  Seen r = d.set("dose", "0.1");
  EXPECT_FALSE(r.region("detail"));  // the dose box keeps its caret: only the result boxes change
  ASSERT_TRUE(r.region("inf-rate"));
  EXPECT_EQ(plain(*r.region("inf-rate")), "26.2 mL/h");  // 26.25 floored on the 0.1 mL/h grid
  r = d.set("rate", "26.2");
  EXPECT_EQ(plain(*r.region("inf-back")), "= 0.0998 mcg/kg/min");
  EXPECT_EQ(d.copy(),
            "노르핀주 4mg/4mL 1개(4 mg) + 희석액으로 총 250 mL (희석액 246 mL) = 16 mcg/mL · 0.1 mcg/kg/min × 70 kg = 26.2 mL/h");
  EXPECT_EQ(d.toast(), "주입 계산을 복사했습니다");
  // Counting the drug's volume: 4 mg in 254 mL, stated with its total.
  r = d.set("incl", "", "change", true);
  EXPECT_TRUE(has(plain(*r.region("inf-mix")), "총 254 mL → 15.748 mcg/mL"));
  EXPECT_TRUE(has(d.copy(), "1개(4 mg) + 희석액 250 mL = 15.748 mcg/mL (총 254 mL) · "));
}

TEST(Infusion, MissingWeightAndDose) {
  InfDriver d;
  d.open("노르핀", "inj_norepinephrine");
  d.set("unit", "mcg/kg/min", "change");
  Seen r = d.set("rate", "10");
  EXPECT_EQ(plain(*r.region("inf-rate")), "체중 —");
  EXPECT_EQ(plain(*r.region("inf-back")), "");  // nothing without the weight
  EXPECT_EQ(d.copy(), "노르핀주 4mg/4mL 1개(4 mg) + 희석액으로 총 250 mL (희석액 246 mL) = 16 mcg/mL");
  EXPECT_EQ(d.toast(), "희석 문구만 복사했습니다 — 체중 · 용량을 넣으면 속도도 같이 복사됩니다");
  // Unreadable or negative doses clear; a negative diluent becomes 0.
  r = d.set("dose", "-1");
  EXPECT_EQ(plain(*r.region("inf-rate")), "체중 —");
  d.set("unit", "mcg/min", "change");
  r = d.set("dose", "abc");
  EXPECT_EQ(plain(*r.region("inf-rate")), "용량을 넣으면 mL/h");
  r = d.set("dil", "-5");
  EXPECT_EQ(d.app.infusionState("inj_norepinephrine")->dil, 0);
}

TEST(Infusion, InsulinIsHighAlert) {
  InfDriver d;
  d.open("인슐린 70kg", "inj_insulin_regular");
  const InfState* s = d.app.infusionState("inj_insulin_regular");
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->count, 0.1);  // a tenth of the 10 mL vial
  EXPECT_TRUE(has(plain(d.detail), "1 mL = 100 U · 총 100 mL → 1 U/mL"));
  EXPECT_EQ(d.copy(), "");
  EXPECT_EQ(d.toast(), "필수 칸: 용량 — 고위험 약은 속도까지 정해져야 복사합니다");
  InfDriver n;
  n.open("인슐린", "inj_insulin_regular");
  EXPECT_EQ(n.copy(), "");
  EXPECT_EQ(n.toast(), "필수 칸: 체중 · 용량 — 고위험 약은 속도까지 정해져야 복사합니다");
  // With a dose it copies: 0.1 U/kg/h × 70 kg = 7 U/h of 1 U/mL.
  d.set("dose", "0.1");
  EXPECT_TRUE(has(d.copy(), "= 7 mL/h"));
}

TEST(Infusion, StandardMixturesOfTheSample) {
  InfDriver m;
  m.open("황산마그네슘", "inj_magnesium");
  EXPECT_TRUE(has(plain(m.detail), "1개 = 2 g · 총 50 mL → 40 mg/mL"));
  EXPECT_TRUE(has(plain(m.detail), "표준 농도(ASHP S4S 성인 지속주입) · 40 mg/mL (2 g/50 mL)"));
  // The copied mixture is what the bag holds: 2 g made up to 50 mL is 40 mg/mL (not 2 g + 50 mL).
  EXPECT_EQ(m.copy(), "황산마그네슘주 10% 20mL 1개(2 g) + 희석액으로 총 50 mL (희석액 30 mL) = 40 mg/mL");
  InfDriver z;
  z.open("미다졸람", "inj_midazolam");
  const InfState* s = z.app.infusionState("inj_midazolam");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->count, 10);
  EXPECT_EQ(s->dil, 0);
  EXPECT_TRUE(s->incl);
  EXPECT_TRUE(has(plain(z.detail), "총 50 mL → 1 mg/mL"));
}

TEST(Infusion, NewPatientClearsTheState) {
  InfDriver d;
  d.open("70kg", "inj_norepinephrine");
  d.set("dil", "100");
  d.send("{\"type\":\"click\",\"path\":[{\"tag\":\"button\",\"data\":{\"newPatient\":\"\"}}]}");
  EXPECT_FALSE(d.app.infusionState("inj_norepinephrine"));
}

}  // namespace
}  // namespace tivra::testing
