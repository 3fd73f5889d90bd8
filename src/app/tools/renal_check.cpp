// The kidney check of chronic drugs: the patient's kidney row, the filtered and sorted entries with
// their results, and the copy text.
#include <algorithm>

#include "app/app.h"
#include "app/tools/tools.h"
#include "lib/calc/renal.h"
#include "lib/rx/line.h"
#include "lib/text/kocollate.h"
#include "lib/text/norm.h"
#include "ui/html.h"

namespace tivra {

namespace {

// Lists the drugs of the kidney index with the result for the current patient, narrowed by the
// words typed in the filter. renalCheckRows does the filtering, calculation and sorting, and both
// the on-screen list and the copy text are made from it, so they show the same rows in the same
// order. renalCheck wraps the list in the full screen and shows it only once kidney values are
// entered and the patient is not a child.
std::vector<std::string> filterWords(const std::string& filter) {
  std::string t = jsLower(filter);
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < t.size();) {
    // The middle dot takes two bytes in UTF-8, so it is matched as a pair and both are skipped.
    // Other Korean text is copied byte by byte, which is sound because the ASCII separators never
    // occur inside a multi-byte character.
    if (t.compare(i, 2, "\xC2\xB7") == 0) {
      flush();
      i += 2;
      continue;
    }
    char c = t[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
      flush();
      ++i;
      continue;
    }
    cur += c;
    ++i;
  }
  // The last word has no separator after it and would be lost without this call. Empty words are
  // dropped by flush, so \"a, b\" gives just a and b.
  flush();
  return words;
}

}  // namespace

// No index gives no rows, and a filter without words keeps every entry.
std::vector<ui::RenalCheckRow> Tools::renalCheckRows() const {
  std::vector<ui::RenalCheckRow> rows;
  const RenalIndex* index = app_.renalIndex_.get();
  if (!index) return rows;
  std::vector<std::string> words = filterWords(app_.state_.renalFilter);
  RenalPatient p = renalPatientOf(app_.rxPatient());
  RenalOptions o;
  o.mode = "check";
  for (const RenalEntry& entry : index->all()) {
    if (!words.empty()) {
      // An entry can be found by its Korean name, its drug id or an alias of the drug with that
      // id, all lowercased like the words.
      std::vector<std::string> names{jsLower(entry.nameKo), jsLower(entry.drug)};
      for (const Drug& d : app_.data_->drugs)
        if (d.id == entry.drug)
          for (const std::string& a : d.aliases) names.push_back(jsLower(a));
      bool hit = false;
      // One word found inside one name is enough, so typing several drugs lists them all together
      // instead of narrowing to a common match.
      for (const std::string& w : words)
        for (const std::string& n : names) hit = hit || n.find(w) != std::string::npos;
      if (!hit) continue;
    }
    // The index's lookup by drug comes first; the entry from the loop serves when it returns
    // nothing.
    RenalEntry e = index->get(entry.drug).value_or(entry);
    RenalResult r = renalFor(e, p, o);
    rows.push_back({std::move(e), std::move(r)});
  }
  // Orders by group, then by Korean name within a group; entries equal in both keep the index
  // order.
  std::stable_sort(rows.begin(), rows.end(), [](const ui::RenalCheckRow& a, const ui::RenalCheckRow& b) {
    int g = koCompare(a.entry.group, b.entry.group);
    return g != 0 ? g < 0 : koCompare(a.entry.nameKo, b.entry.nameKo) < 0;
  });
  return rows;
}

std::string Tools::renalCopyText() const {
  return ui::renalCheckCopy(renalStatus(renalPatientOf(app_.rxPatient())), renalCheckRows());
}

// Also called by onInput to redraw the list alone while the filter is typed. The last argument
// tells the builder whether a filter is active.
std::string Tools::renalListHtml() const {
  return ui::renalCheckListHtml(renalCheckRows(), [this](const std::vector<std::string>& ids) { return srcLinks(ids); },
                                !blank(app_.state_.renalFilter));
}

std::string Tools::renalCheck() const {
  std::string h = "<article class=\"doc v4 tool-renal\" data-kind=\"tool\"><div class=\"d-head\"><div class=\"d-title\"><h1>"
                  "<span class=\"d-h\">GFR로 점검</span></h1></div></div>";
  if (!app_.renalIndex_) return h + "<p class=\"muted\">신기능 규칙 데이터가 없습니다.</p></article>";
  RxPatient rx = app_.rxPatient();
  RenalStatus status = renalStatus(renalPatientOf(rx));
  const auto& renal = app_.state_.renal;
  ui::RenalRowOptions o;
  o.status = status;
  o.scr = renal.scr;
  o.egfr = renal.egfr;
  o.dialysis = renal.dialysis;
  o.open = true;
  o.sex = rx.sex;
  o.weightKg = rx.weightKg;
  h += "<div class=\"slim renal-strip\">" + ui::renalRowHtml(o) + "</div>";
  // Without values the screen offers examples; for a child it says no dose is calculated. In both
  // cases the filter, the copy button and the list are left out.
  if (!status.entered) {
    h += "<p class=\"muted\">eGFR 또는 크레아티닌을 넣으세요 — 위 '신기능' 칸</p><div class=\"chips\">"
         "<button type=\"button\" class=\"chip\" data-renal-example=\"25\">eGFR 25로 보기</button>"
         "<button type=\"button\" class=\"chip\" data-renal-example=\"40\">eGFR 40으로 보기</button></div>";
  } else if (status.child) {
    h += "<p class=\"muted\">18세 미만은 신기능 용량을 계산하지 않습니다 — 허가 원문을 확인하세요</p>";
  } else {
    h += "<div class=\"renal-tools\"><input type=\"search\" data-renal-filter=\"\" value=\"" + ui::esc(app_.state_.renalFilter) +
         "\" placeholder=\"이 환자 약만: 메트포르민 로사르탄 …\" aria-label=\"약 이름으로 거르기\" autocomplete=\"off\">"
         "<button type=\"button\" class=\"btn sm\" data-renal-copy=\"\">복사</button></div>"
         "<div id=\"renal-list\">" + renalListHtml() + "</div>";
  }
  h += "<p class=\"muted foot\">* 표시: 허가에 숫자 없는 '중증 신장애'를 KDIGO 2024 G4(15–29) 경계로 대응. 식: Cockcroft-Gault "
       "(허가 원문, 실측 체중). 18세 미만 · 칼륨 조건은 v1 밖.</p>";
  return h + "</article>";
}

}  // namespace tivra
