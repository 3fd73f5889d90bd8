// The caregiver leaflet, the chart text with its route words, and the infusion order line.
#include <gtest/gtest.h>

#include "lib/rx/caregiver.h"
#include "lib/rx/emr.h"
#include "lib/rx/infusion_order.h"
#include "lib/rx/texts.h"
#include "rx_fixture.h"

using namespace tivra;
using namespace tivra::test;
using std::nullopt;
using std::string;

namespace {
// Every line gets the ibuprofen id, which matches the one drug in drugs(). A test that needs a
// line without a matching drug has to overwrite drugId afterwards.
RxLine line(const string& product, const string& amount, const string& freq) {
  return rxLine(product, amount, freq, "ibuprofen", "이부프로펜");
}
// The class text ends in a bracketed abbreviation on purpose for the leaflet test, which expects
// the class without it. The list is built once and handed out by reference.
const std::vector<Drug>& drugs() {
  static const std::vector<Drug> d = {drugJson(R"j({"id": "ibuprofen", "class": "비스테로이드성 소염진통제 (NSAID)"})j")};
  return d;
}
}  // namespace

// Recognised patterns are reordered as well as reworded: the as-needed words move to the front and
// the daily limit to the end. Text with an unrecognised tail is barely touched, so "1일 2회 (하루 최대
// 300 mg)" changes just its count word and "필요시 (하루 8캡슐까지)" stays as it is.
TEST(RxCaregiver, PlainFrequency) {
  struct Case {
    const char* freq;
    const char* plain;
  } cases[] = {
      {"6~8시간 간격 필요시 (하루 3회까지)", "필요할 때 6~8시간 간격으로, 하루 3번까지"},
      {"4시간 간격 필요시", "필요할 때 4시간 간격으로"},
      {"8시간 간격 (하루 3회까지)", "8시간 간격으로, 하루 3번까지"},
      {"12시간 간격", "12시간 간격으로"},
      {"1일 3회", "하루 3번"},
      {"1일 2~3회 필요시", "필요할 때, 하루 2~3번까지"},
      {"1회", "1번"},
      {"1회, 14일 뒤 1회 더", "1번, 14일 뒤에 1번 더"},
      {"격일", "이틀에 한 번"},
      {"주 1회", "일주일에 한 번"},
      {"월 1회", "한 달에 한 번"},
      {"3일마다", "3일에 한 번"},
      {"1일 2회 (하루 최대 300 mg)", "1일 2번 (하루 최대 300 mg)"},
      {"필요시 (하루 8캡슐까지)", "필요시 (하루 8캡슐까지)"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainFreq(c.freq), c.plain) << c.freq;
}

TEST(RxCaregiver, Leaflet) {
  RxLine a = line("부루펜시럽", "처음 2캡슐, 이후 1캡슐", "필요시 (하루 8캡슐까지)");
  a.optional = true;
  // This line holds the same facts twice: milligrams in the amount but not in amountBare, and the
  // timing both inside the frequency and in its own field. The leaflet must print one tablet
  // without any bracket and name the timing once.
  RxLine b = line("엑스정", "1정 (50 mg, 1회 최대 100 mg)", "1일 3회 식후");
  b.amountBare = "1정 (1회 최대 100 mg)";
  b.timing = "식후";
  b.days = "총 14일";
  b.then = "2일째 1일 2회 → 3일째부터 1일 3회";
  // No drug in the list has this id, so the leaflet line goes out without a class instead of
  // failing.
  b.drugId = "unknown";
  // The infusion wording puts the time before the volume. The line still has the ibuprofen id from
  // the helper, yet the expected text shows no class for it.
  RxLine fluid = line("생리식염수", "360 mL", "1시간에 걸쳐");
  RxLine alt = line("대안약", "1정", "1일 1회");
  // The alternative and the removed drug must not appear in the leaflet. The last argument, "또는",
  // turns the lines into a choice and produces the closing note, and the header loses the bracket
  // about the estimated weight.
  RxResult r = finish("세트", "5세 · 18 kg (나이로 추정)", {a, b, fluid}, {{"대신", alt, false}}, {{"뺀 약", "이유", {}}}, "또는");
  EXPECT_EQ(caregiverText(r, drugs()),
            "[복약 안내] 5세 · 18 kg\n"
            "• (필요하면) 부루펜시럽 (비스테로이드성 소염진통제): 처음에 2캡슐, 그다음부터 한 번에 1캡슐, 필요시 (하루 8캡슐까지)\n"
            "• 엑스정: 한 번에 1정, 하루 3번, 식후, 총 14일 동안\n"
            "  그다음: 2일째 하루 2번 → 3일째부터 하루 3번\n"
            "• 생리식염수: 1시간 동안 360 mL\n"
            "※ 위 약은 함께가 아니라 둘 중 하나로 먹입니다.");
  // Without lines the leaflet is empty, with no header left behind even though the patient text is
  // set.
  EXPECT_EQ(caregiverText(finish("세트", "5세", {}, {}, {}), drugs()), "");
}

TEST(RxChart, Lines) {
  // The chart takes the upper end of an as-needed range as the daily maximum, so 2 to 3 times
  // becomes at most 3.
  RxLine a = line("부루펜시럽", "7.5 mL", "1일 2~3회 필요시");
  a.days = "3~5일";
  RxLine b = line("엑스캡슐", "처음 2캡슐, 이후 1캡슐", "필요시 (하루 8캡슐까지)");
  b.optional = true;
  RxLine c = line("엑스정", "1정 (50 mg, 1회 최대 100 mg)", "1일 3회");
  // The chart starts from the bare amount and drops its bracket too, leaving "1정".
  c.amountBare = "1정 (1회 최대 100 mg)";
  c.days = "총 14일";
  c.prep = "가루 조제";
  // The chart does not copy this text. Its presence brings in the fixed phrase saying the usual
  // dose was not adjusted for the kidneys.
  c.renalUnapplied = "조정";
  c.intl = "AAP";
  RxLine d = line("아목시실린캡슐", "2캡슐", "1일 3회");
  // With noLiquid set, the chart writes the ingredient and its milligrams in place of the capsule
  // product and count. The capsule preparation note set below is left out as well.
  d.noLiquid = RxNoLiquid{"아목시실린", "375 mg"};
  d.prep = "캡슐 — 열어서 복용은 허가 확인";
  d.days = "7일";
  // An as-needed interval with a limit keeps the limit alone: the 4 to 6 hours are absent from the
  // chart line.
  RxLine e = line("엑스시럽", "2.5 mL", "4~6시간 간격 필요시 (하루 5회까지)");
  RxLine f = line("엑스", "0.5 mgA", "1일 1회 필요시");
  // An empty route leaves out the route bracket altogether rather than printing an empty one.
  f.route = "";
  RxResult r = finish("세트", "", {a, b, c, d, e, f}, {{"대신", line("대안", "1정", "1일 1회"), false}}, {});
  EXPECT_EQ(emrText(r),
            "부루펜시럽 7.5mL 필요시 1일 최대 3회 3~5일분 (경구)\n"
            "엑스캡슐 처음 2캡슐, 이후 1캡슐 필요시 1일 최대 8캡슐 (경구)\n"
            "엑스정 1정 1일 3회 14일분 (경구) (가루 조제) (통상 용량 — 신기능 미반영) (국내 허가 외 · AAP)\n"
            "아목시실린 375mg 1일 3회 7일분 (경구) (물약 제품 없음)\n"
            "엑스시럽 2.5mL 필요시 1일 최대 5회 (경구)\n"
            "엑스 0.5 mgA 필요시 1일 최대 1회");
  EXPECT_EQ(emrText(finish("세트", "", {}, {}, {})), "");
  EXPECT_EQ(emrFreq("필요시", true), "필요시");
  // The as-needed word moves ahead of the condition, the reverse of the order on the prescription
  // line.
  EXPECT_EQ(emrFreq("설사 후 필요시", false), "필요시 설사 후");
  EXPECT_EQ(emrFreq("1일 3회", false), "1일 3회");
  EXPECT_EQ(emrAmount("12 U"), "12U");
  EXPECT_EQ(emrAmount("2 IU"), "2IU");
  // The space between number and unit closes in each part, while the spaces around the separator
  // stay.
  EXPECT_EQ(emrAmount("1 흡입 · 2 퍼프"), "1흡입 · 2퍼프");
}

// A slash-separated route is narrowed to one chart word. The product name decides between oral and
// injection, label words can then pick the kind of injection, and otherwise the first fitting code
// wins. Codes are trimmed, an unknown one such as "IO" passes through unchanged, and a route with
// no code gives an empty string.
TEST(RxChart, Route) {
  struct Case {
    const char *route, *product, *words, *chart;
  };
  const Case cases[] = {
      {"PO/IV", "엑스주사", "", "정맥"},
      {"PO/IV", "엑스정", "", "경구"},
      // Words that name an injection route choose it for an injection only: a tablet stays oral.
      {"PO/IV/IM", "엑스주", "근육주사 1회", "근육"},
      {"PO/IV", "엑스주", "근주", "근육"},
      {"PO/IM", "엑스주", "IV 1회", "정맥"},
      {"PO/SC", "엑스주", "피하 주사", "피하"},
      {"PO/IV", "엑스정", "근육주사 1회", "경구"},
      {"PO/IV", "엑스정", "정주", "경구"},
      {"IV/IM", "로세핀주1그램", "", "정맥"},
      {"IV/IM", "엑스주", "", "정맥"},
      {"IV/IM", "엑스주머니정", "", "정맥"},  // no code without IV, IM or SC: the first
      {"PO/IV", "엑스 바이알", "", "정맥"},
      {"PO/IV", "엑스 앰플", "", "정맥"},
      {"IV/PO", "엑스주(1g)", "", "정맥"},
      {"국소", "연고", "", "외용"},
      {" 흡입 / PO ", "흡입기", "", "흡입"},
      {"IO", "엑스", "", "IO"},
      {"", "엑스", "", ""},
      {" / ", "엑스", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(emrRoute(c.route, c.product, c.words), c.chart) << c.route << " " << c.product << " " << c.words;
}

TEST(RxInfusionOrder, Text) {
  InfusionOrder o;
  o.product = "노르에피네프린주";
  o.count = 2;
  o.amountText = "8 mg";
  // 242 mL of diluent plus 8 mL of drug make the 250 mL total, and 8 mg in 250 mL is 32 mcg/mL.
  o.diluentMl = 242;
  o.concText = "32 mcg/mL";
  o.totalMl = 250;
  o.drugVolumeCounted = true;
  o.calc.ok = true;
  // 0.1 mcg/kg/min × 70 kg × 60 / 32 mcg/mL = 13.125, shown as 13.1 mL/h. The text prints this
  // stored rate and does not work it out again, which is why the changed dose below still shows
  // 13.1.
  o.calc.value = Pair{13.1, 13.1};
  o.dose = 0.1;
  o.unit = "mcg/kg/min";
  o.weightKg = 70;
  auto t = infusionOrderText(o);
  EXPECT_EQ(t.txt, "노르에피네프린주 2개(8 mg) + 희석액 242 mL = 32 mcg/mL (총 250 mL) · 0.1 mcg/kg/min × 70 kg = 13.1 mL/h");
  EXPECT_EQ(t.missing, nullopt);
  // A unit without "/kg" drops the weight from the text, although weightKg is still set.
  o.unit = "mcg/min";
  o.drugVolumeCounted = false;
  // A dose that does not end is rounded to two decimals, here 0.67.
  o.dose = 2.0 / 3;
  o.diluentMl = 250;
  o.drugMl = 8;
  // Without the drug's volume the bag is made up to the stated total, so its concentration is true.
  EXPECT_EQ(infusionOrderText(o).txt,
            "노르에피네프린주 2개(8 mg) + 희석액으로 총 250 mL (희석액 242 mL) = 32 mcg/mL · 0.67 mcg/min = 13.1 mL/h");
  // A fresh result is not ok, so the dose and rate vanish from the text while the mixture part
  // stays.
  o.calc = CalcResult{};
  o.calc.missing = {"체중", "용량", "농도"};
  auto m = infusionOrderText(o);
  EXPECT_EQ(m.txt, "노르에피네프린주 2개(8 mg) + 희석액으로 총 250 mL (희석액 242 mL) = 32 mcg/mL");
  // The concentration is filtered out of the missing list; weight and dose remain in their order.
  EXPECT_EQ(m.missing, (std::vector<string>{"체중", "용량"}));
  o.drugMl.reset();  // a powder: the volume it adds is not known
  EXPECT_EQ(infusionOrderText(o).txt, "노르에피네프린주 2개(8 mg) + 희석액으로 총 250 mL = 32 mcg/mL");
}

TEST(RxInfusionOrder, MixtureWords) {
  // When the drug's volume is counted, the first number is the diluent to add and the 20 mL of
  // drug does not change it. With false the same number is the total, so 50 − 20 = 30 mL of
  // diluent is left to add.
  EXPECT_EQ(mixtureWords(50, true, 20), "+ 희석액 50 mL");
  EXPECT_EQ(mixtureWords(50, false, 20), "+ 희석액으로 총 50 mL (희석액 30 mL)");
  EXPECT_EQ(mixtureWords(250, false, 4, "5% 포도당"), "+ 5% 포도당으로 총 250 mL (5% 포도당 246 mL)");
  EXPECT_EQ(mixtureWords(100, false, std::nullopt, "N/S"), "+ N/S로 총 100 mL");
  // The particle after the diluent's name follows its last syllable: "수" has no final consonant
  // and takes "로", while "용액" and "포도당" end in one and take "으로".
  EXPECT_EQ(mixtureWords(100, false, std::nullopt, "생리식염수"), "+ 생리식염수로 총 100 mL");
  EXPECT_EQ(mixtureWords(100, false, std::nullopt, "증류수"), "+ 증류수로 총 100 mL");
  EXPECT_EQ(mixtureWords(100, false, std::nullopt, "식염수 용액"), "+ 식염수 용액으로 총 100 mL");
  // No diluent left to add (the drug fills the total): no bracket.
  EXPECT_EQ(mixtureWords(5, false, 5), "+ 희석액으로 총 5 mL");
}
