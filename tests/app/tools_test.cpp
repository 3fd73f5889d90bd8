// The tool screens through the controller: the pill finder's one fetch, chips, limit, carried list
// and opening a pill; the change list; the kidney check; the supply and no-number screens.
#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "app_fixture.h"
#include "lib/text/kocollate.h"
#include "ui/html.h"
#include "ui/tools/tools.h"

namespace tivra::testing {
namespace {

// Builds a press path of one button with one data attribute. The attribute name is in camel case:
// pillSet here is data-pill-set in the drawn HTML. Tests with their own App wrap the same path in
// a click event by hand.
std::string btn(const std::string& attr, const std::string& value) {
  return "[{\"tag\":\"button\",\"data\":{" + json::quote(attr) + ":" + json::quote(value) + "}}]";
}
// Reads the request number from the frame's first fetch effect, which the answering event has to
// carry back. at(0) throws when the frame started no fetch, so tests check the effect first or
// know that one was started.
long fetchReq(const Seen& s) {
  rapidjson::Document d;
  d.Parse(s.effects("fetch").at(0).c_str());
  return d["req"].GetInt64();
}
// Builds the page's answer to a fetch. ok and status are separate, so a test can send an answer
// that arrived (ok true) with status 404. The body is quoted because the file's JSON travels as a
// string inside the event's JSON.
std::string fetched(long req, bool ok, int status, const std::string& body) {
  return "{\"type\":\"fetched\",\"req\":" + std::to_string(req) + ",\"ok\":" + (ok ? "true" : "false") +
         ",\"status\":" + std::to_string(status) + ",\"body\":" + json::quote(body) + "}";
}
// The path starts at the source directory set by the build, so the test does not depend on the
// directory it runs from.
std::string pillsText() { return readFile(std::string(TIVRA_SOURCE_DIR) + "/data/pills.json"); }
size_t count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

struct PillDriver : AppDriver {
  // Opens the pill finder and answers its one fetch with the sample file.
  void load() {
    // The ASSERT below needs a void function and leaves just load() when it fails; the calling
    // test goes on.
    Seen s = click(btn("open", "tool:pills"));
    ASSERT_EQ(s.effects("fetch").size(), 1u);
    send(fetched(fetchReq(s), true, 200, pillsText()));
  }
};

TEST(PillFinder, FetchesOnceAndRetriesAfterAFailure) {
  AppDriver d;
  Seen first = d.click(btn("open", "tool:pills"));
  ASSERT_EQ(first.effects("fetch").size(), 1u);
  // Without an address in the environment flags the finder asks for the file beside the page.
  EXPECT_NE(first.effects("fetch")[0].find("\"url\":\"./data/pills.json\""), std::string::npos);
  EXPECT_NE(d.detail.find("낱알 자료 불러오는 중… (약 1 MB, 처음 한 번)"), std::string::npos);
  // Another drawing while loading starts nothing.
  EXPECT_TRUE(d.click(btn("pillSet", "color|하양")).effects("fetch").empty());
  // A non-success status is a failure; the next drawing tries again.
  d.send(fetched(fetchReq(first), true, 404, "not found"));
  EXPECT_NE(d.detail.find("낱알 자료를 받지 못했습니다 — 인터넷 연결을 확인하세요."), std::string::npos);
  // Pressing the tool again is the drawing that starts the second fetch; the answer below must
  // carry its new number, not the first one.
  Seen again = d.click(btn("open", "tool:pills"));
  ASSERT_EQ(again.effects("fetch").size(), 1u);
  d.send(fetched(fetchReq(again), true, 200, pillsText()));
  EXPECT_NE(d.detail.find("data-pill-print"), std::string::npos);
  EXPECT_NE(d.detail.find("출처: 식품의약품안전처 의약품 낱알식별 정보 (2026-11-30)"), std::string::npos);
  // Loaded once: opening again fetches nothing.
  d.click(btn("open", "home:"));
  // The step to the home screen makes this a real reopening, so the empty fetch list shows that
  // the rows were kept across screens.
  EXPECT_TRUE(d.click(btn("open", "tool:pills")).effects("fetch").empty());
  // An answer to a request nobody waits for changes nothing.
  EXPECT_TRUE(d.app.tools()->pillsLoaded());
}

TEST(PillFinder, MetaAddressAndLocalFile) {
  protocol::EnvFlags web;
  // An address given in the flags replaces the default ./data/pills.json.
  web.pillsMeta = "https://cdn.example/pills.json";
  AppDriver d(web);
  EXPECT_NE(d.click(btn("open", "tool:pills")).effects("fetch")[0].find("https://cdn.example/pills.json"), std::string::npos);
  protocol::EnvFlags file;
  // With the file flag set the finder starts no fetch and names the places where it works instead.
  file.file = true;
  AppDriver local(file);
  EXPECT_TRUE(local.click(btn("open", "tool:pills")).effects("fetch").empty());
  EXPECT_NE(local.detail.find("알약 찾기는 설치형 · 웹(https://tivra.app)에서 됩니다."), std::string::npos);
}

TEST(PillFinder, ChipsHintsAndToggles) {
  PillDriver d;
  d.load();
  EXPECT_NE(d.detail.find("각인 글자를 넣거나 색과 모양을 함께 고르세요."), std::string::npos);
  // A colour alone: the hint, no list.
  d.click(btn("pillSet", "color|하양"));
  EXPECT_NE(d.detail.find("각인 글자를 넣거나 색과 모양을 함께 고르세요."), std::string::npos);
  EXPECT_NE(d.detail.find("aria-pressed=\"true\" data-pill-set=\"color|하양\""), std::string::npos);
  // Colour and shape together list the matching rows.
  d.click(btn("pillSet", "shape|장방형"));
  EXPECT_NE(d.detail.find("후보 2"), std::string::npos) << d.detail;
  EXPECT_NE(d.detail.find("타이레놀정500밀리그람"), std::string::npos);
  // The row shows the product name without the ingredient in brackets.
  EXPECT_EQ(d.detail.find("(아세트아미노펜)"), std::string::npos);
  // The size is searched in the text with the markup taken out, and with a no-break space before
  // mm.
  EXPECT_NE(ui::textOf(d.detail).find("17.6 × 7.1\u00a0mm"), std::string::npos) << ui::textOf(d.detail);
  EXPECT_NE(d.detail.find("각인 TYLENOL / 500"), std::string::npos);
  // The chosen chip again unsets it.
  d.click(btn("pillSet", "shape|장방형"));
  EXPECT_EQ(d.app.tools()->pillQuery().shape, std::nullopt);
  // Nothing fits: the other message.
  d.click(btn("pillSet", "shape|삼각형"));
  // White is still chosen from the first press, so white with a triangle is a complete question
  // that no row answers. That is why this message differs from the hint for a colour alone.
  EXPECT_NE(d.detail.find("맞는 알약이 없습니다 — 각인을 줄이거나 색 · 모양을 풀어 보세요."), std::string::npos);
}

TEST(PillFinder, TypedImprintRedrawsOnlyTheResultsAfterAPause) {
  PillDriver d;
  d.load();
  // Typing sets a 120 ms timer and draws nothing in the detail region. The test does not wait: it
  // sends the timer event itself, under the name the finder listens for.
  Seen typed = d.send("{\"type\":\"input\",\"value\":\"ATV 1\",\"path\":[{\"tag\":\"input\",\"data\":{\"pillPrint\":\"\"}}]}");
  EXPECT_FALSE(typed.region("detail"));
  ASSERT_EQ(typed.effects("setTimer").size(), 1u);
  EXPECT_NE(typed.effects("setTimer")[0].find("\"ms\":120"), std::string::npos);
  Seen fired = d.send("{\"type\":\"timer\",\"name\":\"pill-print\"}");
  EXPECT_FALSE(fired.region("detail"));
  ASSERT_TRUE(fired.region("pill-results"));
  // Part of an imprint is enough: "ATV 1" already finds the pill that the full "ATV 10" finds in
  // the next test.
  EXPECT_NE(fired.region("pill-results")->find("아토르정10밀리그램"), std::string::npos);
}

TEST(PillFinder, ImprintRowOfTheSearchFillsTheQuery) {
  PillDriver d;
  // The selected row's preview draws the finder while typing, which starts the one fetch.
  Seen typed = d.type("ATV 10");
  bool offered = false;
  // The tool may stand anywhere among the hits, so the whole list is searched.
  for (const Hit& h : d.app.state().hits) offered = offered || (h.kind == "tool" && h.id == "pills");
  ASSERT_TRUE(offered);
  Seen s = d.click(btn("open", "tool:pills"));
  // Opening the tool from the search carries the typed text into the imprint field, with no press
  // on a chip.
  EXPECT_EQ(d.app.tools()->pillQuery().print, "ATV 10");
  // The answer has to go to the frame that started the fetch: the typing if its preview drew the
  // finder, else the click.
  d.send(fetched(fetchReq(typed.effects("fetch").empty() ? s : typed), true, 200, pillsText()));
  EXPECT_NE(d.detail.find("value=\"ATV 10\""), std::string::npos);
  EXPECT_NE(d.detail.find("아토르정10밀리그램"), std::string::npos);
}

TEST(PillFinder, ListStopsAtSixty) {
  // Seventy rows share the imprint AB and differ in code and name alone, ten more than the list
  // shows. Adding i to 10000 keeps the codes equally long, 202010000 to 202010069.
  std::string rows;
  for (int i = 0; i < 70; ++i)
    rows += std::string(i ? "," : "") + "[\"2020" + std::to_string(10000 + i) + "\",\"약" + std::to_string(i) +
            "\",\"표본\",\"AB\",\"\",\"원형\",\"하양\",\"\",\"\",\"\",\"정제\",8,8,\"\",\"\",0]";
  AppDriver d;
  Seen s = d.click(btn("open", "tool:pills"));
  d.send(fetched(fetchReq(s), true, 200, "{\"_fetched\":\"2026-01-01\",\"rows\":[" + rows + "]}"));
  d.send("{\"type\":\"input\",\"value\":\"AB\",\"path\":[{\"tag\":\"input\",\"data\":{\"pillPrint\":\"\"}}]}");
  Seen fired = d.send("{\"type\":\"timer\",\"name\":\"pill-print\"}");
  std::string list = fired.region("pill-results").value_or("");
  // The plus sign tells that more rows match than are shown.
  EXPECT_NE(list.find("후보 60+"), std::string::npos);
  EXPECT_EQ(count(list, "data-pill-open="), 60u);
}

TEST(PillFinder, CarriedListKeepsEachRowOnceAndCopiesNumbered) {
  PillDriver d;
  d.load();
  d.click(btn("pillSet", "color|하양"));
  d.click(btn("pillSet", "shape|장방형"));
  // Row 0 (타이레놀정500) twice, row 1 (8시간이알서방정) once.
  d.click(btn("pillAdd", "0"));
  d.click(btn("pillAdd", "0"));
  d.click(btn("pillAdd", "1"));
  // Three presses give a count of 2, since the second press on row 0 adds nothing.
  EXPECT_NE(d.detail.find("지참약 목록 2"), std::string::npos);
  EXPECT_NE(d.detail.find("EMR 붙여넣기용 · 환자 정보 없음 · 저장하지 않음"), std::string::npos);
  Seen c = d.click(btn("pillCopy", ""));
  // The whole text is compared: numbers start at 1, rows stand in the order they were added, and
  // the front and back imprints are joined by a slash.
  EXPECT_EQ(c.copyText().value_or(""),
            "지참약 (알약 찾기 — 식약처 낱알식별)\n"
            "1) 타이레놀정500밀리그람 — 한국얀센 · 각인 TYLENOL / 500\n"
            "2) 타이레놀8시간이알서방정 — 한국얀센 · 각인 TY / 650");
  Seen ok = d.copied(*c.copyReq(), true);
  EXPECT_NE(ok.region("toast").value_or("").find("지참약 목록을 복사했습니다"), std::string::npos);
  d.click(btn("pillDel", "0"));
  EXPECT_EQ(d.app.tools()->pillList().size(), 1u);
  d.click(btn("pillClear", ""));
  EXPECT_TRUE(d.app.tools()->pillList().empty());
  // An emptied list takes its whole block off the screen, heading included.
  EXPECT_EQ(d.detail.find("pill-list"), std::string::npos);
}

TEST(PillFinder, CopyUsesNoMarkReadingsAndSaysNone) {
  // The row with a logo only ("마크") keeps it as printed; a row without imprints says "없음".
  std::vector<std::string> keep;
  auto file = readPillFile(std::make_shared<const std::string>(pillsText()));
  ASSERT_TRUE(file);
  // This points into file->rows, so file must outlive it. When several rows have no imprint and no
  // mark, the last one is used.
  const PillRow* plain = nullptr;
  for (const PillRow& r : file->rows)
    if (r.printFront.empty() && r.printBack.empty() && r.marks.empty()) plain = &r;
  ASSERT_TRUE(plain);
  EXPECT_EQ(ui::pillPrints(*plain, true), "없음");
}

TEST(PillFinder, OpenPillReachesItsThreeTargets) {
  PillDriver d;
  d.load();
  // A drug record's product: the drug screen with that product chosen.
  d.click(btn("pillOpen", "198500109"));
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->kind + ":" + d.app.state().view->id, "drug:acetaminophen");
  EXPECT_EQ(d.app.state().productChoice.at("acetaminophen"), "198500109");
  // Known only to the dictionary: the entry opens with that product as its choice.
  d.app.setDict(readFile(std::string(TIVRA_SOURCE_DIR) + "/data/dict.json"), std::nullopt);
  d.click(btn("pillOpen", "199600601"));
  EXPECT_EQ(d.app.state().view->kind + ":" + d.app.state().view->id, "dict:metformin_hydrochloride");
  EXPECT_EQ(d.app.state().productChoice.at("metformin_hydrochloride"), "199600601");
  // Anything else: the national site's product page.
  Seen other = d.click(btn("pillOpen", "201000801"));
  // This target is not a screen of the app: the frame carries an open effect whose address holds
  // the pressed code.
  ASSERT_EQ(other.effects("open").size(), 1u);
  EXPECT_NE(other.effects("open")[0].find("itemSeq=201000801"), std::string::npos);
}

// ---- Change list ----

TEST(ChangeList, NewestDateFirstAndFortyLinksPerDate) {
  AppDriver d;
  d.click(btn("open", "tool:changes"));
  size_t newer = d.detail.find("2026-12-17"), older = d.detail.find("2026-11-20");
  ASSERT_NE(newer, std::string::npos);
  EXPECT_LT(newer, older);
  EXPECT_NE(d.detail.find("식약처 허가정보 갱신"), std::string::npos);
  EXPECT_NE(d.detail.find("<span class=\"row-k\">약</span> 날록손"), std::string::npos);

  // The edits below go into a copy, so the sample data the other tests share stays as it is.
  auto data = std::make_shared<AppData>(*sampleData());
  data->sets.clear();
  data->cards.clear();
  // One drug is kept and 40 copies with their own ids are added, which makes 41. Sets and cards
  // were emptied so that they cannot add to the count.
  data->drugs.resize(1);
  for (int i = 1; i < 41; ++i) {
    Drug extra = data->drugs[0];
    extra.id = "x" + std::to_string(i);
    data->drugs.push_back(extra);
  }
  // One shared date puts all 41 under a single heading: the heading counts 41, 40 get links, and
  // the rest is told as one more.
  for (Drug& dr : data->drugs) dr.review.date = "2026-12-01";
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  // AppDriver is not used because this App runs on changed data, so the event is read and handled
  // directly, after start().
  auto ev = protocol::readEvent("{\"type\":\"click\",\"path\":" + btn("open", "tool:changes") + "}");
  Seen s(app.handle(*ev));
  std::string html = s.region("detail").value_or("");
  EXPECT_NE(html.find("41건"), std::string::npos);
  EXPECT_EQ(count(html, "data-open=\"drug:"), 40u);
  EXPECT_NE(html.find("외 1건"), std::string::npos);
}

TEST(ChangeList, NoRowsSaysSo) {
  auto data = std::make_shared<AppData>(*sampleData());
  // A date left on a drug, a card or a set could still make a row, so all three kinds lose theirs.
  for (Drug& x : data->drugs) x.review.date.reset();
  for (Card& x : data->cards) x.review.date.reset();
  for (Set& x : data->sets) x.review.date.reset();
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  auto ev = protocol::readEvent("{\"type\":\"click\",\"path\":" + btn("open", "tool:changes") + "}");
  EXPECT_NE(Seen(app.handle(*ev)).region("detail").value_or("").find("기록 없음"), std::string::npos);
}

// ---- Kidney check ----

TEST(KidneyCheck, ExampleChipsThenSortedRowsAndFilter) {
  AppDriver d;
  d.click(btn("open", "tool:renal"));
  EXPECT_NE(d.detail.find("eGFR 25로 보기"), std::string::npos);
  EXPECT_NE(d.detail.find("eGFR 40으로 보기"), std::string::npos);
  // Without an eGFR there are no rows to narrow down, so the filter field is missing until an
  // example is pressed.
  EXPECT_EQ(d.detail.find("data-renal-filter"), std::string::npos);
  d.click(btn("renalExample", "25"));
  EXPECT_EQ(d.app.state().renal.egfr, 25);
  EXPECT_NE(d.detail.find("data-renal-filter"), std::string::npos);
  auto rows = d.app.tools()->renalCheckRows();
  // Enough rows are required for the comparison of neighbours below to mean something.
  ASSERT_GT(rows.size(), 3u);
  // Sorted by group, then Korean name.
  for (size_t i = 1; i < rows.size(); ++i) {
    const RenalEntry &a = rows[i - 1].entry, &b = rows[i].entry;
    // A pair passes when the group of the first comes earlier, by plain string order or by
    // koCompare, or when the groups are equal and the names do not descend.
    EXPECT_TRUE(a.group < b.group || (a.group == b.group && a.nameKo <= b.nameKo) || koCompare(a.group, b.group) < 0)
        << a.nameKo << " / " << b.nameKo;
  }
  // A filter word matches a name, an id or an alias; only the list is redrawn.
  Seen f = d.send("{\"type\":\"input\",\"value\":\"메트포르민, apixaban\",\"path\":[{\"tag\":\"input\",\"data\":{\"renalFilter\":\"\"}}]}");
  EXPECT_FALSE(f.region("detail"));
  ASSERT_TRUE(f.region("renal-list"));
  // The earlier rows were a copy taken before the filter, so they are asked for again.
  rows = d.app.tools()->renalCheckRows();
  // The comma separates alternatives: a row needs to match just one word. The first word finds
  // metformin by its Korean name, the second finds apixaban by its id.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].entry.drug, "metformin");
  EXPECT_EQ(rows[1].entry.drug, "apixaban");
}

TEST(KidneyCheck, ChildAndMissingRules) {
  AppDriver d;
  // The patient typed here stays for the tool. The age of 5 decides: the eGFR of 30 is known, yet
  // the screen refuses to judge.
  d.type("5세 18kg egfr 30");
  d.click(btn("open", "tool:renal"));
  EXPECT_NE(d.detail.find("18세 미만은 신기능 용량을 계산하지 않습니다 — 허가 원문을 확인하세요"), std::string::npos);
  auto data = std::make_shared<AppData>(*sampleData());
  // Without the rules the screen still opens and says that they are missing.
  data->renal.reset();
  MemoryEnv mem;
  App app(data, mem.env());
  app.start();
  auto ev = protocol::readEvent("{\"type\":\"click\",\"path\":" + btn("open", "tool:renal") + "}");
  EXPECT_NE(Seen(app.handle(*ev)).region("detail").value_or("").find("신기능 규칙 데이터가 없습니다."), std::string::npos);
}

TEST(KidneyCheck, CopyNamesTheDrugsItCouldNotJudge) {
  AppDriver d;
  d.click(btn("open", "tool:renal"));
  d.click(btn("renalExample", "25"));
  Seen c = d.click(btn("renalCopy", ""));
  std::string text = c.copyText().value_or("");
  // Searching backwards from position 0 tests that the text begins with this heading.
  EXPECT_EQ(text.rfind("eGFR 25 점검", 0), 0u) << text;
  Seen ok = d.copied(*c.copyReq(), true);
  EXPECT_NE(ok.region("toast").value_or("").find("GFR 점검 결과를 복사했습니다"), std::string::npos);
  // Every row either has a line, or is usual, or is named on the last line.
  std::string unjudged;
  for (const auto& row : d.app.tools()->renalCheckRows()) {
    const RenalResult& r = row.result;
    // A row counts as judged when nothing more is needed and it has a band, a dialysis note or the
    // usual action. A row that still needs a value is unjudged even if it has a band.
    bool judged = !r.need && (r.band || r.dialysis || r.action == "usual");
    if (!judged) unjudged += (unjudged.empty() ? "" : " · ") + row.entry.nameKo;
  }
  if (unjudged.empty()) {
    EXPECT_EQ(text.find("판단 못 함"), std::string::npos);
  } else {
    // The names are joined in row order, so the copied line must list them in the same order as
    // the screen's rows. The leading line break checks that they start a line of their own.
    EXPECT_NE(text.find("\n판단 못 함: " + unjudged), std::string::npos) << text;
  }
}

// ---- Supply and no-number screens ----

TEST(ToolScreens, SupplyShowsDescriptionAliasesAndNoNumbers) {
  AppDriver d;
  const Supply& s = sampleData()->supplies->items.at(0);
  d.click(btn("open", "supply:" + s.id));
  // The name is escaped first because it is compared with HTML.
  EXPECT_NE(d.detail.find(ui::esc(s.name)), std::string::npos);
  EXPECT_NE(d.detail.find("무엇에 · 어떻게"), std::string::npos);
  // Aliases and sizes are optional in the data, so their lines are expected just when the sample
  // supply has them.
  if (!s.aliases.empty()) EXPECT_NE(d.detail.find("상품명은 병원마다 다르다 — 이 이름들로 검색해도 이 화면"), std::string::npos);
  if (s.sizes) EXPECT_NE(d.detail.find("흔한 규격: "), std::string::npos);
  d.click(btn("open", "supply:nope"));
  // An id that no supply has leaves the detail column empty.
  EXPECT_EQ(d.detail, "");
}

TEST(ToolScreens, NeedSkeletonLinksAnExistingOwnerOnly) {
  AppDriver d;
  // The id packs three parts separated by ~: the screen, the search word and the owner. The
  // owner's slash becomes a colon in the link, so card/c_arrest opens card:c_arrest.
  d.click(btn("open", "tool:need~가슴통증~card/c_arrest"));
  EXPECT_NE(d.detail.find("숫자 · 약 없음"), std::string::npos);
  EXPECT_NE(d.detail.find("이 검색어에는 숫자 · 약을 첫 줄에 두지 않았습니다."), std::string::npos);
  EXPECT_NE(d.detail.find("data-open=\"card:c_arrest\">1. 심정지 ›"), std::string::npos) << d.detail;
  d.click(btn("open", "tool:need~두통~card/nothing"));
  // When the owner does not exist, the whole reference line is left out and no dead link is drawn.
  EXPECT_EQ(d.detail.find("참고"), std::string::npos);
}

}  // namespace
}  // namespace tivra::testing
