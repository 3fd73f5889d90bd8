// The kidney-function fragments: the status summary, the patient panel's row, the lines above an
// answer, the stopped drugs, the kidney panel and the kidney check's list and copy text.
#include "ui/renal.h"

#include <gtest/gtest.h>

namespace tivra::ui {
namespace {

bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

// Returns a callable that renders each id in brackets, so the expected strings can show exactly
// where the sources land.
SrcLinks links() {
  return [](const std::vector<std::string>& ids) {
    std::string s;
    for (const auto& id : ids) s += "[" + id + "]";
    return s;
  };
}

// An absent min or max leaves that end open. The panel's labels read min as included and max as
// excluded, so 10 to 30 stops just short of 30.
RenalBand band(std::optional<double> min, std::optional<double> max, const char* action, const char* text) {
  RenalBand b;
  b.min = min;
  b.max = max;
  b.action = action;
  b.text = text;
  return b;
}

TEST(RenalFragments, StatusSummary) {
  RenalStatus none;
  EXPECT_EQ(renalStatusText(none), "");
  RenalStatus child;
  child.entered = child.child = true;
  // The value is set on purpose: for a child it must not appear, and the note about the label text
  // takes its place.
  child.egfr = 50;
  EXPECT_EQ(renalStatusText(child), "18세 미만 — 신기능 용량은 허가 원문 확인");
  RenalStatus needs;
  needs.entered = true;
  needs.crclNeeds = "실측 체중 · 성별";
  // A filled list of missing fields wins over crclNeeds; once the list is empty, the text falls
  // back to crclNeeds.
  needs.missing = std::vector<std::string>{"체중", "성별"};
  EXPECT_EQ(renalStatusText(needs), "필수 칸: 체중 · 성별");
  needs.missing = std::vector<std::string>{};
  EXPECT_EQ(renalStatusText(needs), "CrCl: 실측 체중 · 성별 필요");
  RenalStatus full;
  // Dialysis comes first, then CrCl, then eGFR, joined by dots.
  full.entered = full.dialysis = true;
  full.crcl = 45.5;
  full.egfr = 50;
  EXPECT_EQ(renalStatusText(full), "투석 · CrCl 45.5 · eGFR 50");
}

TEST(RenalFragments, PatientRowAsksForWhatIsMissing) {
  // One options object is carried through the whole test and changed step by step, so later checks
  // depend on values set earlier.
  RenalRowOptions o;
  std::string muted = renalRowHtml(o);
  EXPECT_TRUE(has(muted, "<summary>신기능 <span class=\"muted\">Cr · eGFR</span></summary>"));
  // Nothing has been entered yet, so there is nothing to clear and the button is absent.
  EXPECT_FALSE(has(muted, "data-renal-clear"));
  o.hint = true;
  EXPECT_TRUE(has(renalRowHtml(o), "class=\"renal-row hl\""));
  EXPECT_TRUE(has(renalRowHtml(o), "<b>크레아티닌을 넣으면 신기능 용량으로 바꿔 보여 드립니다</b>"));
  o.status.entered = true;
  o.status.crclNeeds = "나이 · 실측 체중 · 성별";
  o.status.missing = std::vector<std::string>{"나이", "체중", "성별"};
  o.scr = 1.2;
  o.sex = "F";
  o.open = true;
  std::string row = renalRowHtml(o);
  EXPECT_TRUE(has(row, "data-renal-row=\"\" open><summary>신기능 필수 칸: 나이 · 체중 · 성별</summary>"));
  EXPECT_TRUE(has(row, "data-scr-input=\"\" placeholder=\"—\" aria-label=\"혈청 크레아티닌 mg/dL\" value=\"1.2\"> mg/dL"));
  EXPECT_TRUE(has(row, "class=\"chip sm on\" data-sex=\"F\">여"));
  EXPECT_TRUE(has(row, "CrCl 계산에 나이 · 실측 체중 · 성별 필요 (Cockcroft-Gault — 실측 체중만)"));
  EXPECT_TRUE(has(row, "data-renal-clear=\"\">지우기"));
  EXPECT_TRUE(has(row, "data-open=\"tool:renal\">GFR로 만성약 점검 ›"));
  // Resets the whole status so that the earlier missing fields cannot show up in the child case.
  // The creatinine, sex, hint and open flag live outside it and remain.
  o.status = {};
  o.status.entered = o.status.child = true;
  EXPECT_TRUE(has(renalRowHtml(o), "18세 미만은 신기능 용량을 계산하지 않습니다 — 소아 신기능 용량은 허가 원문 확인"));
  o.status.child = false;
  // The result line also names its inputs: the 60 kg set next and the creatinine 1.2 left from
  // above.
  o.status.crcl = 38.2;
  o.weightKg = 60;
  EXPECT_TRUE(has(renalRowHtml(o), "CrCl <b>38.2</b> mL/min <small>Cockcroft-Gault · 실측 60 kg · Cr 1.2 (허가 원문의 식)</small>"));
}

TEST(RenalFragments, LinesAboveTheAnswer) {
  EXPECT_EQ(renalBadgeHtml(std::nullopt, links(), true), "");
  RenalResult r;
  r.applies = true;
  r.kind = "crcl";
  r.value = 35;
  // 35 lies inside this band of 30 to 50.
  r.band = band(30, 50, "tdm", "혈중농도");
  // Without a badge, a fixed prescription warns; otherwise nothing.
  EXPECT_EQ(renalBadgeHtml(r, links(), true), "<div class=\"ans-top warn-t\">신기능 CrCl 35 · 신기능 저하 — 감량 근거 확인 필요</div>");
  EXPECT_EQ(renalBadgeHtml(r, links(), false), "");
  // The badge text replaces the warning, and the warn-t class goes with it. Its source ids pass
  // through the links callable.
  r.badge = RenalBadgeLine{"약제부 TDM 의뢰", {"S40"}};
  EXPECT_EQ(renalBadgeHtml(r, links(), true), "<div class=\"ans-top\">신기능 CrCl 35 · 지침 [S40] 약제부 TDM 의뢰</div>");
  // Marks a result judged by eGFR in place of CrCl; the line has to say so next to the value.
  r.substituted = true;
  r.kind = "egfr";
  EXPECT_TRUE(has(renalBadgeHtml(r, links(), true), "신기능 eGFR 35 (eGFR로 대신 판단) · 지침"));
  // No band chosen: nothing, unless the badge applies with both sexes' values.
  RenalResult need;
  need.applies = true;
  need.need = "CrCl 계산에 성별 필요";
  EXPECT_EQ(renalBadgeHtml(need, links(), true), "");
  need.badge = RenalBadgeLine{"약제부 TDM 의뢰", {}};
  // With the sex unknown there is no single value, so the two ends are printed as a range, here
  // 40~47.
  need.crclRange = Pair{40, 47};
  EXPECT_EQ(renalBadgeHtml(need, links(), true), "<div class=\"ans-top\">신기능 CrCl 40~47 (성별 모름) · 지침 약제부 TDM 의뢰</div>");

  RenalResult dial;
  dial.applies = dial.dialysis = true;
  // Even on dialysis no line is drawn without a reason text.
  EXPECT_EQ(renalUnappliedHtml(dial, std::nullopt, false), "");
  EXPECT_EQ(renalUnappliedHtml(dial, std::string("감량 — 허가 원문 확인"), false),
            "<div class=\"ans-top renal-un\">통상 용량 — 신기능 미반영 · 투석 감량 — 허가 원문 확인</div>");
  // The flag drops the reason after the dialysis word and leaves the rest of the line as it was.
  EXPECT_EQ(renalUnappliedHtml(dial, std::string("감량"), true), "<div class=\"ans-top renal-un\">통상 용량 — 신기능 미반영 · 투석</div>");
  EXPECT_EQ(renalUnappliedHtml(need, std::string("CrCl 계산에 성별 필요"), false),
            "<div class=\"ans-top renal-un\">통상 용량 — 신기능 미반영 CrCl 계산에 성별 필요</div>");
}

TEST(RenalFragments, StopsAndPanel) {
  EXPECT_EQ(renalStopsHtml({}), "");
  RenalResult stop;
  stop.action = "avoid";
  stop.text = "투여하지 않는다";
  // The range is held as plain text and escaped on output, so <30 arrives as &lt;30.
  stop.range = "CrCl <30";
  std::string stops = renalStopsHtml({{"아목시실린/클라불란산", stop}});
  EXPECT_TRUE(has(stops, "<li>✕ <b>아목시실린/클라불란산</b> 투여하지 않음 <small>CrCl &lt;30 · 허가</small> 투여하지 않는다</li>"));

  RenalEntry e;
  e.drug = "amoxicillin";
  e.basis = "crcl";
  // Neighbouring bands share their edges: 30 is the min of the first and the max of the second. As
  // min is included, a value of 30 belongs to the first.
  e.bands = {band(30, std::nullopt, "usual", "그대로"), band(10, 30, "interval", "12시간마다"), band(std::nullopt, 10, "interval", "24시간마다")};
  // Without a result the panel shows the basis and asks for a value.
  std::string idle = renalPanelHtml(e, std::nullopt, links());
  EXPECT_TRUE(has(idle, "<h3>신기능 <small>허가 기준 CrCl (Cockcroft-Gault)</small></h3>"));
  EXPECT_TRUE(has(idle, "환자 칸 '신기능'에 Cr 또는 eGFR 을 넣으면 이 구간으로 한 줄 처방이 바뀝니다"));
  // 30 sits on the shared edge. The first band must be highlighted and the row for 10 to 30 must
  // stay plain.
  RenalResult r;
  r.applies = true;
  r.kind = "crcl";
  r.value = 30;
  r.action = "usual";
  r.text = "그대로";
  r.band = e.bands[0];
  r.boundary = true;
  std::string now = renalPanelHtml(e, r, links());
  // A value exactly on the band's edge says so; the band of the result is highlighted.
  EXPECT_TRUE(has(now, "<p>지금 <b>CrCl 30</b> → <b>그대로</b> · 그대로 <small>(경계값)</small></p>"));
  EXPECT_TRUE(has(now, "<tr class=\"hl\"><td>CrCl ≥30</td>"));
  EXPECT_TRUE(has(now, "<tr><td>CrCl 10–30미만</td>"));
  // Works on a copy, because e is needed unchanged for the renalRxFixed check below.
  RenalEntry scr = e;
  scr.basis = "scr";
  EXPECT_TRUE(has(renalPanelHtml(scr, std::nullopt, links()), "허가: 혈청 크레아티닌 조건"));
  RenalEntry tdm;
  tdm.basis = "crcl";
  // A single tdm band open at both ends counts as a fixed prescription. Entering a value could not
  // move it to another band, so the invitation to do so is left out.
  tdm.bands = {band(std::nullopt, std::nullopt, "tdm", "혈중농도로")};
  EXPECT_TRUE(renalRxFixed(tdm));
  EXPECT_FALSE(renalRxFixed(e));
  EXPECT_FALSE(has(renalPanelHtml(tdm, std::nullopt, links()), "환자 칸"));
}

TEST(RenalFragments, CheckListFoldsAndCopyLeavesOutUsualAndUnjudged) {
  // An unjudged row still carries an action but has no band, so "reduce" on its own must not place
  // it among the judged drugs.
  auto row = [](const char* name, const char* group, const char* action, bool judged) {
    RenalCheckRow r;
    r.entry.drug = name;
    r.entry.nameKo = name;
    r.entry.group = group;
    r.entry.basis = "egfr";
    r.result.applies = true;
    r.result.action = action;
    r.result.text = std::string(name) + " 규칙";
    if (judged) {
      r.result.band = band(30, 45, action, "x");
      r.result.range = "eGFR 30–45미만";
    } else {
      r.result.need = "신기능 값 없음";
    }
    return r;
  };
  // One row for each case: stopped, changed, unchanged and unjudged. The antibiotic's group also
  // sends it to the fold for acute drugs.
  std::vector<RenalCheckRow> rows{row("메트포르민", "당뇨", "avoid", true), row("아목시실린", "항생제", "interval", true),
                                  row("아세트아미노펜", "진통", "usual", true), row("아픽사반", "항응고", "reduce", false)};
  std::string closed = renalCheckListHtml(rows, links(), false);
  EXPECT_TRUE(has(closed, "<section class=\"rc-sec\"><h4>중단 1</h4>"));
  EXPECT_TRUE(has(closed, "<details class=\"rc-sec\"><summary>그대로 1</summary>"));
  EXPECT_TRUE(has(closed, "<details class=\"rc-acute\"><summary>급성 처방 약 (항생제 · 항바이러스) 1</summary>"));
  EXPECT_TRUE(has(closed, "판단 못 함 <small>신기능 값 없음</small>"));
  // With the last flag set, the unchanged group becomes an open section and the acute fold is
  // drawn open, so matches are not hidden.
  std::string filtered = renalCheckListHtml(rows, links(), true);
  EXPECT_TRUE(has(filtered, "<section class=\"rc-sec\"><h4>그대로 1</h4>"));
  EXPECT_TRUE(has(filtered, "<details class=\"rc-acute\" open>"));
  EXPECT_EQ(renalCheckListHtml({}, links(), false),
            "<p class=\"muted\">이 이름의 약은 신기능 규칙이 없습니다 — 약 화면의 허가 원문을 보세요</p>");

  RenalStatus s;
  s.entered = true;
  s.egfr = 40;
  // Compared as a whole, so line breaks count too: the status line, one line per drug to stop or
  // change, then the unjudged names on a last line with no newline after it. The unchanged drug is
  // missing on purpose.
  EXPECT_EQ(renalCheckCopy(s, rows),
            "eGFR 40 점검\n메트포르민 투여하지 않음(eGFR 30–45미만 · 허가): 메트포르민 규칙\n"
            "아목시실린 간격 연장(eGFR 30–45미만 · 허가): 아목시실린 규칙\n"
            "판단 못 함: 아픽사반");
  // A judged check names nothing further.
  rows.pop_back();
  // pop_back removed the one unjudged row, which stood last, so the closing line must disappear.
  EXPECT_EQ(renalCheckCopy(s, rows).find("판단 못 함"), std::string::npos);
}

}  // namespace
}  // namespace tivra::ui
