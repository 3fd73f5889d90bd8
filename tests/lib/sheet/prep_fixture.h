// A small sheet: one row for each kind of line and each flag the engine raises, and its products.
#pragma once
#include <gtest/gtest.h>

#include "lib/sheet/prep.h"
#include "lib/sheet/sheet_data.h"

namespace prep_fixture {

// Holds the whole test sheet as JSON text, which sheet() parses and products() indexes. Rows name
// their drugs by product id, and tests name rows by row id; the two are separate sets, so "atr" or
// "nal" can appear in both. The expected numbers in the tests are worked out from these values:
// changing perKg, max, conc or ampMl here changes doses, volumes or flags there. For example epi
// at 0.01 mg/kg for 18 kg is 0.18 mg, which at toConc 0.1 is 1.8 mL. The text must not contain the
// closing delimiter of the raw string.
inline const char* kSheet = R"json({
 "products": [
  {"id": "epi1", "name": "에피네프린주 1mg/mL", "generic": "에피네프린", "conc": 1, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "mid1", "name": "미다졸람 1mg/mL", "generic": "미다졸람", "conc": 1, "concUnit": "mg/mL", "ampMl": 5},
  {"id": "mid5", "name": "미다졸람 5mg/mL", "generic": "미다졸람", "conc": 5, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "atr", "name": "아트로핀 0.5mg/mL", "generic": "아트로핀", "conc": 0.5, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "pht", "name": "페니토인 50mg/mL", "generic": "페니토인", "conc": 50, "concUnit": "mg/mL", "ampMl": 2},
  {"id": "ne1", "name": "노르에피네프린 1mg/mL", "generic": "노르에피네프린", "conc": 1, "concUnit": "mg/mL", "ampMl": 4},
  {"id": "dopa40", "name": "도파민 40mg/mL", "generic": "도파민", "conc": 40, "concUnit": "mg/mL", "ampMl": 5},
  {"id": "dopa16", "name": "도파민 프리믹스 1.6mg/mL", "generic": "도파민", "conc": 1.6, "concUnit": "mg/mL", "ampMl": 0},
  {"id": "fen", "name": "펜타닐 50mcg/mL", "generic": "펜타닐", "conc": 50, "concUnit": "mcg/mL", "ampMl": 2},
  {"id": "fenv", "name": "펜타닐 50mcg/mL 바이알", "generic": "펜타닐", "conc": 50, "concUnit": "mcg/mL", "ampMl": 0},
  {"id": "ket50", "name": "케타민 50mg/mL", "generic": "케타민", "conc": 50, "concUnit": "mg/mL", "ampMl": 10},
  {"id": "amio", "name": "아미오다론 50mg/mL", "generic": "아미오다론", "conc": 50, "concUnit": "mg/mL", "ampMl": 3},
  {"id": "mor10", "name": "모르핀 10mg/mL", "generic": "모르핀", "conc": 10, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "nal", "name": "날록손 0.4mg/mL", "generic": "날록손", "conc": 0.4, "concUnit": "mg/mL", "ampMl": 1},
  {"id": "ins", "name": "인슐린 100단위/mL", "generic": "인슐린", "conc": 100, "concUnit": "단위/mL", "ampMl": 10}
 ],
 "growth": {"wfa": {"M": [[0, 2.5, 3.3, 4.3]], "F": [[0, 2.4, 3.2, 4.2]]}},
 "packs": [{"pack": "t", "title": "t", "generatedAt": "2026-01-01", "rows": [
  {"id": "epi", "situation": "arrest", "item": "에피네프린 IV/IO", "rule": {"kind": "push", "route": "IV/IO", "unit": "mg", "perKg": 0.01},
   "max": 1, "dilution": {"mode": "amp", "diluent": "NS", "toConc": 0.1, "productIndependent": true},
   "products": ["epi1"], "sNo": "AHA20", "sourceUrl": "https://x", "status": "reviewed", "repeat": "3–5분마다"},
  {"id": "epi-adult", "situation": "arrest", "item": "에피네프린 1 mg", "rule": {"kind": "push", "route": "IV", "unit": "mg", "fixed": 1},
   "dilution": {"mode": "amp", "diluent": "NS", "toConc": 0.1}, "products": ["epi1"], "sNo": "AHA20", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "epi-im", "situation": "anaphylaxis", "item": "에피네프린 IM", "rule": {"kind": "im", "route": "IM", "unit": "mg", "perKg": 0.01},
   "max": 0.5, "maxByAge": [{"belowMonths": 144, "max": 0.3}], "products": ["epi1"], "sNo": "WAO", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mid-in", "situation": "seizure", "item": "미다졸람 IN", "rule": {"kind": "in", "route": "IN", "unit": "mg", "perKg": 0.3},
   "max": 10, "products": ["mid1", "mid5"], "sNo": "APLS", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "atr", "situation": "brady", "item": "아트로핀", "rule": {"kind": "push", "route": "IV", "unit": "mg", "perKg": 0.02},
   "min": 0.1, "max": 0.5, "products": ["atr"], "sNo": "PALS", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "pht", "situation": "seizure", "item": "페니토인", "rule": {"kind": "bolusOver", "route": "IV", "unit": "mg", "perKg": 20},
   "max": 2000, "overMin": 20, "maxRatePerMin": 50, "products": ["pht"], "sNo": "APLS", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ne-peds", "situation": "pressors", "item": "노르에피네프린 점적", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "start": 0.05, "range": [0.05, 0.1], "max": 2,
     "mix": {"id": "k03", "label": "체중×0.3 mg → 50 mL", "perKgAmount": 0.3, "amountUnit": "mg", "totalMl": 50, "diluent": "NS"}},
   "products": ["ne1"], "sNo": "PALS", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ne-adult", "situation": "pressors", "item": "노르에피네프린 성인", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/min"},
   "infusion": {"unit": "mcg/min", "start": 5,
     "mix": {"id": "4in250", "label": "4 mg + NS 250 mL", "fixedAmount": 4, "amountUnit": "mg", "totalMl": 250, "diluent": "NS"},
     "altMixes": [{"id": "8in250", "label": "8 mg + NS 250 mL", "fixedAmount": 8, "amountUnit": "mg", "totalMl": 250, "diluent": "NS"}]},
   "products": ["ne1"], "sNo": "SSC", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "dopa", "situation": "pressors", "item": "도파민 점적", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "start": 5, "mix": {"id": "k15", "perKgAmount": 15, "amountUnit": "mg", "totalMl": 50, "diluent": "NS"}},
   "products": ["dopa40", "dopa16"], "sNo": "PALS", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "fen-drip", "situation": "sedation", "item": "펜타닐 점적", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/h"},
   "infusion": {"unit": "mcg/kg/h", "start": 1, "mix": {"id": "k50", "perKgAmount": 50, "amountUnit": "mcg", "totalMl": 50, "diluent": "NS"}},
   "products": ["fen"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "k-drip", "situation": "hypok", "item": "모르는 단위 점적", "rule": {"kind": "infusion", "route": "IV", "unit": "mmol/h"},
   "infusion": {"unit": "mmol/h", "start": 1, "mix": {"id": "m", "fixedAmount": 20, "amountUnit": "mg", "totalMl": 100, "diluent": "NS"}},
   "products": ["ne1"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "no-start", "situation": "pressors", "item": "시작 용량 없는 점적", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "mix": {"id": "m", "perKgAmount": 0.3, "amountUnit": "mg", "totalMl": 50, "diluent": "NS"}},
   "products": ["ne1"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "no-volume", "situation": "pressors", "item": "총량 없는 혼합", "rule": {"kind": "infusion", "route": "IV", "unit": "mcg/kg/min"},
   "infusion": {"unit": "mcg/kg/min", "start": 0.1, "mix": {"id": "m", "perKgAmount": 0.3, "amountUnit": "mg", "diluent": "NS"}},
   "products": ["ne1"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ins-drip", "situation": "hyperk", "item": "인슐린 점적", "rule": {"kind": "infusion", "route": "IV", "unit": "단위/kg/h"},
   "infusion": {"unit": "단위/kg/h", "start": 0.1, "mix": {"id": "50u", "fixedAmount": 50, "amountUnit": "단위", "totalMl": 50, "diluent": "NS"}},
   "products": ["ins"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ket", "situation": "rsi", "item": "케타민 유도", "rule": {"kind": "push", "route": "IV", "unit": "mg", "perKg": 1},
   "ageBlock": 3, "obeseWeight": [{"bmi": {"ge": 40}, "use": "adjbw"}], "products": ["ket50"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "defib", "situation": "defib", "item": "제세동", "rule": {"kind": "energy", "route": "", "unit": "J"},
   "energy": {"perKgByShock": [2, 4, 4], "maxPerKg": 10, "adultJ": 200}, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "cardiov", "situation": "cardioversion", "item": "심율동전환", "rule": {"kind": "energy", "route": "", "unit": "J"},
   "energy": {"perKgByShock": [0.5, 2], "maxPerKg": 2, "adultJ": 100, "sync": true}, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "amio", "situation": "arrest", "item": "아미오다론", "rule": {"kind": "push", "route": "IV", "unit": "mg", "perKg": 5},
   "max": 300, "neonateBlock": true, "products": ["amio"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "mor", "situation": "analgesia", "item": "모르핀", "rule": {"kind": "push", "route": "IV", "unit": "mg", "perKg": 0.1},
   "max": 10, "adultMax": 10, "dilution": {"mode": "dose", "diluent": "NS", "toConc": 1}, "products": ["mor10"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "nal", "situation": "tox", "item": "날록손", "rule": {"kind": "push", "route": "IV", "unit": "mg", "perKg": 0.01},
   "dilution": {"mode": "amp", "diluent": "NS", "toConc": 0.04, "portionMl": 1}, "products": ["nal"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "fen-push", "situation": "analgesia", "item": "펜타닐", "rule": {"kind": "push", "route": "IV", "unit": "mcg", "perKg": 1},
   "products": ["fen"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "fen-vial", "situation": "analgesia", "item": "펜타닐 바이알", "rule": {"kind": "push", "route": "IV", "unit": "mcg", "perKg": 1},
   "products": ["fenv"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "epi-tiny", "situation": "arrest", "item": "에피 소량", "rule": {"kind": "push", "route": "IV", "unit": "mcg", "perKg": 1},
   "products": ["epi1"], "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "glu", "situation": "hypoglycemia", "item": "포도당 (제품 없음)", "rule": {"kind": "push", "route": "IV", "unit": "g", "perKg": 0.5},
   "max": 25, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ns", "situation": "shock", "item": "NS 볼루스", "rule": {"kind": "fluid", "route": "IV", "unit": "mL", "perKg": 20},
   "max": 1000, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ett-c", "situation": "rsi", "item": "커프 ETT", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "formula", "formula": "ettCuffed", "unit": "mm"}, "text": "3.5 + 나이/4", "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ett-u", "situation": "rsi", "item": "무커프 ETT", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "formula", "formula": "ettUncuffed"}, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ett-d", "situation": "rsi", "item": "삽관 깊이", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "formula", "formula": "ettDepthOral"}, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "ett-a", "situation": "rsi", "item": "깊이 (나이)", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "formula", "formula": "ettDepthAge"}, "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "nasal", "situation": "equip", "item": "코 깊이", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "formula", "formula": "nasalDepth"}, "text": "구강 깊이 + 2~3 cm", "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "blade", "situation": "equip", "item": "후두경 날", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "weight", "bands": [{"lo": 0, "hi": 10, "text": "Miller 1"}, {"lo": 10, "hi": 30, "text": "Mac 2"}]},
   "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "igel", "situation": "equip", "item": "i-gel", "rule": {"kind": "equip", "route": "", "unit": ""},
   "equip": {"basis": "age", "bands": [{"lo": 0, "hi": 12, "text": "1.5"}, {"lo": 12, "hi": 60, "text": "2"}]},
   "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "info", "situation": "arrest", "item": "압박 깊이", "rule": {"kind": "info", "route": "", "unit": ""},
   "text": "가슴 두께의 1/3", "sNo": "x", "sourceUrl": "https://x", "status": "reviewed"},
  {"id": "pend", "situation": "arrest", "item": "보류", "rule": {"kind": "info", "route": "", "unit": ""},
   "sNo": "x", "sourceUrl": "https://x", "status": "pending", "hidden": true},
  {"situation": "no id"}, 7
 ]}]
})json";

// Gives tests one shared parsed sheet. The result is a const reference, so a test cannot change
// the data that later tests read, and row pointers taken from it stay usable for as long as the
// program's static data lives.
inline const tivra::V2Data& sheet() {
  // Parsing runs on the first call and is then reused. The result of readV2 is dereferenced
  // unchecked, so kSheet has to stay readable as a whole, even though its row list ends with an
  // object that has no id and a bare number. Keep those two entries: they put malformed rows in
  // front of the reader whenever the fixture is used.
  static const tivra::V2Data d = *tivra::readV2(kSheet);
  return d;
}
// Shares one product lookup between all lines built by line(). Two rows depend on it holding more
// than one product for the same drug: mid-in lists mid1 and mid5, and dopa lists dopa40 and
// dopa16, so without a choice in the options those lines are expected to come back hidden with
// needProduct.
inline const tivra::ProductMap& products() {
  // Calling sheet() here makes the parse happen before the map is built, whichever of the two
  // functions a test calls first. As function-local statics they need no order of initialization
  // between source files, which namespace-level variables would.
  static const tivra::ProductMap m = sheet().productMap();
  return m;
}
// Builds a line of the sheet; every line the engine builds must pass its own back-check.
inline tivra::PrepLine line(const char* rowId, const tivra::PrepPatient& p, const tivra::PrepOptions& o = {}) {
  // The row pointer is dereferenced without a test, so rowId must be the id of a row in kSheet; a
  // typo is not reported as a normal test failure. With the default options no product is chosen
  // and no order is typed, so the line follows the row alone, as in epi for 18 kg giving 0.18 mg.
  tivra::PrepLine l = tivra::buildPrepLine(*sheet().row(rowId), p, products(), o);
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be used
  // in a function that returns a line. A failed back-check is therefore recorded and the caller
  // still gets the line to compare. The row id is streamed in because the reported source position
  // is this helper and would not tell which row failed.
  EXPECT_TRUE(tivra::verifyPrepLine(l)) << rowId;
  return l;
}
// Makes a patient from a weight in kilograms and an optional age in months. Leaving the age out
// means unknown, which is not the same as 0, a newborn. The difference matters: amio blocks kg(4,
// 0) by age and also kg(4) with the age unknown, but allows kg(4, 1). Ages are months throughout,
// so an adult of 50 years is 600, and the 144 in epi-im's belowMonths is 12 years.
inline tivra::PrepPatient kg(double w, tivra::OptNum months = std::nullopt) {
  // Fields not set below keep the defaults of PrepPatient. A test that needs height, sex, the
  // neonate mark, the weight source or the weight guard sets them on the returned copy. A default
  // PrepPatient without this helper is how the tests express an unknown weight.
  tivra::PrepPatient p;
  p.weightKg = w;
  // The optional is passed on as it is, so an unknown age stays empty and reaches the engine that
  // way. Replacing it with a number would hide cases such as ett-c, which must answer needAge when
  // no age is given, and epi-im, where the expected cap for an unknown age depends on weight: 0.3
  // mg at 35 kg and 0.5 mg at 60 kg.
  p.ageMonths = months;
  return p;
}

}  // namespace prep_fixture
