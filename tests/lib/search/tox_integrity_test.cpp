// Overdose plans from the sample agent table, the poisoning card's exclusions, notation blocks and
// the high-alert field check.
#include <gtest/gtest.h>

#include "lib/rx/integrity.h"
#include "lib/card/tox.h"
#include "sample_search.h"

using namespace tivra;
using tivra::test::sampleData;
using tivra::test::sampleSearch;

namespace {
// Goes from query to plan as a search would: parse, search without the dictionary, then plan. The
// rows are needed because a brand or drug name reaches its agent through the drug it finds.
std::optional<ToxPlan> planFor(const std::string& q) {
  ParsedQuery pq = parseQuery(q);
  auto rows = sampleSearch(false).index().search(pq);
  return toxPlan(pq, rows, sampleData().drugs, sampleSearch(false).rules().tox());
}
// Returns a reference into the shared sample data, which lives until the program ends. A sample
// set without the card stops the test with an exception.
const Card& poisoning() {
  for (auto& c : sampleData().cards)
    if (c.id == "poisoning") return c;
  throw std::runtime_error("no poisoning card");
}
}  // namespace

TEST(ToxPlan, OneSubstanceGivesItsOwner) {
  // The brand name is not the agent's key: the search finds acetaminophen, and that drug leads to
  // the agent apap.
  auto p = planFor("타이레놀 과다복용 20알");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->owner, "card:poisoning");
  EXPECT_EQ(p->agents, (std::vector<std::string>{"apap"}));
  EXPECT_EQ(p->drugs, (std::vector<std::string>{"acetaminophen"}));
  EXPECT_FALSE(p->skeleton);
  EXPECT_TRUE(p->noNaloxone);
  ASSERT_TRUE(p->hero);
  EXPECT_EQ(p->hero->contains, "아세틸시스테인");

  // A substance can be owned by a judgment instead of a card. The plan then carries the poisoning
  // card as the screen to show after it.
  auto need = planFor("혈압약 과다복용");
  ASSERT_TRUE(need);
  EXPECT_EQ(need->owner, "NEED:혈압약 과량 판정");
  EXPECT_EQ(need->after, "card:poisoning");
  EXPECT_FALSE(planFor("혈압약 아님 과다복용")) << "a none word rules the substance out";
  EXPECT_FALSE(planFor("타이레놀 500mg")) << "only for the overdose intent";
  // A single substance can ask for the skeleton card too, so the flag does not by itself mean that
  // several were found.
  auto skel = planFor("항히스타민 과다복용");
  ASSERT_TRUE(skel);
  EXPECT_TRUE(skel->skeleton);
}

// Every agent of the sample table, named in an overdose query and held back.
TEST(ToxPlan, EveryAgentFiresAndHoldsBack) {
  struct Case {
    const char *agent, *fires, *not_;
  };
  std::vector<Case> cases = {
      {"apap", "아세트아미노펜 과다복용", "아세트아미노펜 500mg"},
      {"opioid", "오피오이드 과다복용", "오피오이드 처방"},
      {"tca", "TCA 과다복용", "TCA 처방"},
      {"antihistamine", "항히스타민 과다복용", "항히스타민 처방"},
      {"antihypertensive", "혈압약 과다복용", "혈압약 아님 과다복용"},
  };
  // A new agent in the sample table fails here until it gets a case of its own.
  ASSERT_EQ(sampleSearch(false).rules().tox().size(), cases.size());
  for (auto& c : cases) {
    auto p = planFor(c.fires);
    ASSERT_TRUE(p) << c.fires;
    EXPECT_EQ(p->agents, (std::vector<std::string>{c.agent})) << c.fires;
    auto q = planFor(c.not_);
    // Held back means either no plan at all or a plan without this agent; another substance may
    // still be found.
    EXPECT_TRUE(!q || std::find(q->agents.begin(), q->agents.end(), c.agent) == q->agents.end()) << c.not_;
  }
  // The drug and its row are built by hand, and the query holds no word for the agent. The class
  // text is therefore what links the row to tca.
  Drug tca;
  tca.id = "amitriptyline";
  tca.class_ = "삼환계 항우울제";
  ParsedQuery pq = parseQuery("아미트립틸린 과다복용");
  Hit row;
  row.kind = "drug";
  row.id = "amitriptyline";
  row.exact = true;
  auto byClass = toxPlan(pq, {row}, {tca}, sampleSearch(false).rules().tox());
  ASSERT_TRUE(byClass);
  EXPECT_EQ(byClass->agents, (std::vector<std::string>{"tca"})) << "a drug row's class names the substance";
  EXPECT_EQ(byClass->drugs, (std::vector<std::string>{"amitriptyline"}));
}

TEST(ToxPlan, TwoSubstancesGiveTheSkeletonCard) {
  // With two substances no single antidote line may lead, so the plan falls back to the poisoning
  // card as a skeleton, even though 혈압약 alone would give a judgment line.
  auto p = planFor("타이레놀 혈압약 과다복용");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->owner, "card:poisoning");
  EXPECT_TRUE(p->skeleton);
  EXPECT_TRUE(p->noNaloxone);
  auto withOpioid = planFor("모르핀 타이레놀 과다복용");
  ASSERT_TRUE(withOpioid);
  EXPECT_EQ(withOpioid->agents.size(), 2u);
  // Naloxone stays available as soon as one of the substances is an opioid, even on the skeleton
  // card.
  EXPECT_FALSE(withOpioid->noNaloxone);
}

TEST(ToxPlan, TableWordsStartAWord) {
  // A Korean word counts when it starts the text or follows a space or bracket. In 고혈압약 a syllable
  // stands before 혈압약, so the longer word is not taken for the shorter one.
  EXPECT_TRUE(toxWordIn("혈압약 과량", "혈압약"));
  EXPECT_TRUE(toxWordIn("(혈압약) 과량", "혈압약"));
  EXPECT_FALSE(toxWordIn("고혈압약 과량", "혈압약"));
  EXPECT_FALSE(toxWordIn("a혈압약", "혈압약"));
  EXPECT_TRUE(toxWordIn("TCA  과량", "tca"));
  EXPECT_TRUE(toxWordIn("xtca", "TCA")) << "a Latin word is accepted wherever it occurs";
}

TEST(ToxPlan, PoisoningCardExclusionsAndRaise) {
  ToxPlan hero;
  hero.owner = "card:poisoning";
  hero.hero = HeroLine{"primary", "아세틸시스테인"};
  hero.noNaloxone = true;
  // Without an opioid, naloxone has to go in both places: the line on the card and the drug id.
  // Removing just one would leave it visible through the other.
  Exclusion ex = toxExclude("poisoning", poisoning(), NO_EXCLUDE, hero);
  EXPECT_EQ(ex.lines, (std::vector<std::string>{"오피오이드: 날록손 0.4 mg IV (소아 0.1 mg/kg)"}));
  EXPECT_EQ(ex.drugs.count("inj_naloxone"), 1u);
  EXPECT_EQ(toxRaise("poisoning", hero)->contains, "아세틸시스테인");

  ToxPlan skeleton = hero;
  skeleton.skeleton = true;
  ex = toxExclude("poisoning", poisoning(), NO_EXCLUDE, skeleton);
  // The sum proves that the whole of both lists is excluded; the fixed 7 below also notices a
  // change in the sample card.
  EXPECT_EQ(ex.lines.size(), poisoning().primary.size() + poisoning().alternatives.size()) << "every primary and alternative line";
  EXPECT_EQ(ex.lines.size(), 7u);
  // With its lines excluded, the skeleton card has nothing left to raise, although the plan still
  // holds a hero line.
  EXPECT_FALSE(toxRaise("poisoning", skeleton));

  ToxPlan opioid;
  opioid.owner = "card:poisoning";
  opioid.hero = HeroLine{"primary", "날록손"};
  ex = toxExclude("poisoning", poisoning(), NO_EXCLUDE, opioid);
  EXPECT_TRUE(ex.lines.empty());
  EXPECT_TRUE(ex.drugs.empty());
  // The screen id decides, not the card passed in: for another screen nothing is excluded, and
  // neither is anything without a plan.
  EXPECT_TRUE(toxExclude("c_arrest", poisoning(), NO_EXCLUDE, hero).lines.empty());
  EXPECT_TRUE(toxExclude("poisoning", poisoning(), NO_EXCLUDE, std::nullopt).lines.empty());
}

TEST(Integrity, BlocksAreCaseSensitive) {
  IntegrityPatterns t = readIntegrity(sampleData().integrity);
  ASSERT_TRUE(t.errors.empty());
  const BlockRule* b = queryBlock("MS 4mg", t);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->id, "B1");
  EXPECT_EQ(blockFixText(*b), "약 이름 전체");
  // Case is part of the notation, so lowercase ms is left alone, and MSK shows that MS must stand
  // as a word of its own.
  EXPECT_FALSE(queryBlock("ms 4mg", t));
  EXPECT_FALSE(queryBlock("MSK", t));
  EXPECT_EQ(queryBlock("5@2", t)->id, "B2");
  // An absent or broken pattern file gives no blocks, so queries go on as usual.
  EXPECT_FALSE(queryBlock("x", readIntegrity(std::nullopt)));
  EXPECT_FALSE(queryBlock("MS", readIntegrity(std::string("{oops"))));
}

TEST(Integrity, HighAlertLinesNeedTheirFields) {
  IntegrityPatterns t = readIntegrity(sampleData().integrity);
  Drug insulin;
  insulin.id = "inj_insulin_regular";
  insulin.route = "IV/SC";
  insulin.high_alert = "insulin";
  Regimen r;
  // 필요시 (as needed) does not count as a frequency. The drug lists two routes, so the route is open
  // as well, and all three fields are reported.
  r.label = "필요시";
  EXPECT_EQ(highAlertMissing(insulin, r, t), (std::vector<std::string>{"용량 단위", "경로", "빈도"}));
  // The dose per kg settles the unit, and the label supplies the other two: SC as the route and 매일
  // as the frequency.
  r.mg_per_kg_dose = NumRange::of(0.1);
  r.label = "SC 매일";
  EXPECT_TRUE(highAlertMissing(insulin, r, t).empty());
  r.label = "sc";
  EXPECT_EQ(highAlertMissing(insulin, r, t), (std::vector<std::string>{"경로", "빈도"})) << "words are matched as written";
  // A number of doses per day states the frequency without any word in the label.
  r.times_per_day = NumRange::of(1);
  insulin.route = "SC";
  EXPECT_TRUE(highAlertMissing(insulin, r, t).empty()) << "a single route counts as stated";
  // A band can supply the dose and, through its interval of 6 hours, the frequency; the label adds
  // the route in Korean.
  Regimen band;
  band.amount_bands.push_back(AmountBand{});
  band.amount_bands[0].interval_h_min = 6;
  insulin.route = "IV/SC";
  band.label = "정맥";
  EXPECT_TRUE(highAlertMissing(insulin, band, t).empty());
  Drug kcl = insulin;
  kcl.high_alert = "kcl_kphos";
  // The fields asked for depend on the high_alert class: this one reports just the route for an
  // empty regimen.
  EXPECT_EQ(highAlertMissing(kcl, Regimen{}, t), (std::vector<std::string>{"경로"})) << "only dose, route and frequency are checked";
  // Without a high_alert class nothing is required, even from an empty regimen.
  Drug plain = insulin;
  plain.high_alert.reset();
  EXPECT_TRUE(highAlertMissing(plain, Regimen{}, t).empty());
}
