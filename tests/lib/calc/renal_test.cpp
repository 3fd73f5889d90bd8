/*
 * Checks the way from a kidney rule file to the answer for one patient. The JSON in kRules is read
 * once into a shared constant index, and entry() takes a drug's rules from it. renalFor then works
 * out which kidney value is usable, picks the band, and lets criteria, dialysis, regimen and
 * product change the outcome. The smaller steps (clearance, status, band choice, range text) are
 * also tested alone, since an error there would shift the combined results.
 */
#include "lib/calc/renal.h"

#include <stdexcept>

#include <gtest/gtest.h>

using namespace tivra;

namespace {

// The tests depend on details of these rules, such as band order, sources and missing fields.
// Seven entries are usable; the one without a drug and the bare number 5 are there to be skipped.
// The last nsaid criterion has an empty condition, which must never count as met.
const char* kRules = R"({
  "_schema": "renal test", "formulas": {}, "gfr_categories": {"rows": []},
  "entries": [
    {"drug": "vanco", "basis": "crcl", "sources": ["S1"],
     "bands": [
       {"min": 50, "action": "usual", "text": "통상", "sources": ["S1"]},
       {"min": 30, "max": 50, "action": "reduce", "text": "감량", "quote": "q", "sources": ["S2"],
        "rx": {"mg_per_dose": [250, 500], "times_per_day": 2}},
       {"max": 30, "action": "interval", "text": "간격", "rx": {"interval_h": 24}}]},
    {"drug": "apixaban", "basis": "crcl",
     "bands": [{"min": 15, "action": "usual", "text": "통상"}, {"max": 15, "action": "avoid", "text": "금기"}],
     "criteria": [{"any_of": {"n": 2, "of": [{"age_min": 80}, {"weight_max": 60}, {"scr_min": 1.5}]},
                   "action": "reduce", "text": "2.5 mg 1일 2회", "sources": ["S9"], "rx": {"mg_per_dose": 2.5}}]},
    {"drug": "metformin", "basis": "egfr", "sources": ["S3"],
     "bands": [{"min": 45, "action": "usual", "text": "통상"},
               {"min": 30, "max": 45, "action": "avoid", "when": "start", "text": "시작 금지"},
               {"max": 30, "action": "avoid", "text": "금기"}]},
    {"drug": "nsaid", "basis": "none",
     "bands": [{"min": 30, "action": "caution", "text": "주의"},
               {"max": 30, "action": "avoid", "text": "중증 금기", "mapped_from": "unnumbered_severe"}],
     "criteria": [{"if": {"scr_gt": 1.5}, "or": {"scr_umol_min": 150}, "action": "caution", "text": "Cr 상승",
                   "rx": {"max_mg_per_day": 1200}},
                  {"if": {"k_min": 5}, "action": "avoid", "text": "고칼륨"},
                  {"if": {}, "action": "avoid", "text": "빈 조건"}]},
    {"drug": "scrOnly", "basis": "scr", "criteria": [{"if": {"scr_gt": 1.5}, "action": "avoid", "text": "Cr 1.5 초과 금기"}]},
    {"drug": "lev", "basis": "either", "regimens": ["r1"],
     "bands": [{"min": 50, "action": "usual", "text": "통상"}, {"max": 50, "action": "reduce", "text": "감량"}],
     "dialysis": {"action": "reduce", "text": "투석 후 추가", "sources": ["S5"], "rx": {"mg_per_dose": 500}},
     "regimen_bands": [{"regimens": ["r2"], "bands": [{"max": 80, "max_incl": true, "action": "interval", "text": "r2 간격"},
                                                       {"min": 80, "action": "usual", "text": "r2 통상"}]}],
     "variants": [{"products_re": "서방", "note": "서방정", "bands": [{"max": 30, "action": "avoid", "text": "서방 금기"},
                                                                   {"min": 30, "action": "usual", "text": "서방 통상"}]}]},
    {"drug": "tdmDrug", "basis": "crcl", "bands": [{"action": "tdm", "text": "혈중농도로 조절"}],
     "criteria": [{"if": {"age_min": 18}, "action": "avoid", "text": "never replaces tdm"}]},
    {"basis": "crcl", "bands": []}, 5
  ],
  "badges": [{"drug": "vanco", "below": 50, "dialysis": true, "text": "TDM 권장", "sources": ["S7"]},
             {"drug": "nobody", "below": 50, "text": "dropped"}]
})";

const RenalIndex& index() {
  // Built on first use and then shared by the tests, which is fine because it is only read.
  static RenalIndex idx(readRenalFile(kRules).value_or(RenalFile{}));  // unreadable: every entry is missing
  return idx;
}

// The entry of a drug; a missing one fails the test that asks, not the whole binary.
RenalEntry entry(const char* drug) {
  auto e = index().get(drug);
  if (!e) throw std::runtime_error(std::string("no kidney entry ") + drug);
  return *e;
}

// The text of the band that holds the value, or "(none)".
std::string bandText(const std::vector<RenalBand>& bands, double value) {
  const RenalBand* b = pickRenalBand(bands, value);
  return b ? b->text : "(none)";
}

// Has everything a computed clearance needs but no eGFR. Ages are in months throughout, hence the
// "* 12" in the calls.
RenalPatient adult(double scr, double kg = 70, const char* sex = "M", double months = 65 * 12) {
  RenalPatient p;
  p.scrMgDl = scr;
  p.weightKg = kg;
  p.sex = sex;
  p.ageMonths = months;
  return p;
}

// Leaves out creatinine, weight and sex, so no clearance can be computed and a rule based on it
// must either fall back on eGFR or ask for input.
RenalPatient egfrOnly(double egfr) {
  RenalPatient p;
  p.egfr = egfr;
  p.ageMonths = 600;
  return p;
}

}  // namespace

// Bad items are dropped one by one, while a text that is not a JSON object is refused as a whole.
// A badge is joined to its entry only by get(), and one for an unknown drug disappears.
TEST(RenalFile, ReaderSkipsBadItemsAndDropsOrphanBadges) {
  EXPECT_EQ(index().all().size(), 7u);  // the entry without a drug and the number are skipped
  EXPECT_TRUE(entry("vanco").badge.has_value());
  EXPECT_FALSE(index().all()[0].badge.has_value());  // `all` has no badges
  EXPECT_FALSE(index().get("nobody").has_value());
  EXPECT_FALSE(readRenalFile("[1,2]").has_value());
  EXPECT_FALSE(readRenalFile("{\"entries\": ").has_value());
  // Wrongly typed lists read as empty lists, so the result is a valid file without entries.
  auto empty = readRenalFile("{\"entries\": {\"drug\": 1}, \"badges\": 3}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->entries.empty());
  auto withRefs = readRenalFile(R"({"entries":[{"drug":"d","bands":[{"rx":{"regimen_ref":"a"}},
      {"rx":{"regimen_ref":"a"}}],"variants":[{"bands":[{"rx":{"regimen_ref":"b"}}]}],
      "criteria":[{"rx":{"regimen_ref":"c"}}]}]})");
  ASSERT_TRUE(withRefs.has_value());
  ASSERT_EQ(withRefs->entries.size(), 1u);
  // References are collected from bands, variants and criteria in that order, not in the order of
  // the JSON, and a repeated id appears once.
  auto refs = renalRegimenRefs(withRefs->entries[0]);
  EXPECT_EQ(refs, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Renal, CockcroftGault) {
  struct { std::optional<double> age, kg, scr; const char* sex; std::optional<double> out; } cases[] = {
      {65, 70, 2.5, "M", 29.2}, {65, 70, 2.5, "F", 24.8}, {18, 70, 3, "M", 39.5},
      {17.9, 70, 3, "M", std::nullopt}, {65, 0, 1, "M", std::nullopt}, {65, 70, 0, "M", std::nullopt},
      {std::nullopt, 70, 1, "M", std::nullopt}, {40, 60, 1, "F", 70.8},
  };
  for (auto& c : cases) EXPECT_EQ(cockcroftGault(c.age, c.kg, c.scr, std::string(c.sex)), c.out) << *c.kg;
}

TEST(Renal, StatusCollectsWhatTheClearanceNeeds) {
  RenalPatient unknownSex = adult(2.5);
  unknownSex.sex.reset();
  auto s = renalStatus(unknownSex);
  EXPECT_FALSE(s.crcl.has_value());
  EXPECT_EQ(s.crclNeeds, "성별");
  EXPECT_EQ(s.missing, (std::vector<std::string>{"성별"}));
  // With only the sex unknown, the clearance is computed for both, female first, which gives the
  // lower and upper end.
  EXPECT_EQ(s.crclBySex, (Pair{24.8, 29.2}));

  RenalPatient estimated = adult(2.5);
  // An estimated weight counts as missing: the clearance asks for a measured one. That also rules
  // out the range by sex, which needs the weight.
  estimated.weightEstimated = true;
  s = renalStatus(estimated);
  EXPECT_EQ(s.crclNeeds, "실측 체중");
  EXPECT_EQ(s.missing, (std::vector<std::string>{"체중"}));
  EXPECT_FALSE(s.crclBySex.has_value());

  // Creatinine alone is enough to count as entered, even though no clearance follows from it. The
  // missing inputs are named in a fixed order: age, weight, sex.
  RenalPatient nothing;
  nothing.scrMgDl = 1.2;
  s = renalStatus(nothing);
  EXPECT_TRUE(s.entered);
  EXPECT_EQ(s.crclNeeds, "나이 · 실측 체중 · 성별");
  EXPECT_EQ(s.missing, (std::vector<std::string>{"나이", "체중", "성별"}));

  RenalPatient typed = adult(2.5);
  typed.crcl = 42;
  EXPECT_EQ(renalStatus(typed).crcl, 42);  // a typed clearance wins over the computed one

  // At 17 no clearance is computed although every input is there. The eGFR is rounded to one
  // decimal, 29.96 to 30.0.
  RenalPatient teen = adult(3, 70, "M", 17 * 12);
  teen.egfr = 29.96;
  s = renalStatus(teen);
  EXPECT_TRUE(s.child);
  EXPECT_FALSE(s.crcl.has_value());
  EXPECT_EQ(s.egfr, 30.0);  // eGFR is read for a child too

  RenalPatient none;
  EXPECT_FALSE(renalStatus(none).entered);
  // Dialysis counts as kidney information without any number.
  none.dialysis = true;
  EXPECT_TRUE(renalStatus(none).entered);
}

// The value is rounded to one decimal before the limits are compared: 49.99 becomes 50.0 and
// reaches the upper band, 49.94 becomes 49.9 and does not. Comparing the raw value would disagree
// with the number shown.
TEST(Renal, BandChoiceAndRangeText) {
  auto bands = entry("vanco").bands;
  struct { double v; const char* text; } cases[] = {
      {29.96, "감량"}, {29.94, "간격"}, {50, "통상"}, {49.99, "통상"}, {49.94, "감량"}, {0, "간격"},
  };
  for (auto& c : cases) EXPECT_EQ(bandText(bands, c.v), c.text) << c.v;
  EXPECT_EQ(bandText(entry("lev").regimenBands[0].bands, 80), "r2 간격");  // inclusive max
  // Listed from low to high: the maximum is excluded, the next band's minimum included.
  std::vector<RenalBand> rising = {RenalBand{std::nullopt, 30}, RenalBand{30, 60}, RenalBand{60, std::nullopt}};
  rising[0].text = "낮음";
  rising[1].text = "중간";
  rising[2].text = "높음";
  struct { double v; const char* text; } edges[] = {{29.94, "낮음"}, {29.96, "중간"}, {30, "중간"}, {59.9, "중간"}, {60, "높음"}};
  for (auto& c : edges) EXPECT_EQ(bandText(rising, c.v), c.text) << c.v;
  EXPECT_EQ(pickRenalBand({}, 10), nullptr);

  // An excluded maximum gets the suffix for "under", and an inclusive one doesn't. The asterisk
  // marks a band whose limit was mapped from wording without a number.
  RenalBand both{30, 50}, incl{std::nullopt, 80, true}, below{std::nullopt, 30}, above{60, std::nullopt}, all;
  RenalBand mapped{std::nullopt, 30};
  mapped.mappedFrom = "unnumbered_severe";
  RenalBand bothIncl{30, 50, true};
  struct { RenalBand b; const char* kind; const char* out; } texts[] = {
      {both, "crcl", "CrCl 30–50미만"}, {below, "crcl", "CrCl <30"}, {above, "crcl", "CrCl ≥60"},
      {incl, "egfr", "eGFR ≤80"}, {all, "egfr", "eGFR 전체"}, {mapped, "egfr", "eGFR <30*"},
      {bothIncl, "crcl", "CrCl 30–50"},
  };
  for (auto& t : texts) EXPECT_EQ(renalRangeText(t.b, t.kind), t.out);
}

TEST(Renal, AdultsOnly) {
  auto e = entry("vanco");
  // One month before 18 years the rules do not apply at all; from exactly 18 they do.
  EXPECT_FALSE(renalFor(e, adult(3, 70, "M", 17 * 12 + 11)).applies);
  auto r = renalFor(e, adult(3, 70, "M", 18 * 12));
  EXPECT_TRUE(r.applies);
  // (140 - 18) × 70 / (72 × 3) = 39.5, which lies in the 30 to 50 band.
  EXPECT_EQ(r.value, 39.5);
  EXPECT_EQ(r.action, "reduce");
  EXPECT_EQ(r.range, "CrCl 30–50미만");
  // The band's own sources replace those of the entry, which lists S1.
  EXPECT_EQ(r.sources, (std::vector<std::string>{"S2"}));
  EXPECT_FALSE(renalFor(e, RenalPatient{}).applies);  // nothing entered
}

// boundary means that the rounded value equals a band limit; near means that it lies within 10 %
// of one, measured on the limit. For 50 that is 5, so 45 is near and 44.9 is not. substituted is
// set when the rule asks for one kind of value and the other was used.
TEST(Renal, BoundaryNearAndSubstitutedValues) {
  struct Case { const char* drug; double egfr; bool boundary, near, substituted; const char* kind; const char* text; };
  Case cases[] = {
      {"vanco", 29.96, true, true, true, "egfr", "감량"},   // 30.0 is the band's minimum
      {"vanco", 32, false, true, true, "egfr", "감량"},     // within 10 % of 30
      {"vanco", 40, false, false, true, "egfr", "감량"},
      {"vanco", 45.5, false, true, true, "egfr", "감량"},   // within 10 % of 50
      {"vanco", 45, false, true, true, "egfr", "감량"},     // exactly 10 % of 50
      {"vanco", 44.9, false, false, true, "egfr", "감량"},
      {"metformin", 45, true, true, false, "egfr", "통상"},
      {"lev", 60, false, false, false, "egfr", "통상"},     // "either" reads eGFR without substitution
  };
  for (auto& c : cases) {
    auto r = renalFor(entry(c.drug), egfrOnly(c.egfr));
    EXPECT_EQ(r.boundary, c.boundary) << c.drug << c.egfr;
    EXPECT_EQ(r.near, c.near) << c.drug << c.egfr;
    EXPECT_EQ(r.substituted, c.substituted) << c.drug << c.egfr;
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.text, c.text) << c.drug << c.egfr;
  }
  // An eGFR rule substitutes a clearance.
  auto r = renalFor(entry("metformin"), adult(1.0, 70, "M", 600));
  // No eGFR was given, so the clearance computed from creatinine stands in for it.
  EXPECT_EQ(r.kind, "crcl");
  EXPECT_TRUE(r.substituted);
}

// Two rules on the same basis can differ: with only an eGFR, apixaban still asks for a clearance,
// while vanco accepts the eGFR. When some of the inputs are there, the text also names the missing
// one. A creatinine of 0 counts as no value.
TEST(Renal, NeedTexts) {
  struct { const char* drug; RenalPatient p; const char* need; } cases[] = {
      {"apixaban", egfrOnly(40), "CrCl 필요 — Cr · 나이 · 실측 체중 · 성별"},
      {"apixaban", [] { auto p = adult(2.5); p.sex.reset(); return p; }(),
       "CrCl 필요 — Cr · 나이 · 실측 체중 · 성별 (빠진 것: 성별)"},
      {"vanco", [] { auto p = adult(2.5); p.sex.reset(); return p; }(), "CrCl 계산에 성별 필요"},
      {"vanco", [] { RenalPatient p; p.scrMgDl = 0; p.ageMonths = 600; return p; }(), "신기능 값 없음"},
      {"scrOnly", egfrOnly(40), "크레아티닌 조건만"},
  };
  for (auto& c : cases) {
    auto r = renalFor(entry(c.drug), c.p);
    EXPECT_TRUE(r.applies);
    EXPECT_EQ(r.need, c.need) << c.drug;
    // The action stays "usual" while something is still needed, so a caller must look at need
    // before trusting the action.
    EXPECT_EQ(r.action, "usual");
  }
}

// Without the sex no single clearance exists, yet the badge still shows: both ends, 24.8 and 29.2,
// are below its limit of 50. The limit itself is excluded, so 49.9 has the badge and 50 doesn't.
TEST(Renal, BadgeAndSexRange) {
  auto vanco = entry("vanco");
  RenalPatient p = adult(2.5);
  p.sex.reset();
  auto r = renalFor(vanco, p);
  ASSERT_TRUE(r.badge.has_value());
  EXPECT_EQ(r.badge->text, "TDM 권장");
  EXPECT_EQ(r.crclRange, (Pair{24.8, 29.2}));
  EXPECT_TRUE(renalFor(vanco, egfrOnly(49.9)).badge.has_value());
  EXPECT_FALSE(renalFor(vanco, egfrOnly(50)).badge.has_value());
  RenalPatient d;
  d.dialysis = true;
  EXPECT_TRUE(renalFor(vanco, d).badge.has_value());
  // The same file through `all` carries no badge.
  EXPECT_FALSE(renalFor(index().all()[0], egfrOnly(20)).badge.has_value());
}

TEST(Renal, Dialysis) {
  RenalPatient d;
  d.dialysis = true;
  d.ageMonths = 600;
  auto r = renalFor(entry("vanco"), d);  // no dialysis record: the band without a minimum
  EXPECT_TRUE(r.dialysis);
  // On dialysis the range names the dialysis instead of a band, even when the text was borrowed
  // from the lowest band.
  EXPECT_EQ(r.range, "투석");
  EXPECT_EQ(r.action, "interval");
  EXPECT_EQ(r.text, "간격 — 투석 자료 없음, 가장 낮은 구간");
  r = renalFor(entry("nsaid"), d);
  // The mapped mark follows the band that was borrowed.
  EXPECT_TRUE(r.mapped);
  r = renalFor(entry("lev"), d, {"rx", std::string("r1")});
  EXPECT_EQ(r.action, "reduce");
  EXPECT_EQ(r.text, "투석 후 추가");
  ASSERT_TRUE(r.rx.has_value());
  EXPECT_EQ(r.rx->mgPerDose, NumRange::of(500));
  // A regimen with its own group takes the group's dialysis record, even when it has none.
  r = renalFor(entry("lev"), d, {"rx", std::string("r2")});
  // The entry's own dialysis record is not used as a fallback here, because that would mix the
  // rules of two regimen groups.
  EXPECT_EQ(r.text, "r2 간격 — 투석 자료 없음, 가장 낮은 구간");
  // The lowest band is the last one when every band has a minimum.
  RenalEntry e;
  e.drug = "x";
  e.bands = {RenalBand{50, std::nullopt}, RenalBand{10, 50}};
  e.bands[1].text = "낮음";
  EXPECT_EQ(renalFor(e, d).text, "낮음 — 투석 자료 없음, 가장 낮은 구간");
}

// The third argument gives the mode, the regimen id and the product name. A regimen with its own
// group uses that group's bands, and a product name that matches a variant's pattern uses the
// variant's bands; otherwise the entry's general bands hold.
TEST(Renal, RegimensVariantsAndCheckMode) {
  auto lev = entry("lev");
  EXPECT_FALSE(renalFor(lev, egfrOnly(20), {"rx", std::string("r9")}).applies);  // not for this regimen
  EXPECT_EQ(renalFor(lev, egfrOnly(20), {"rx", std::string("r1")}).text, "감량");
  EXPECT_EQ(renalFor(lev, egfrOnly(80), {"rx", std::string("r2")}).text, "r2 간격");
  EXPECT_EQ(renalFor(lev, egfrOnly(20), {"rx", std::nullopt, std::string("케프라 서방정")}).text, "서방 금기");
  EXPECT_EQ(renalFor(lev, egfrOnly(20), {"rx", std::nullopt, std::string("케프라정")}).text, "감량");

  auto met = entry("metformin");
  auto r = renalFor(met, egfrOnly(40), {"check"});
  // In check mode a band meant only for starting treatment becomes "no_start", and its text is
  // extended to cover patients already on the drug.
  EXPECT_EQ(r.action, "no_start");
  EXPECT_EQ(r.text, "새로 시작은 안 함 — 계속 중이면 유지 · 시작 금지");
  EXPECT_FALSE(r.rx.has_value());
  EXPECT_EQ(renalFor(met, egfrOnly(40)).action, "avoid");  // mode "rx" keeps the band
  EXPECT_EQ(renalFor(met, egfrOnly(20), {"check"}).action, "avoid");  // not a start band

  RenalEntry none;
  none.drug = "n";
  none.basis = "egfr";
  none.bands = {RenalBand{60, std::nullopt}};
  // The value lies below the only band. The rule still applies and says that no band fits, which
  // is different from a rule that does not concern the patient.
  r = renalFor(none, egfrOnly(20));
  EXPECT_TRUE(r.applies);
  EXPECT_EQ(r.text, "이 값에 해당하는 허가 구간 없음");
  EXPECT_FALSE(r.range.has_value());
}

TEST(Renal, Criteria) {
  auto apx = entry("apixaban");
  // Age 82 and creatinine 1.6 meet two of the three conditions; 70 kg does not meet the weight.
  // The clearance, (140 - 82) × 70 / (72 × 1.6) = 35.2, falls in the "usual" band, so the stronger
  // "reduce" of the criterion wins and brings its dose and source along.
  RenalPatient p = adult(1.6, 70, "M", 82 * 12);
  auto r = renalFor(apx, p);
  EXPECT_EQ(r.criteria.size(), 1u);
  EXPECT_EQ(r.action, "reduce");
  ASSERT_TRUE(r.rx.has_value());
  EXPECT_EQ(r.rx->mgPerDose, NumRange::of(2.5));
  EXPECT_EQ(r.sources, (std::vector<std::string>{"S9"}));

  // The age criterion counts from exactly 80 years (with creatinine 1.6, two of three are met).
  EXPECT_EQ(renalFor(apx, adult(1.6, 70, "M", 80 * 12)).criteria.size(), 1u);
  EXPECT_TRUE(renalFor(apx, adult(1.6, 70, "M", 80 * 12 - 1)).criteria.empty());

  // Creatinine 1.0 is under its limit, so the weight decides whether two conditions are met.
  RenalPatient est = adult(1.0, 55, "M", 82 * 12);
  est.weightEstimated = true;  // an estimated weight never meets weight_max
  EXPECT_TRUE(renalFor(apx, est).criteria.empty());
  est.weightEstimated = false;
  EXPECT_EQ(renalFor(apx, est).criteria.size(), 1u);

  // A criterion replaces a need when stronger.
  RenalPatient needy = adult(1.6, 55, "M", 82 * 12);
  needy.sex.reset();
  r = renalFor(apx, needy);
  EXPECT_FALSE(r.need.has_value());
  EXPECT_EQ(r.action, "reduce");

  auto nsaid = entry("nsaid");
  // scr_gt is strict, so 1.5 does not count. At 1.7 both the "if" and the "or" part hold, yet the
  // criterion is listed once. No case reaches "avoid", which shows that the potassium rule without
  // a value and the empty condition stay unmet.
  struct { double scr; size_t hits; const char* action; } cases[] = {
      {1.5, 0, "caution"}, {1.51, 1, "caution"}, {1.7, 1, "caution"},  // 1.7 × 88.4 = 150.28 > 150
  };
  for (auto& c : cases) {
    r = renalFor(nsaid, adult(c.scr, 70, "M", 40 * 12));
    EXPECT_EQ(r.criteria.size(), c.hits) << c.scr;
    EXPECT_EQ(r.action, c.action);
  }
  // Equal action: the band's missing rx is filled from the criterion.
  r = renalFor(nsaid, adult(1.7, 70, "M", 40 * 12));
  // The text remains the band's own; only the missing adjustment is taken from the criterion.
  EXPECT_EQ(r.text, "주의");
  ASSERT_TRUE(r.rx.has_value());
  EXPECT_EQ(r.rx->maxMgPerDay, 1200);
  // Creatinine only rules.
  r = renalFor(entry("scrOnly"), adult(1.6));
  EXPECT_EQ(r.action, "avoid");
  // A rule with creatinine conditions only has no band to fall back on, so a met condition is the
  // whole answer.
  EXPECT_FALSE(r.need.has_value());
  // "tdm" is never replaced.
  r = renalFor(entry("tdmDrug"), adult(1.0));
  EXPECT_EQ(r.action, "tdm");
  // The met criterion is still listed, so it can be shown although it does not change the action.
  EXPECT_EQ(r.criteria.size(), 1u);
}
