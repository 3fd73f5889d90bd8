// Routing a typed text to a sheet, the situation words with their exclusions, the patient written
// back as words, and reading a typed order.
#include <gtest/gtest.h>

#include "shipped.h"

using namespace tivra;
using namespace sheet_fixture;

namespace {
// Runs typed Korean and English texts against the shipped sheets and checks where they lead and
// what is read from them. The route is flattened to a kind with its detail, such as a situation id
// or a drug name, so that one table can cover the outcomes; a list or score has no detail, and no
// route becomes "none". Further tests take the pieces separately: matching situation words,
// reading a patient and writing it back, parsing an order, and finding the row that computes it.
std::string routeText(const std::string& q) {
  auto r = route2(q, shownRows(), products());
  if (!r) return "none";
  if (r->kind == "sheet") return "sheet:" + r->situation->id;
  if (r->kind == "drug") return "drug:" + r->drug;
  if (r->kind == "order") return "order:" + r->order->drugText;
  return r->kind;
}
}  // namespace

// A drug name needs a patient or a dose beside it: 노르핀 alone gives nothing, but with 60kg it opens
// the drug under its full name. An order keeps the drug word as typed, so 미다 stays 미다. 위경련
// contains the word for seizure and still must not open that sheet.
TEST(Route2, Table) {
  struct Case {
    const char* q;
    const char* want;
  } cases[] = {
      {"", "none"},
      {"   ", "none"},
      {"18kg", "list"},
      {"4세 16kg", "list"},
      {"남", "none"},  // a sex alone is not a patient
      {"경련 18kg", "sheet:seizure"},
      {"경련", "sheet:seizure"},
      {"노르핀 60kg", "drug:노르에피네프린"},
      {"노르핀", "none"},
      {"미다졸람 4세", "drug:미다졸람"},
      {"GCS", "score"},
      {" pecarn ", "score"},
      {"고혈당", "none"},
      {"혈당 300", "none"},
      {"인슐린", "none"},
      {"저혈당", "sheet:hypoglycemia"},
      {"유지수액", "none"},
      {"위경련", "none"},
      {"발작성 빈맥", "sheet:tachy"},
      {"please help", "none"},
      {"신생아 쇼크", "sheet:shock"},
      {"신생아", "sheet:neonate"},
      {"천식", "none"},  // no rows: never opens
      {"미다졸람 0.1 mg/kg IV 18kg", "order:미다졸람"},
      {"미다 0.2mg/kg 코", "order:미다"},
      // A dose typed with a drug that no sheet row computes is an ordinary search.
      {"아목시실린 500mg", "none"},
      {"아목시실린 500mg 20kg", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(routeText(c.q), c.want) << c.q;
}

TEST(Route2, PatientAndLegacyCallback) {
  auto r = route2("경련 4세 16kg 남", shownRows(), products());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pt.ageMonths, 48);
  EXPECT_EQ(r->pt.weightKg, 16);
  EXPECT_EQ(r->pt.sex, "M");
  // This callback claims every text. The drug route then gives way to it, but a situation sheet
  // still opens.
  RouteOptions legacy{[](std::string_view) { return true; }};
  EXPECT_FALSE(route2("미다졸람 4세", shownRows(), products(), legacy));
  EXPECT_TRUE(route2("경련 4세", shownRows(), products(), legacy));
  auto order = route2("미다졸람 0.1 mg/kg IV 18kg", shownRows(), products());
  ASSERT_TRUE(order && order->order);
  EXPECT_EQ(order->pt.weightKg, 18);
}

TEST(SheetClaims, OnlyWhatASheetAnswers) {
  EXPECT_TRUE(sheetClaims("경련 18kg", shownRows(), products()));
  EXPECT_TRUE(sheetClaims("18kg", shownRows(), products()));
  EXPECT_TRUE(sheetClaims("미다졸람 0.1 mg/kg IV", shownRows(), products()));
  EXPECT_FALSE(sheetClaims("gcs", shownRows(), products()));
  EXPECT_FALSE(sheetClaims("아목시실린 500mg", shownRows(), products()));
  EXPECT_FALSE(sheetClaims("노르핀", shownRows(), products()));
}

TEST(ShortSituationQuery, OffersTheSheetAQuestionPointsTo) {
  auto q = [](const char* text) { return shortSituationQuery(text, shownRows(), products()).value_or("none"); };
  // The question is cut down to its situation word and patient, with 4살 rewritten as 4세. The five
  // minutes are a duration and must not be read as an age.
  EXPECT_EQ(q("4살 아이 16kg 경련이 5분째 멈추지 않아요 어떻게 하나요"), "경련 4세 16kg");
  EXPECT_EQ(q("18kg 아이 미다졸람 용량이 궁금해요"), "none");
  EXPECT_EQ(q("4세 16kg"), "4세 16kg");
  EXPECT_EQ(q("그냥 궁금한 질문"), "none");
}

// The exclusions matter where a longer word contains a situation word: 과민 반응 opens anaphylaxis but
// 과민성 대장 does not, and 경련성 기침 is not a seizure.
TEST(FindSituation, WordsAndExclusions) {
  struct Case {
    const char* text;
    const char* want;  // "" for none
  } cases[] = {
      {"", ""},
      {"칼륨 낮음", "hypok"},
      {"저칼륨혈증 교정", "hypok"},
      {"고칼륨", "electrolytes"},
      {"칼륨 보충", "hypok"},
      {"혈당 낮음", "hypoglycemia"},
      {"혈당이 높아요", ""},
      {"dka", ""},
      {"과민성 대장", ""},
      {"과민 반응", "anaphylaxis"},
      {"경련성 기침", ""},
      {"SE 소아", "seizure"},
      {"j", "defib"},       // exact word of one letter
      {"잭", ""},
      {"CPR 중", "arrest"},
      {"suspected sepsis", "shock"},
      {"RSI 준비", "rsi"},
      {"수액 볼루스", "shock"},
      {"저칼슘", "electrolytes"},
  };
  for (const auto& c : cases) {
    const Situation* s = findSituation(c.text);
    EXPECT_EQ(s ? s->id : std::string(), c.want) << c.text;
  }
}

TEST(PatientWords, WritesBackWhatReadsBack) {
  struct Case {
    // The initialisers below follow the field order: months, days, newborn flag, weight in kg,
    // height in cm, sex.
    TextPatient pt;
    const char* want;
  } cases[] = {
      {{30, {}, false, {}, {}, {}}, "30개월"},
      {{48, {}, false, {}, {}, {}}, "4세"},
      {{18, {}, false, {}, {}, {}}, "18개월"},
      {{24, {}, false, 12.5, {}, "F"}, "2세 12.5kg 여"},
      {{{}, 3, false, {}, {}, {}}, "생후 3일"},
      {{{}, {}, true, {}, {}, {}}, "신생아"},
      {{{}, {}, false, 18, 105, "M"}, "18kg 105cm 남"},
      {{{}, {}, false, {}, {}, "M"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    std::string w = patientWords(c.pt);
    EXPECT_EQ(w, c.want);
    // The words must survive a second reading: 24 months is written 2세, read as an age, and
    // written 2세 again. Ages that are not whole years stay in months, so 30 months loses nothing.
    if (!w.empty()) EXPECT_EQ(patientWords(parsePatientWords(w).pt), w);
  }
  // Sex alone does not make a patient, while a height alone does.
  EXPECT_FALSE(hasPatient({{}, {}, false, {}, {}, "F"}));
  EXPECT_TRUE(hasPatient({{}, {}, false, {}, 100, {}}));
}

TEST(ParseOrder, Table) {
  auto o = parseOrder("미다졸람 0.1 mg/kg IV 18kg");
  ASSERT_TRUE(o);
  EXPECT_EQ(*o, (Order{"미다졸람", 0.1, "mg", true, "IV", 18}));
  EXPECT_EQ(*parseOrder("5 U 인슐린"), (Order{"인슐린", 5, "단위", false, {}, {}}));
  EXPECT_EQ(*parseOrder("펜타닐 1 mcg / kg 코 20 KG"), (Order{"펜타닐", 1, "mcg", true, "IN", 20}));
  // Only the first route word is taken. 근주 becomes IM, and 정주 stays in the drug text.
  EXPECT_EQ(*parseOrder("에피  10 μg  근주 정주"), (Order{"에피 정주", 10, "mcg", false, "IM", {}}));
  // The dose is read up to the kg, so the rest of the rate stays with the drug name.
  EXPECT_EQ(*parseOrder("케타민 2ug/kg/min 30kg"), (Order{"케타민 /min", 2, "mcg", true, {}, 30}));
  // The slash after 10 kg keeps it from being read as the patient's weight.
  EXPECT_EQ(*parseOrder("포도당 0.5 g/kg 10 kg/ 피하"), (Order{"포도당 10 kg/", 0.5, "g", true, "피하", {}}));
  // The unit has to end where the word ends, so mgs is not read as mg.
  EXPECT_FALSE(parseOrder("10 mgs"));
  EXPECT_FALSE(parseOrder("아목시실린"));
  EXPECT_FALSE(parseOrder("0.1 mg/kg IV 18kg"));  // no drug left
  EXPECT_FALSE(parseOrder("미다졸람 5 mL"));
}

TEST(RowForOrder, RouteUnitAndCopy) {
  const SheetRows& rows = shownRows();
  // The text must parse as an order, because the result is dereferenced before the row is looked
  // up.
  auto row = [&](const char* text) { return rowForOrder(*parseOrder(text), rows, products(), DRUG_ALIASES); };
  EXPECT_EQ(row("미다졸람 0.3 mg/kg 코")->id, "A3-01");
  EXPECT_EQ(row("미다 0.2 mg/kg IM")->id, "A3-02");
  EXPECT_EQ(row("에피네프린 0.01 mg/kg IO")->id, "A1-01");  // IO asked, IV/IO row
  EXPECT_FALSE(row("아목시실린 500 mg"));
  // No row with the asked route: a copy of the first candidate with that route.
  auto copy = row("로라제팜 0.1 mg/kg IM");
  ASSERT_TRUE(copy);
  // The route is added to the id, so the copy cannot be taken for the sheet's own row.
  EXPECT_EQ(copy->id, "A3-03~IM");
  EXPECT_EQ(copy->rule.route, "IM");
  // The rule kind has to follow the new route, or the line would still be built as the original
  // kind of injection.
  EXPECT_EQ(copy->rule.kind, "im");
  auto in = row("케타민 1 mg/kg 코");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->rule.kind, "in");
  // Dilution and repeat instructions belong to the route they were written for, so the nasal copy
  // carries neither.
  EXPECT_FALSE(in->dilution);
  EXPECT_FALSE(in->repeat);
  // A unit other than the row's drops the row's caps.
  auto ins = row("인슐린 0.1 mg/kg IM");
  ASSERT_TRUE(ins);
  EXPECT_FALSE(ins->max);
  // A dose without /kg becomes a fixed amount, and one with it an amount per kg.
  EXPECT_EQ(orderOption(*parseOrder("미다 5 mg")).fixed, 5);
  EXPECT_EQ(orderOption(*parseOrder("미다 0.1 mg/kg")).perKg, 0.1);
}
