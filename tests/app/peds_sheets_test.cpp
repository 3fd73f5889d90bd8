// The paediatric one-sheet, the oral antibiotic sheet and the personal sheet through the controller:
// rows from cards computed as the cards compute them, energies, copy texts with and without a
// patient, missing rows skipped, printing alone, and starring rows.
#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "app/tools/weight_row.h"
#include "app_fixture.h"
#include "lib/calc/labels.h"
#include "lib/calc/weight_row.h"
#include "ui/html.h"

namespace tivra::testing {
namespace {

std::string btn(const std::string& attr, const std::string& value) {
  return "[{\"tag\":\"button\",\"data\":{" + json::quote(attr) + ":" + json::quote(value) + "}}]";
}
bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// The screen's text with the no-break spaces and word joiners of the unit typography made plain.
std::string text(const std::string& html) {
  std::string t = ui::textOf(html), out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 2, "\u00a0") == 0) {
      out += ' ';
      ++i;
    } else if (t.compare(i, 3, "\u2060") == 0) {
      i += 2;
    } else {
      out += t[i];
    }
  }
  return out;
}

const WeightDose& cardRow(const std::string& card, const std::string& label) {
  for (const Card& c : sampleData()->cards)
    if (c.id == card)
      for (const WeightDose& w : c.weight_doses)
        if (w.label == label) return w;
  throw std::runtime_error("no row " + label);
}

struct Sheet : AppDriver {
  // The patient typed as a query, then the sheet opened from the home row.
  void open(const std::string& patient, const std::string& tool = "tool:peds") {
    if (!patient.empty()) type(patient);
    click(btn("open", tool));
  }
  std::string copy() { return app.tools()->pedsCopyText(); }
};

TEST(PedsSheet, RowsFromCardsUseTheCardsNumbers) {
  Sheet d;
  d.open("3세 14kg");
  std::string t = text(d.detail);
  // One column, the entered weight.
  EXPECT_TRUE(has(d.detail, "<th class=\"hl\">14\u00a0kg</th>")) << d.detail;
  // Amiodarone (a card row without a drug record, 50 mg/mL): 5 mg/kg × 14 kg = 70 mg = 1.4 mL.
  const WeightDose& amio = cardRow("c_arrest", "소아 아미오다론");
  WeightRowResult r = computeWeightDose(amio, 14);
  ASSERT_TRUE(r.ml);
  EXPECT_EQ(fmtRange(r.amount), "70");
  EXPECT_EQ(fmtRange(*r.ml), "1.4");
  EXPECT_TRUE(has(t, "소아 아미오다론 ← 심정지")) << t;
  EXPECT_TRUE(has(d.copy(), "  소아 아미오다론: 70 mg = 1.4 mL — 5 mg/kg (최대 300 mg)")) << d.copy();
  // Atropine keeps the card's minimum and maximum: 0.02 × 14 = 0.28 mg = 0.56 mL of 0.5 mg/mL.
  EXPECT_TRUE(has(d.copy(), "  소아 아트로핀 (서맥): 0.28 mg = 0.56 mL — 0.02 mg/kg (최대 0.5 mg)"));
  // The sheet's note is added to the card row's note.
  EXPECT_TRUE(has(t, "최소 0.1 mg, 최대 0.5 mg · 서맥에 산소 · 환기 먼저"));
  // Every row of the sheet is computed at 14 kg; none at another weight.
  EXPECT_FALSE(has(d.detail, "data-col=\"50\u00a0kg\""));
}

TEST(PedsSheet, CapsAndBandsAtTheirEdges) {
  Sheet d;
  // 40 kg: the midazolam IM band "13 kg 초과~40 kg" still gives 5 mg; the adult note shows.
  d.open("40kg");
  EXPECT_TRUE(has(d.copy(), "  미다졸람 IM: 5 mg — 13 kg 초과~40 kg 5 mg · 40 kg 초과 10 mg")) << d.copy();
  EXPECT_TRUE(has(text(d.detail), "40 kg 이상 — 성인 용량 · 상한은 각 카드"));
  // Amiodarone 5 mg/kg reaches its 300 mg maximum at 60 kg: capped.
  Sheet big;
  big.open("61kg");
  EXPECT_TRUE(has(big.copy(), "  소아 아미오다론: 300 mg = 6 mL · 상한 — 5 mg/kg (최대 300 mg)")) << big.copy();
  // At 13 kg (not above 13) midazolam IM is out of every band.
  Sheet small;
  small.open("13kg");
  EXPECT_TRUE(has(small.copy(), "  미다졸람 IM: 구간 밖 —"));
  EXPECT_FALSE(has(text(small.detail), "40 kg 이상 — 성인 용량"));
}

TEST(PedsSheet, EnergiesAtTwentyKilograms) {
  Sheet d;
  d.open("20kg");
  std::string t = text(d.detail);
  EXPECT_TRUE(has(t, "제세동 40 J → 80 J")) << t;
  EXPECT_TRUE(has(t, "이후 ≥ 80 J · 최대 200 J (성인 용량 넘지 않음)"));
  EXPECT_TRUE(has(t, "동기화 전기충격 10~20 J → 40 J"));
  EXPECT_TRUE(has(d.copy(), "\n  제세동 40 J → 80 J (최대 200 J) · 동기화 10~20 J → 40 J\n"));
  // 12.5 kg: halves rounded up to whole joules (25 → 50, 6.25 → 6, 12.5 → 13).
  Sheet odd;
  odd.open("12.5kg");
  EXPECT_TRUE(has(odd.copy(), "  제세동 25 J → 50 J (최대 125 J) · 동기화 6~13 J → 25 J"));
}

TEST(PedsSheet, WithoutAPatientBasesOnly) {
  Sheet d;
  d.open("");
  std::string t = text(d.detail);
  EXPECT_TRUE(has(d.detail, "data-weight=\"10\""));  // the ask box
  EXPECT_TRUE(has(t, "체중이나 나이를 넣으면 이 아이의 약 · 전기충격 · 튜브 · 활력징후가 한 화면에 — 모두 카드와 같은 계산"));
  EXPECT_TRUE(has(t, "체중(또는 나이)을 넣으면 계산합니다"));
  EXPECT_TRUE(has(t, "나이를 넣으면 그 나이의 기관튜브 · 후두경 날 (원문 표)"));
  std::string c = d.copy();
  EXPECT_EQ(c.rfind("소아 응급 한 장 — 체중 · 나이 미입력 · 1970-01-01\n", 0), 0u) << c;
  EXPECT_TRUE(has(c, "  소아 아미오다론: 5 mg/kg (최대 300 mg)\n"));
  EXPECT_TRUE(has(c, "  미다졸람 IM: 13 kg 초과~40 kg 5 mg · 40 kg 초과 10 mg\n"));
  EXPECT_FALSE(has(c, "제세동"));
  EXPECT_FALSE(has(c, "기도:"));
  EXPECT_FALSE(has(c, "활력징후("));
  EXPECT_TRUE(has(c, "\n출처 S6 · S13 · S10 · S18 — 대조 2026-12-15 · 티브라 https://tivra.app"));
}

TEST(PedsSheet, AgeTablesVitalsAndEquipment) {
  Sheet d;
  d.open("2세 12kg");
  std::string t = text(d.detail);
  EXPECT_TRUE(has(t, "기관튜브 (1–2세) 4.5 mm")) << t;
  EXPECT_TRUE(has(t, "후두경 날 직선 1~2"));
  EXPECT_TRUE(has(t, "성문상기도기 2"));
  EXPECT_TRUE(has(t, "수축기 < 74 mmHg 이면 저혈압"));
  std::string c = d.copy();
  EXPECT_TRUE(has(c, "\n활력징후(걸음마기 (1~2세)): 맥박 98~140 · 호흡 22~37 · 수축기 < 74 저혈압\n")) << c;
  EXPECT_TRUE(has(c, "\n기도: 튜브 4.5 mm · 날 직선 1~2 (소아 기관튜브 표 (교과서)) · 성문상기도기 2\n"));
  EXPECT_TRUE(has(c, "\n장비(1~4세): 비위관 10 Fr · 도뇨관 8–10 Fr · 흉관 16–20 Fr · 정맥관 20–22 G\n"));
  // Beyond the table.
  Sheet old;
  old.open("14세 45kg");
  EXPECT_TRUE(has(text(old.detail), "이 나이는 표에 없음"));
  EXPECT_TRUE(has(old.copy(), "\n기도: 성문상기도기 3\n")) << old.copy();
  // Weight only: no age row is picked.
  Sheet w;
  w.open("16kg");
  EXPECT_TRUE(has(text(w.detail), "나이를 넣으면 그 줄을 강조합니다 (체중만으로는 나이 구간을 고르지 않음)"));
  EXPECT_TRUE(has(text(w.detail), "16 kg · 나이 미입력"));
}

TEST(PedsSheet, AssessmentTriangleReadsCombinations) {
  Sheet d;
  d.open("");
  EXPECT_TRUE(has(text(d.detail), "이상이 있는 변을 누르세요 — 세 변 다 정상이면 안정"));
  d.click(btn("pat", "app"));
  d.click(btn("pat", "circ"));
  EXPECT_TRUE(has(d.detail, "<b>쇼크</b>"));
  EXPECT_TRUE(has(d.detail, "data-open=\"card:c_septic_shock\">12. 패혈성 쇼크 ›"));
  d.click(btn("pat", "circ"));
  EXPECT_TRUE(has(text(d.detail), "겉모습 이상 — 표의 조합이 아님"));
}

TEST(PedsSheet, PrintsAloneAndAlwaysTakesTheClassOff) {
  Sheet d;
  d.open("4세 16kg");
  Seen p = d.click(btn("pedsPrint", ""));
  ASSERT_EQ(p.effects("printPage").size(), 1u);
  EXPECT_TRUE(has(protocol::write(d.app.handle(*protocol::readEvent("{\"type\":\"timer\",\"name\":\"none\"}"))), "\"classes\":[]"));
  std::string frame = protocol::write([&] {
    auto e = protocol::readEvent("{\"type\":\"click\",\"path\":" + btn("pedsPrint", "") + "}");
    return d.app.handle(*e);
  }());
  EXPECT_TRUE(has(frame, "{\"id\":\":root\",\"name\":\"print-peds\",\"on\":true}")) << frame;
  rapidjson::Document doc;
  doc.Parse(frame.c_str());
  long req = 0;
  for (const auto& e : doc["effects"].GetArray())
    if (std::string("printPage") == e["kind"].GetString()) req = e["req"].GetInt64();
  ASSERT_TRUE(d.app.tools()->printing());
  // A failed print takes the class off at once.
  std::string done = protocol::write(d.app.handle(*protocol::readEvent(
      "{\"type\":\"printed\",\"req\":" + std::to_string(req) + ",\"ok\":false}")));
  EXPECT_TRUE(has(done, "{\"id\":\":root\",\"name\":\"print-peds\",\"on\":false}"));
  EXPECT_FALSE(d.app.tools()->printing());
  // Without an answer, the 60-second timer takes it off.
  Seen again = d.click(btn("pedsPrint", ""));
  EXPECT_TRUE(has(again.effects("setTimer").at(0), "\"ms\":60000"));
  std::string late = protocol::write(d.app.handle(*protocol::readEvent("{\"type\":\"timer\",\"name\":\"peds-print\"}")));
  EXPECT_TRUE(has(late, "\"on\":false"));
}

TEST(PedsSheet, CopyButtonCopiesTheSheet) {
  Sheet d;
  d.open("4세 16kg");
  Seen c = d.click(btn("pedsCopy", ""));
  EXPECT_EQ(c.copyText().value_or(""), d.copy());
  EXPECT_EQ(d.copy().rfind("소아 응급 한 장 — 16 kg · 4세 · ", 0), 0u);
  EXPECT_TRUE(has(d.copied(*c.copyReq(), true).region("toast").value_or(""), "소아 응급 한 장을 복사했습니다"));
  // The estimate from the age is marked.
  Sheet est;
  est.open("4세");
  EXPECT_EQ(est.copy().rfind("소아 응급 한 장 — 16 kg (나이로 추정) · 4세 · ", 0), 0u) << est.copy();
  EXPECT_TRUE(has(text(est.detail), "▲ 나이로 추정 — 실측을 넣으세요"));
}

TEST(PedsSheet, MissingFileAndMissingCardRows) {
  auto data = std::make_shared<AppData>(*sampleData());
  data->peds = R"({"sections":[{"id":"resus","toc":"t","title":"소생","rows":[
    {"card":"c_arrest","label":"없는 줄"},{"card":"nope","label":"소아 아미오다론"},
    {"card":"c_arrest","label":"소아 아미오다론"}]}]})";
  data->peds_abx.reset();
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  auto open = [&](const std::string& tool) {
    return Seen(app.handle(*protocol::readEvent("{\"type\":\"click\",\"path\":" + btn("open", tool) + "}")))
        .region("detail")
        .value_or("");
  };
  std::string sheet = open("tool:peds");
  EXPECT_TRUE(has(sheet, "소아 아미오다론"));
  EXPECT_FALSE(has(sheet, "없는 줄"));
  EXPECT_TRUE(has(app.tools()->pedsCopyText(), "소생:\n  소아 아미오다론: 5 mg/kg (최대 300 mg)\n출처"));
  EXPECT_TRUE(has(open("tool:pabx"), "소아 항생제 한 장 데이터가 없습니다."));
}

TEST(PedsSheet, SeveralConcentrationsNotChosenShowNoVolume) {
  // Midazolam has products of several concentrations: until one is chosen, milligrams only.
  Sheet d;
  d.open("4세 16kg");
  EXPECT_TRUE(has(d.copy(), "  미다졸람 IV: 1.6~3.2 mg — 0.1~0.2 mg/kg (최대 10 mg)\n")) << d.copy();
  const Drug* mid = nullptr;
  for (const Drug& x : sampleData()->drugs)
    if (x.id == "inj_midazolam") mid = &x;
  ASSERT_TRUE(mid);
  const Product* one = nullptr;
  for (const Product& p : mid->products)
    if (p.mg_per_ml == 1) one = &p;
  ASSERT_TRUE(one);
  // Choosing the 1 mg/mL product decides the volume.
  d.app.tools()->openPill(one->item_seq);  // opens the drug with that product chosen
  d.click(btn("open", "tool:peds"));
  EXPECT_TRUE(has(d.copy(), "  미다졸람 IV: 1.6~3.2 mg = 1.6~3.2 mL (" + productDisplayName(*one) + ") — ")) << d.copy();
}

// ---- Antibiotic sheet ----

TEST(PedsAbx, ItemsForTheChildAndAMissingRegimenSkipped) {
  Sheet d;
  d.open("4세 16kg", "tool:pabx");
  std::string t = text(d.detail);
  EXPECT_TRUE(has(t, "소아 경구 항생제 한 장"));
  EXPECT_TRUE(has(t, "2차 · 최근 30일 내 아목시실린"));
  // The urinary section lists one item: the row pointing at a missing regimen is skipped.
  size_t uti = d.detail.find("요로감염 (경구 가능)");
  ASSERT_NE(uti, std::string::npos);
  EXPECT_TRUE(has(d.detail.substr(uti, 200), "<span class=\"row-r\">1"));
  EXPECT_FALSE(has(t, "12세 이상 · 40 kg 이상"));
  Sheet teen;
  teen.open("12세", "tool:pabx");
  EXPECT_TRUE(has(text(teen.detail), "12세 이상 · 40 kg 이상 — 성인 용량은 각 세트")) << text(teen.detail);
  Sheet none;
  none.open("", "tool:pabx");
  EXPECT_TRUE(has(text(none.detail), "체중(나이)을 넣으면 모든 줄이 이 아이의 mL 로 계산됩니다"));
}

// ---- Personal sheet ----

TEST(MineSheet, StarringACardRowPutsItOnThePersonalSheet) {
  Sheet d;
  d.type("20kg");
  Seen s = d.click(btn("mine", "card:c_anaphylaxis:에피네프린 IM"));
  EXPECT_TRUE(has(s.region("toast").value_or(""), "내 한 장에 넣었습니다 (1줄)"));
  EXPECT_EQ(d.app.prefs().mine, std::vector<std::string>{"card:c_anaphylaxis:에피네프린 IM"});
  // Kept on the device.
  EXPECT_TRUE(has(d.mem.storage.get("omsel.prefs.v1").value_or(""), "card:c_anaphylaxis:에피네프린 IM"));
  d.click(btn("open", "tool:mine"));
  std::string t = text(d.detail);
  EXPECT_TRUE(has(t, "에피네프린 IM1 ← 3a. 아나필락시스")) << t;  // with its source number
  EXPECT_TRUE(has(d.detail, "title=\"내 한 장에서 빼기\""));
  // 0.01 mg/kg × 20 kg = 0.2 mg, the epinephrine view.
  std::string c = d.app.tools()->mineCopyText();
  EXPECT_EQ(c.rfind("내 한 장 · 20 kg\n에피네프린 IM: 0.2 mg", 0), 0u) << c;
  EXPECT_TRUE(has(c, " — 3a. 아나필락시스\n(숫자 · 출처는 각 카드 · 소아 응급 한 장의 것 — 티브라 1970-01-01)"));
  // Un-starring.
  Seen off = d.click(btn("mine", "card:c_anaphylaxis:에피네프린 IM"));
  EXPECT_TRUE(has(off.region("toast").value_or(""), "내 한 장에서 뺐습니다"));
  EXPECT_TRUE(has(text(d.detail), "아직 고른 줄이 없습니다"));
  EXPECT_TRUE(has(d.detail, "data-mine-copy=\"\" disabled"));
}

TEST(MineSheet, SixtyRowsAtMostAndUnresolvableKeysSkipped) {
  Sheet d;
  for (int i = 0; i < 60; ++i) d.click(btn("mine", "card:nowhere:row " + std::to_string(i)));
  d.click(btn("mine", "peds:resus:소아 아미오다론"));
  const auto& mine = d.app.prefs().mine;
  ASSERT_EQ(mine.size(), 60u);
  EXPECT_EQ(mine.front(), "card:nowhere:row 1");
  EXPECT_EQ(mine.back(), "peds:resus:소아 아미오다론");
  d.type("10kg");
  d.click(btn("open", "tool:mine"));
  // Only the one resolvable row is drawn and copied: 5 × 10 = 50 mg = 1 mL.
  std::string c = d.app.tools()->mineCopyText();
  EXPECT_EQ(c, "내 한 장 · 10 kg\n소아 아미오다론: 50 mg = 1 mL — 소아 응급 한 장 · 소생\n"
               "(숫자 · 출처는 각 카드 · 소아 응급 한 장의 것 — 티브라 1970-01-01)");
  // Without a weight: the basis.
  Sheet bare;
  bare.click(btn("mine", "peds:seizure:미다졸람 IM"));
  EXPECT_TRUE(has(bare.app.tools()->mineCopyText(), "\n미다졸람 IM: 13 kg 초과~40 kg 5 mg · 40 kg 초과 10 mg — 소아 응급 한 장 · 경련\n"));
}

}  // namespace
}  // namespace tivra::testing
