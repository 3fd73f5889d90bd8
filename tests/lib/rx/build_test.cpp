// Whole prescriptions: drug screens and sets on the sample data and on small fixtures: need-input,
// stops, child regimens, kidney stops, the elderly analgesic order, left-out siblings and days.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/data/appdata.h"
#include "lib/pick/choose.h"
#include "lib/rx/build.h"
#include "lib/rx/context.h"
#include "lib/rx/emr.h"
#include "lib/rx/texts.h"
#include "rx_fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::optional;
using std::string;
using Names = std::vector<string>;

namespace {
// Builds whole prescriptions with buildDrugRx for one drug and buildSetRx for a set, mostly from
// the sample data and otherwise from small JSON fixtures. The helpers load the sample files and
// the kidney index once and look up sets and drugs by id; appContext supplies the default product
// choice and the kidney rules, while firstProduct serves the fixtures. A result is checked for
// what it lists, what it leaves out or stops and why, which input it still needs, and the text to
// copy. The last test follows a chosen product through to the chart text.
string readData(const string& name) {
  std::ifstream in(string(TIVRA_SOURCE_DIR) + "/data/" + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// The static pointer owns the data for the whole run, so the references that set and drug return
// into it stay valid.
const AppData& sample() {
  static const std::shared_ptr<const AppData> d =
      readAppData({{"drugs", readData("drugs.json")}, {"sets", readData("sets.json")}, {"cards", readData("cards.json")},
                   {"sources", readData("sources.json")}, {"renal", readData("renal.json")}})
          .data;
  return *d;
}
// Built once from the sample's kidney data. It has to be static because appContext passes its
// address on to the context.
const RenalIndex& renalIndex() {
  static const RenalIndex index(*readRenalFile(*sample().renal));
  return index;
}
// The application's context over the sample data: the default product and the kidney rules.
RxContext appContext() { return rxContextOf(&renalIndex(), nullptr, nullptr); }
// Throws with the id when there is no such set, so a mistyped id ends the test with a clear
// message.
const Set& set(const string& id) {
  for (const auto& s : sample().sets)
    if (s.id == id) return s;
  throw std::runtime_error("no set " + id);
}
const Drug& drug(const string& id) {
  for (const auto& d : sample().drugs)
    if (d.id == id) return d;
  throw std::runtime_error("no drug " + id);
}
// Takes the patient by value and returns the changed copy, so a call can add an eGFR to a patient
// written in place.
RxPatient kidney(RxPatient p, optional<double> egfr) {
  p.egfr = egfr;
  return p;
}
// Comparing the ids in order checks the number and the sequence of the lines at once.
Names drugIds(const std::vector<RxLine>& lines) {
  Names out;
  for (const auto& l : lines) out.push_back(l.drugId);
  return out;
}
}  // namespace

// The reasons beside left-out regimens are short forms of longer messages. Requests for input are
// reworded, other texts lose what follows the dash, and a text without a dash stays as it is.
TEST(RxBuild, ShortReasons) {
  EXPECT_EQ(reasonOf("체중(kg) 또는 나이를 입력하세요"), "나이 입력 필요");
  EXPECT_EQ(reasonOf("나이나 체중을 입력하세요"), "나이·체중 입력 필요");
  EXPECT_EQ(reasonOf("체중 기반 용량 — 체중을 입력하세요"), "체중 입력 필요");
  EXPECT_EQ(reasonOf("12세 미만 용법 — 허가"), "12세 미만 용법");
  EXPECT_EQ(reasonOf("금기"), "금기");
}

TEST(RxBuild, DaysOnLinesWithoutThem) {
  // Fills in the three fields that make the difference here: the frequency, days the line already
  // has, and a later change of dose.
  auto withFreq = [](const string& freq, optional<string> days = nullopt, bool then = false) {
    RxLine l;
    l.freq = freq;
    l.days = days;
    if (then) l.then = "3일째부터 1일 3회";
    return l;
  };
  std::vector<RxLine> lines = {withFreq("1일 3회"),    withFreq("1일 2회", "10일"), withFreq("1일 1회", nullopt, true),
                               withFreq("1회"),        withFreq("주 1회"),          withFreq("2주 1회"),
                               withFreq("월 1회"),     withFreq("2시간에 걸쳐"),    withFreq("6시간 간격 필요시")};
  applyDays(lines, 5);
  std::vector<optional<string>> days;
  for (const auto& l : lines) days.push_back(l.days);
  // A daily frequency or an hourly interval gets the 5 days. A line with its own 10 days keeps
  // them, and one whose dose changes on day 3 gets them as a total. A single dose, weekly,
  // fortnightly and monthly lines and a two-hour infusion stay without days, as a number of days
  // would mislead there.
  EXPECT_EQ(days, (std::vector<optional<string>>{"5일", "10일", "총 5일", nullopt, nullopt, nullopt, nullopt, nullopt, "5일"}));
  std::vector<RxLine> untouched = {withFreq("1일 3회")};
  applyDays(untouched, nullopt);
  EXPECT_EQ(untouched[0].days, nullopt);
}

TEST(RxBuild, PatientRules) {
  // Age decides when it is known: 216 months is adult even at 30 kg, and 215 months is not even at
  // 80 kg. Weight counts only without an age and must be above 40 kg.
  EXPECT_TRUE(adultForRx(rxP(216, 30)));
  EXPECT_FALSE(adultForRx(rxP(215, 80)));
  EXPECT_TRUE(adultForRx(rxP(nullopt, 40.5)));
  EXPECT_FALSE(adultForRx(rxP(nullopt, 40)));
  EXPECT_FALSE(adultForRx(rxP(nullopt, nullopt)));
  struct Case {
    const char* regimen;
    bool child;
  } cases[] = {{R"({"id": "child_x"})", true},           {R"({"id": "child"})", false},
               {R"({"id": "a", "label": "소아 용량"})", true}, {R"({"id": "a", "label": "영아"})", true},
               {R"({"id": "a", "label": "신생아 패혈증"})", true}, {R"j({"id": "a", "label": "성인 (소아 제외)"})j", false},
               {R"({"id": "child_x", "adult": true})", false}};
  // The prefix child_ in the id or a child word in the label marks a child regimen; the plain id
  // "child" does not. A label that opens with adults and excludes children stays adult, and the
  // adult flag overrides the id.
  for (const auto& c : cases) EXPECT_EQ(childRegimen(regimenJson(c.regimen)), c.child) << c.regimen;
  // Without age and weight a child set has no patient to compute for, while an adult set falls
  // back on an assumed adult.
  EXPECT_FALSE(effectivePatient(set("pc_fever_child"), rxP(nullopt, nullopt)));
  ASSERT_TRUE(effectivePatient(set("set_fever_adult"), rxP(nullopt, nullopt)));
  EXPECT_TRUE(effectivePatient(set("set_fever_adult"), rxP(nullopt, nullopt))->adult);
  EXPECT_FALSE(effectivePatient(set("pc_fever_child"), rxP(nullopt, 12))->adult);
  // The set holds separate items for children and adults: at 5 years four apply, at 40 years
  // three.
  auto items = itemsForPatient(set("pc_influenza"), rxP(60, 18));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].regimen, "treat_infant");
  EXPECT_EQ(itemsForPatient(set("pc_influenza"), rxP(480, 70)).size(), 3u);
}

TEST(RxBuild, DrugWithoutPatient) {
  // The only regimen is per kilogram, so without a weight there is nothing to compute and the
  // result asks for input instead of listing lines.
  Drug perKg = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [{"id": "a", "mg_per_kg_dose": 10}]})");
  RxResult need = buildDrugRx(perKg, rxP(nullopt, nullopt), firstProduct());
  EXPECT_TRUE(need.lines.empty());
  EXPECT_EQ(need.needInput, NEED_INPUT);
  EXPECT_EQ(need.missing, (Names{"나이", "체중"}));
  // A fixed adult regimen computes with adult defaults; the per-kilogram one is skipped silently.
  RxResult adult = buildDrugRx(drug("acetaminophen"), rxP(nullopt, nullopt), appContext());
  ASSERT_EQ(adult.lines.size(), 1u);
  EXPECT_EQ(adult.patient, "성인");
  // The age-band regimen needs no weight, so it is tried and left out for want of an age.
  ASSERT_EQ(adult.omitted.size(), 1u);
  EXPECT_EQ(adult.omitted[0].name, "소아 해열·진통 (연령별, 시럽)");
  EXPECT_EQ(adult.omitted[0].reason, "나이·체중 입력 필요");
  // Since there is a line to show, the omission above does not make the whole result ask for
  // input.
  EXPECT_EQ(adult.missing, nullopt);
  EXPECT_EQ(adult.join, "/");
  EXPECT_EQ(adult.copyText,
            "[아세트아미노펜] 성인\n1) 성인 해열·진통: 타이레놀정 500mg (아세트아미노펜 500 mg) 1~2정 PO 4~6시간 간격 필요시 "
            "(하루 4회까지)");
}

TEST(RxBuild, AdultNeverGetsAChildRegimen) {
  Drug d = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [
      {"id": "child_x", "label": "소아용", "mg_per_kg_dose": 10, "times_per_day": 3},
      {"id": "adult", "label": "성인", "mg_per_dose": 500, "times_per_day": 3}],
      "products": [{"name": "엑스정500밀리그램", "unit_mg": 500}]})");
  // The trailing {5} is the number of days. It ends up in the copied line after the frequency.
  RxResult r = buildDrugRx(d, rxP(360, 70), firstProduct(), {5});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].context, "성인");
  ASSERT_EQ(r.omitted.size(), 1u);
  EXPECT_EQ(r.omitted[0].name, "소아용");
  // The child regimen is named with a reason and not dropped silently, so the reader can see why
  // it is not offered.
  EXPECT_EQ(r.omitted[0].reason, "소아 용법 — 대상 연령 아님");
  EXPECT_EQ(r.copyText, "[엑스] 30세 · 70 kg\n1) 성인: 엑스정500밀리그램 (엑스 500 mg) 1정 PO 1일 3회, 5일");
  EXPECT_EQ(r.missing, nullopt);
}

TEST(RxBuild, DrugMissingInputAndKidneyReferences) {
  Drug d = drugJson(R"({"id": "x", "name_ko": "엑스", "route": "PO", "regimens": [
      {"id": "a", "label": "가", "mg_per_kg_dose": 10, "times_per_day": 3},
      {"id": "b", "label": "나", "mg_per_kg_dose": 5, "times_per_day": 2}],
      "products": [{"name": "엑스시럽", "mg_per_ml": 10}]})");
  // Both regimens go by weight and the age is given, so weight alone is reported as missing.
  RxResult infant = buildDrugRx(d, rxP(6, nullopt), firstProduct());
  EXPECT_TRUE(infant.lines.empty());
  EXPECT_EQ(infant.missing, (Names{"체중"}));
  EXPECT_EQ(infant.omitted[0].reason, "체중 입력 필요");
  // With kidney values entered, a regimen the kidney rule refers to is not listed on its own.
  RxContext ctx = firstProduct();
  // The kidney rule itself returns no result, so a difference between the next two calls comes
  // from renalRefs and the entered eGFR.
  ctx.renal = [](const Drug&, const Regimen&, const Product*, const RxPatient&) -> optional<RenalResult> { return nullopt; };
  ctx.renalRefs = [](const Drug&) { return Names{"b"}; };
  EXPECT_EQ(buildDrugRx(d, rxP(480, 70), ctx).lines.size(), 2u);
  RxResult renal = buildDrugRx(d, kidney(rxP(480, 70), 40), ctx);
  // Regimen b is what the kidney rule would point to; listing it beside a as well would offer the
  // reduced dose as a second ordinary choice.
  ASSERT_EQ(renal.lines.size(), 1u);
  EXPECT_EQ(renal.lines[0].context, "가");
}

TEST(RxBuild, DrugKidneyStop) {
  // eGFR 35 falls in the 30 to 45 band, where metformin is not to be started. Both adult regimens
  // become stops, which are kept apart from omissions and do not count as missing input.
  RxResult r = buildDrugRx(drug("metformin"), kidney(rxP(480, 70), 35), appContext());
  EXPECT_TRUE(r.lines.empty());
  ASSERT_EQ(r.renalStops.size(), 2u);
  EXPECT_EQ(r.renalStops[0].name, "성인 제2형 당뇨 (시작·증량)");
  EXPECT_EQ(r.missing, nullopt);
  EXPECT_EQ(r.copyText,
            "[메트포르민] 40세 · 70 kg · eGFR 35\n"
            "✕ 성인 제2형 당뇨 (시작·증량): eGFR 30~45: 새로 시작하지 않음 (신기능 eGFR 30–45미만 · 허가)\n"
            "✕ 성인 서방정 1일 1회: eGFR 30~45: 새로 시작하지 않음 (신기능 eGFR 30–45미만 · 허가)");
}

TEST(RxBuild, SetNeedsInput) {
  RxResult none = buildSetRx(set("pc_fever_child"), sample().drugs, rxP(nullopt, nullopt), appContext());
  EXPECT_EQ(none.needInput, NEED_INPUT);
  EXPECT_EQ(none.missing, (Names{"나이", "체중"}));
  // The heading is written even without a patient, which is why a space is left after the bracket.
  EXPECT_EQ(none.copyText, "[소아 발열] ");
  // The weight is known, but this set chooses its drugs by age, so the age is still asked for.
  RxResult ageOnly = buildSetRx(set("pc_rhinitis_chronic"), sample().drugs, rxP(nullopt, 18), appContext());
  EXPECT_TRUE(ageOnly.lines.empty());
  EXPECT_EQ(ageOnly.needInput, "나이를 넣으면 한 줄 처방이 나옵니다 (이 세트는 나이에 따라 약·용량이 달라짐)");
  EXPECT_EQ(ageOnly.missing, (Names{"나이"}));
  // Weight only: "체중을 …"; both: "나이와 체중을 …".
  Drug perKg = drugJson(R"({"id": "k", "name_ko": "케이", "route": "PO", "regimens": [{"id": "a", "mg_per_kg_dose": 1}]})");
  // This drug depends on age alone, up to 143 months, and so complements the purely weight-based
  // one above.
  Drug banded = drugJson(R"({"id": "b", "name_ko": "비", "route": "PO", "regimens": [{"id": "a",
      "age_bands": [{"label": "소아", "max_months": 143, "mg_per_dose": 5}]}]})");
  Set s = recordJson(R"({"id": "s", "name": "세트", "population": "all", "items": [{"drug": "k"}]})", readSet);
  RxResult w = buildSetRx(s, {perKg, banded}, rxP(6, nullopt), firstProduct());
  EXPECT_EQ(w.needInput, "체중을 넣으면 한 줄 처방이 나옵니다 (이 세트는 체중에 따라 약·용량이 달라짐)");
  EXPECT_EQ(w.missing, (Names{"체중"}));
  // The values are given by position, so a change in the order of SetItem's fields would alter
  // their meaning here. The item is added after the first build, which needs the set with the
  // weight-based drug alone.
  s.items.push_back(SetItem{"b", "a", "", std::nullopt, false, false, std::nullopt});
  RxResult adultDefault = buildSetRx(s, {perKg, banded}, rxP(nullopt, nullopt), firstProduct());
  EXPECT_EQ(adultDefault.needInput, "나이와 체중을 넣으면 한 줄 처방이 나옵니다 (이 세트는 나이에 따라 약·용량이 달라짐)");
  // Here weight stands before age, although the sentence above names age first, so the list is not
  // in the order of the sentence.
  EXPECT_EQ(adultDefault.missing, (Names{"체중", "나이"}));
}

TEST(RxBuild, SetStops) {
  // At 2 months the patient is below the set's limit of 3 months. The stop takes the place of the
  // lines, and there is no other set to point to.
  RxResult young = buildSetRx(set("pc_fever_child"), sample().drugs, rxP(2, 5), appContext());
  EXPECT_EQ(young.stop, "3개월 미만 발열 — 해열제보다 패혈증 평가가 먼저입니다");
  EXPECT_EQ(young.stopLink, nullopt);
  EXPECT_TRUE(young.lines.empty());
  // 180 months is 15 years: too old for the child set, and the link leads to the matching adult
  // set.
  RxResult teen = buildSetRx(set("pc_fever_child"), sample().drugs, rxP(180, nullopt), appContext());
  EXPECT_EQ(teen.stop, CHILD_SET_ONLY);
  EXPECT_EQ(teen.stopLink, "set_fever_adult");
  RxResult child = buildSetRx(set("set_fever_adult"), sample().drugs, rxP(60, nullopt), appContext());
  EXPECT_EQ(child.stop, ADULT_SET_REFUSAL);
  // Without an age the weight decides: 39 kg is refused and 40 kg is let through. adultForRx draws
  // its line differently and does not call 40 kg adult, so the two limits must not be swapped.
  EXPECT_EQ(buildSetRx(set("set_fever_adult"), sample().drugs, rxP(nullopt, 39), appContext()).stop, ADULT_SET_REFUSAL);
  EXPECT_EQ(buildSetRx(set("set_fever_adult"), sample().drugs, rxP(nullopt, 40), appContext()).stop, nullopt);
}

TEST(RxBuild, ChildFeverSet) {
  RxResult r = buildSetRx(set("pc_fever_child"), sample().drugs, rxP(60, 18), appContext());
  // 7 mL at 32 mg/mL is 224 mg, about 12 mg/kg, and 6.5 mL at 20 mg/mL is 130 mg, about 7 mg/kg.
  // Both volumes lie on the 0.5 mL steps used from 5 mL. Ibuprofen belongs to the same choice
  // group, so it follows as the alternative without a number.
  EXPECT_EQ(r.copyText,
            "[소아 발열] 5세 · 18 kg\n"
            "1) (필요시) 세토펜현탁액 (아세트아미노펜 32 mg/mL) 7 mL PO 4~6시간 간격 필요시 (하루 5회까지)\n"
            "대신 (필요시 해열): (필요시) 부루펜시럽 (이부프로펜 20 mg/mL) 6.5 mL PO 6~8시간 간격 필요시 (하루 4회까지)");
  // The sentence holds the main line alone, without its number, label, ingredient and route.
  EXPECT_EQ(r.sentence, "세토펜현탁액 7 mL 4~6시간 간격 필요시 (하루 5회까지)");
  // Below 6 months ibuprofen does not fit, but the group has its main line: nothing is listed as left out.
  RxResult infant = buildSetRx(set("pc_fever_child"), sample().drugs, rxP(4, 6.5), appContext());
  EXPECT_EQ(drugIds(infant.lines), (Names{"acetaminophen"}));
  EXPECT_TRUE(infant.alternatives.empty());
  EXPECT_TRUE(infant.omitted.empty());
}

TEST(RxBuild, ElderlyWithLowKidneyFunctionGetsAcetaminophenFirst) {
  // Both items share the choice "pain", so one becomes the line and the other an alternative.
  // Ibuprofen comes first in the set and leads unless age and kidney function together reverse the
  // order.
  Set s = recordJson(R"({"id": "s", "name": "통증", "population": "adult", "items": [
      {"drug": "ibuprofen", "regimen": "adult", "choice": "pain", "label": "필요시"},
      {"drug": "acetaminophen", "regimen": "adult", "choice": "pain", "label": "필요시"}]})",
                     readSet);
  RxResult usual = buildSetRx(s, sample().drugs, rxP(840, 60), appContext());
  EXPECT_EQ(drugIds(usual.lines), (Names{"ibuprofen"}));
  // 840 months is 70 years. With an eGFR of 45 acetaminophen moves to the front, and ibuprofen
  // stays available as an alternative.
  RxResult old = buildSetRx(s, sample().drugs, kidney(rxP(840, 60), 45), appContext());
  EXPECT_EQ(drugIds(old.lines), (Names{"acetaminophen"}));
  ASSERT_EQ(old.alternatives.size(), 1u);
  EXPECT_EQ(old.alternatives[0].line.drugId, "ibuprofen");
  EXPECT_EQ(old.alternatives[0].group, "필요시");
  // The kidney criterion lowers ibuprofen to 1,200 mg a day: three doses, and the usual line is kept.
  EXPECT_EQ(old.alternatives[0].line.freq, "1일 3회 식후");
  EXPECT_EQ(old.alternatives[0].line.renalUsual, "1~2정 1일 3~4회 식후");
  // 64 years: the order stands.
  EXPECT_EQ(drugIds(buildSetRx(s, sample().drugs, kidney(rxP(779, 60), 45), appContext()).lines), (Names{"ibuprofen"}));
  // At 70 years an eGFR of 60 does not count as low, so age alone does not change the order.
  EXPECT_EQ(drugIds(buildSetRx(s, sample().drugs, kidney(rxP(840, 60), 60), appContext()).lines), (Names{"ibuprofen"}));
}

TEST(RxBuild, KidneyAvoidInASetIsAStopLine) {
  // At eGFR 20 ibuprofen is ruled out and not merely moved back: it is absent from the
  // alternatives and appears as a stop. In a set the stop carries the drug's name; on the screen
  // of a single drug it carries the regimen's.
  RxResult r = buildSetRx(set("set_fever_adult"), sample().drugs, kidney(rxP(840, 60), 20), appContext());
  EXPECT_EQ(drugIds(r.lines), (Names{"acetaminophen"}));
  EXPECT_TRUE(r.alternatives.empty());
  ASSERT_EQ(r.renalStops.size(), 1u);
  EXPECT_EQ(r.renalStops[0].name, "이부프로펜");
  EXPECT_EQ(r.copyText,
            "[성인 발열·통증] 70세 · 60 kg · eGFR 20\n"
            "1) (필요시) 타이레놀정 500mg (아세트아미노펜 500 mg) 1~2정 PO 4~6시간 간격 필요시 (하루 4회까지)\n"
            "✕ 이부프로펜: 중증 신장애 금기 (신기능 eGFR <30* · 허가)");
}

TEST(RxBuild, AgeSplitSetWithAddOnsAndDays) {
  RxResult adult = buildSetRx(set("pc_influenza"), sample().drugs, rxP(480, 70), appContext(), {5});
  EXPECT_EQ(drugIds(adult.lines), (Names{"oseltamivir", "acetaminophen"}));
  // The 5 days passed in reach both lines, while the alternative below keeps the 3 to 5 days of
  // its own.
  EXPECT_EQ(adult.lines[0].days, "5일");
  EXPECT_EQ(adult.lines[1].days, "5일");
  ASSERT_EQ(adult.alternatives.size(), 1u);
  EXPECT_EQ(adult.alternatives[0].line.days, "3~5일");
  // Age is enough for this set, so a child of 8 years gets a line without a weight.
  RxResult kid = buildSetRx(set("pc_rhinitis_chronic"), sample().drugs, rxP(96, nullopt), appContext());
  EXPECT_EQ(drugIds(kid.lines), (Names{"cetirizine"}));
  ASSERT_EQ(kid.alternatives.size(), 1u);
  // An add-on is given together with the main line under the condition in its group, not instead
  // of it.
  EXPECT_TRUE(kid.alternatives[0].addon);
  EXPECT_EQ(kid.alternatives[0].group, "천식 동반 시");
  // 20 months is below the set's age limit, so the set's own stop text appears.
  EXPECT_EQ(buildSetRx(set("pc_rhinitis_chronic"), sample().drugs, rxP(20, nullopt), appContext()).stop,
            "2세 미만은 세티리진 대상 아님");
}

TEST(RxBuild, SetFamilyPicksFollowTheFirstProductOfEachDrug) {
  auto picks = setFamilyPicks(set("pc_influenza"), sample().drugs, rxP(480, 70), appContext().pick);
  ASSERT_EQ(picks.size(), 3u);
  // The first value is the position in the set's full item list, not among those that fit the
  // patient.
  EXPECT_EQ(picks[0].first, 2u);  // the adult oseltamivir item
  EXPECT_EQ(picks[0].second, nullptr);
  std::vector<std::pair<size_t, const Product*>> none =
      setFamilyPicks(set("pc_fever_child"), sample().drugs, rxP(nullopt, nullopt), appContext().pick);
  // A child set without age or weight has no patient, so there are no items to choose products
  // for.
  EXPECT_TRUE(none.empty());
  // The same drug twice: the first item has nothing to follow and gets nullptr, the second gets
  // the product chosen for the first, so that both name the same product.
  Set twice = recordJson(R"({"id": "s", "name": "세트", "population": "adult", "items": [
      {"drug": "acetaminophen", "regimen": "adult"}, {"drug": "acetaminophen", "regimen": "adult", "alt": true}]})",
                         readSet);
  auto same = setFamilyPicks(twice, sample().drugs, rxP(480, 70), appContext().pick);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].second, nullptr);
  ASSERT_NE(same[1].second, nullptr);
  EXPECT_EQ(same[1].second->item_seq, "198500109");
}

// The copied line and the chart text name one route, the route of the product given; a regimen
// whose words name an injection ("정주") answered with a tablet gives no amount but says why.
TEST(RxBuild, CopyAndChartNameTheRouteOfTheProductGiven) {
  const Drug& dexa = drug("dexamethasone");
  // Makes a context that picks the first product whose name contains the given part. The inner
  // function copies the part, because it is called after productNamed has returned. Without a
  // match it gives nullptr.
  auto productNamed = [&](const string& part) {
    RxContext ctx = appContext();
    ctx.pick = [part](const Drug& d, const Regimen&, const RxPatient&, const Product*) -> const Product* {
      for (const Product& p : d.products)
        if (p.name.find(part) != string::npos) return &p;
      return nullptr;
    };
    return ctx;
  };
  struct Case {
    const char* name;
    RxPatient patient;
    RxContext ctx;
    const char* route;   // the line's route code; "" when the line is left out
    const char* copy;    // the copied line
    const char* chart;   // the chart text
    const char* reason;  // the reason of the left-out brain-oedema line, "" when it is computed
  };
  // The injection gives 2 mL × 5 mg/mL = 10 mg, and twelve 0.5 mg tablets give 6 mg. PO is written
  // in the copied line but the intravenous route is not; the chart text names both in brackets at
  // the end.
  const Case cases[] = {
      // The default product of the adult line is the 0.5 mg tablet: no amount, and why.
      {"adult, tablet", rxP(480, 70), appContext(), "", "", "", "정맥 주사 용법에 주사제가 아닌 제품 (덱사메타손정 0.5mg)"},
      {"adult, injection chosen", rxP(480, 70), productNamed("주사액"), "IV",
       "1) 성인 뇌부종 (정주 후 유지): 덱사메타손주 5mg/mL (덱사메타손 5 mg/mL) 2 mL 1일 1회",
       "덱사메타손주 5mg/mL 2mL 1일 1회 (정맥)", ""},
      // The croup line of a 3-year-old is measured from the injection (the only liquid).
      {"croup, injection", rxP(36, 14), appContext(), "IV",
       "1) 소아 크룹 (1회): 덱사메타손주 5mg/mL (덱사메타손 5 mg/mL) 1 mL 1회", "덱사메타손주 5mg/mL 1mL 1회 (정맥)", ""},
      {"croup, tablet chosen", rxP(120, 30), productNamed("정0.5"), "PO",
       "1) 소아 크룹 (1회): 덱사메타손정 0.5mg (덱사메타손 0.5 mg) 12정 PO 1회", "덱사메타손정 0.5mg 12정 1회 (경구)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RxResult r = buildDrugRx(dexa, c.patient, c.ctx);
    const RxOmitted* brain = nullptr;
    for (const RxOmitted& o : r.omitted)
      if (o.name == "성인 뇌부종 (정주 후 유지)") brain = &o;
    // Below 144 months the adult line is left out because of age, which is not the subject here,
    // so its reason is compared for the adult cases alone.
    EXPECT_EQ(brain && c.patient.ageMonths >= 144 ? brain->reason : "", c.reason);
    if (!*c.route) {
      EXPECT_TRUE(r.lines.empty());
      // Without a line there is no route or text to compare, and reading lines[0] would go past
      // the end.
      continue;
    }
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].givenRoute, c.route);
    // Compares both ways: a tablet line has to contain PO and an injection line must not. The
    // spaces keep letters inside a product name from matching.
    EXPECT_EQ(copyLine(r.lines[0]).find(" PO ") != string::npos, string(c.route) == "PO");
    EXPECT_NE(r.copyText.find(c.copy), string::npos) << r.copyText;
    // The chart text is compared as a whole, while the copied text also has a heading and is
    // searched for the line.
    EXPECT_EQ(emrText(r), c.chart);
  }
}
