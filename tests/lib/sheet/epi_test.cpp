/*
 * Checks how an epinephrine order is recognised and how its dose is written for the syringe.
 * epiKindOf sorts an order into arrest, im or neither from its drug id, text and unit, and epiView
 * then turns a dose range into the large figure, the volume lines, the plain text and the warning
 * for that kind. The kind matters because an arrest dose is shown both diluted and undiluted, a
 * tenfold difference in volume, while an intramuscular dose is never diluted.
 */
#include "lib/sheet/epi.h"

#include <gtest/gtest.h>

using namespace tivra;

TEST(Epi, KindOfALine) {
  // Norepinephrine contains the other drug's name, so it must not match by itself; a text that
  // names both still counts. A unit other than mg, or infusion wording, rules the order out even
  // when it mentions an arrest.
  struct { std::optional<std::string> id; const char* text; const char* unit; std::optional<std::string> kind; } cases[] = {
      {"inj_epinephrine", "심정지 1 mg", "mg", "arrest"},
      {"inj_norepinephrine", "심정지 1 mg", "mg", std::nullopt},
      {std::nullopt, "Epinephrine for cardiac ARREST", "mg", "arrest"},
      {std::nullopt, "에피네프린 VF 소생", "mg", "arrest"},
      {std::nullopt, "노르에피네프린 심정지", "mg", std::nullopt},  // only the other drug named
      {std::nullopt, "NOREPINEPHRINE 또는 epinephrine 무맥", "mg", "arrest"},
      {std::nullopt, "에피네프린 아나필락시스", "mg", "im"},
      {std::nullopt, "adrenaline IM 대퇴", "mg", "im"},
      {std::nullopt, "adrenaline SIMPLE", "mg", std::nullopt},  // "IM" only as a whole word
      {std::nullopt, "에피네프린 근육주사", "mg", "im"},
      {std::nullopt, "에피네프린 심정지", "mcg", std::nullopt},
      {std::nullopt, "에피네프린 지속주입 심정지 후", "mg", std::nullopt},
      {std::nullopt, "epinephrine 0.1 mcg/kg/min arrest", "mg", std::nullopt},
      {"inj_epinephrine", "크룹 네뷸", "mg", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(epiKindOf(c.id, c.text, c.unit), c.kind) << c.text;
}

TEST(Epi, ArrestView) {
  // 0.18 mg is 1.8 mL at the diluted 0.1 mg/mL and 0.18 mL at the undiluted 1 mg/mL.
  auto v = epiView("arrest", {0.18, 0.18});
  EXPECT_EQ(v.big, "0.18 mg");
  EXPECT_EQ(v.mg, 0.18);
  ASSERT_EQ(v.lines.size(), 2u);
  EXPECT_EQ(v.lines[0].rest, "(원액 1 mL + 생리식염수 9 mL) → 1.8 mL");
  EXPECT_EQ(v.lines[1].rest, "→ 0.18 mL");
  EXPECT_EQ(v.plain, "0.18 mg (희석 0.1 mg/mL 1.8 mL — 원액 1 mL + 생리식염수 9 mL / 원액 1 mg/mL이면 0.18 mL)");
  EXPECT_EQ(v.warn, "원액·희석 mL 가 10배 다름 — 주사기에 농도 확인");
  // Volumes passed in are used for the lines, the diluted pair first and the undiluted pair
  // second.
  v = epiView("arrest", {0.1, 0.2}, EpiMl{Pair{1, 2}, Pair{0.1, 0.2}});
  EXPECT_EQ(v.big, "0.1~0.2 mg");
  EXPECT_EQ(v.lines[0].rest, "(원액 1 mL + 생리식염수 9 mL) → 1~2 mL");
  // Volumes are cut down, not rounded: 1.75 mL becomes 1.7 and 0.175 mL becomes 0.17, so the drawn
  // amount stays at or below the dose.
  v = epiView("arrest", {0.01 * 17.5, 0.01 * 17.5});  // 0.175 mg: 1.7 mL diluted, 0.17 mL undiluted
  EXPECT_EQ(v.lines[0].rest, "(원액 1 mL + 생리식염수 9 mL) → 1.7 mL");
  EXPECT_EQ(v.lines[1].rest, "→ 0.17 mL");
}

TEST(Epi, IntramuscularView) {
  auto v = epiView("im", {0.3, 0.5});
  EXPECT_EQ(v.big, "0.3~0.5 mg");
  // For a range, the single mg figure is the upper end.
  EXPECT_EQ(v.mg, 0.5);
  EXPECT_FALSE(v.warn.has_value());
  EXPECT_EQ(v.plain, "0.3~0.5 mg (원액 1 mg/mL 0.3~0.5 mL · 희석하지 않음)");
  EXPECT_EQ(epiView("im", {0.18, 0.18}, EpiMl{std::nullopt, Pair{0.18, 0.18}}).lines[0].rest, "→ 0.18 mL");
}
