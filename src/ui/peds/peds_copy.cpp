// The one-sheet's words and texts: blade and age labels in Korean, short card titles, the
// assessment triangle, and the sheet's copy text.
#include <algorithm>

#include "lib/calc/airway.h"
#include "lib/calc/energy.h"
#include "lib/calc/patient.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/peds/peds.h"

namespace tivra::ui {
namespace {

// Puts labels into Korean, shortens card titles, draws the assessment triangle and writes the
// sheet's plain copy text. patHtml gets its reading by comparing the chosen sides with the
// combinations in the file. pedsSheetCopy appends to one string in a fixed order: patient, vital
// signs, airway, dose sections, equipment and sources, leaving out clinical parts whose input or
// table row is missing. Formulas and row lookups come from lib/calc, and the code here only words
// their results.
std::string n(double x) { return jsString(x); }

// Replaces every ASCII-case-insensitive occurrence of `from` (lower case) with `to`.
std::string replaceNoCase(std::string s, std::string_view from, std::string_view to) {
  // The search runs on a lowered copy while each edit is made in both strings. Lowering only A to
  // Z keeps the byte lengths equal, so an offset found in `low` is valid in `s`, and UTF-8 bytes
  // pass through unchanged. The next search starts after the inserted text, so a replacement is
  // not searched again.
  std::string low = s;
  std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  for (size_t at = low.find(from); at != std::string::npos; at = low.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
    low.replace(at, from.size(), to);
  }
  return s;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string bladeKo(std::string_view text) {
  // The longest phrase has to go first: if "straight" were replaced before it, "straight or
  // curved" would end as "직선 or 곡선".
  std::string s = replaceNoCase(std::string(text), "straight or curved", "직선 · 곡선");
  s = replaceNoCase(s, "straight", "직선");
  return replaceNoCase(s, "curved", "곡선");
}

std::string ageLabelKo(std::string_view text) {
  std::string t = jsTrim(text);
  auto swap = [&](std::string_view tail, std::string_view ko) {
    // The second trim drops the space before the unit: "0–6 mo" loses "mo", then the space, and
    // becomes "0–6개월".
    std::string head = jsTrim(std::string_view(t).substr(0, t.size() - tail.size()));
    return head + std::string(ko);
  };
  if (endsWith(t, "mo")) return swap("mo", "개월");
  if (endsWith(t, "y")) return swap("y", "세");
  return t;
}

std::string shortTitle(std::string_view title) {
  // find gives npos, the largest size_t, for a missing mark, so min picks the earlier mark that
  // exists. With neither mark, substr(0, npos) keeps the whole title.
  size_t cut = std::min(title.find(" —"), title.find(" ("));
  return std::string(title.substr(0, cut));
}

std::string patHtml(const PedsFile& f, const std::set<std::string>& chosen, const CardLink& cardLink,
                    const PedsLinks& links) {
  if (!f.pat) return {};
  const auto& pat = *f.pat;
  std::string h = "<div class=\"pat-side\">";
  std::vector<std::string> picked;
  for (const PatSide& s : pat.sides) {
    bool on = chosen.count(s.id) > 0;
    if (on) picked.push_back(s.id);
    std::string list;
    for (const std::string& a : s.abnormal) list += (list.empty() ? "" : " · ") + a;
    h += std::string("<button type=\"button\" class=\"chip pat-b") + (on ? " on" : "") + "\" aria-pressed=\"" +
         (on ? "true" : "false") + "\" data-pat=\"" + esc(s.id) + "\"><b>" + esc(s.label) + "</b><small>" + esc(list) +
         "</small></button>";
  }
  h += "</div>";
  std::string reading;
  if (picked.empty()) {
    reading = "<p class=\"muted\">이상이 있는 변을 누르세요 — 세 변 다 정상이면 안정</p>";
  } else {
    // Both lists are sorted so that the order of sides in the file does not matter. The match must
    // be exact: two chosen sides do not match a combination of three. The first equal combination
    // wins.
    std::vector<std::string> sorted = picked;
    std::sort(sorted.begin(), sorted.end());
    const PatCombo* hit = nullptr;
    for (const PatCombo& c : pat.combos) {
      std::vector<std::string> cs = c.sides;
      std::sort(cs.begin(), cs.end());
      if (cs == sorted) {
        hit = &c;
        break;
      }
    }
    if (hit) {
      reading = "<p><b>" + esc(hit->text) + "</b>";
      // The button needs both a card id in the combination and an address from cardLink; otherwise
      // the reading stands without it.
      if (hit->card)
        if (auto link = cardLink(*hit->card))
          reading += " <button type=\"button\" class=\"link\" data-open=\"" + esc(link->first) + "\">" + esc(link->second) +
                     " ›</button>";
      reading += "</p>";
    } else {
      std::string words;
      // Walking the file's sides, not the chosen set, keeps the names in the order of the buttons.
      // A label is cut at its first space, and one without a space stays whole.
      for (const PatSide& s : pat.sides)
        if (chosen.count(s.id)) {
          std::string first = s.label.substr(0, s.label.find(' '));
          words += (words.empty() ? "" : " + ") + first;
        }
      reading = "<p><b>" + esc(words) + " 이상</b> — 표의 조합이 아님: 호흡곤란 · 호흡부전 · 쇼크 · 심폐부전 중 가까운 것으로 판단</p>";
    }
  }
  return h + reading +
         "<p class=\"muted\">겉모습(TICLS) · 호흡일 · 피부 순환 — 조합: 호흡일만 = 호흡곤란 · 호흡일 + 겉모습/순환 = 호흡부전 · "
         "겉모습 + 순환 = 쇼크 · 셋 다 = 심폐부전 임박 " + links(pat.sources) + "</p>";
}

std::string pedsSheetCopy(const PedsFile& f, const PedsPatient& p, const std::vector<PedsDoseText>& doses,
                          const std::vector<std::string>& sourceIds, std::string_view date, std::string_view web) {
  std::vector<std::string> who;
  if (p.weightKg) who.push_back(n(*p.weightKg) + " kg" + (p.weightEstimated ? " (나이로 추정)" : ""));
  if (p.ageMonths) who.push_back(formatAge(*p.ageMonths));
  std::string whoText;
  for (const std::string& w : who) whoText += (whoText.empty() ? "" : " · ") + w;
  std::string out = "소아 응급 한 장 — " + (whoText.empty() ? std::string("체중 · 나이 미입력") : whoText) + " · " + std::string(date);
  if (p.ageMonths)
    if (const VitalRow* v = pickAgeRow(f.vitals.rows, *p.ageMonths)) {
      auto r = [](const std::optional<Pair>& x) { return x ? n(x->first) + "~" + n(x->second) : std::string("—"); };
      out += "\n활력징후(" + v->label + "): 맥박 " + r(v->hr) + " · 호흡 " + r(v->rr);
      if (f.vitals.hypotension) out += " · 수축기 < " + n(hypotensionSbp(*p.ageMonths)) + " 저혈압";
    }
  // Airway.
  const auto& a = f.airway;
  // This size depends on weight alone, so it is looked up apart from the tube and added after
  // whichever tube branch ran.
  std::optional<std::string> lma;
  if (p.weightKg && !a.lma.empty())
    if (const LmaRow* r = pickWeightRow(a.lma, *p.weightKg)) lma = r->size;
  std::vector<std::string> air;
  // A file with an age table uses only that table here. The formula sizes and the separate blade
  // rows are read only when the table is absent, so one line does not mix the two sources.
  if (a.ettAge) {
    if (p.ageMonths)
      if (const EttAgeRow* r = pickAgeRow(a.ettAge->rows, *p.ageMonths))
        air.push_back("튜브 " + r->tube + " mm · 날 " + bladeKo(r->blade) + " (" + a.ettAge->table + ")");
  } else if (p.ageMonths) {
    // No sizes result when the file has no tube formula text or ettSizes returns nothing. From 144
    // months, which is 12 years, that is worded as adult size; below it no tube text is added.
    if (auto s = a.ett ? ettSizes(*p.ageMonths) : std::nullopt) {
      std::string t = "튜브 커프 " + jsToFixed(s->cuffed, 1) + " (깊이 " + n(s->cuffedDepth) + " cm) · 커프 없음 " +
                      jsToFixed(s->uncuffed, 1) + " (" + n(s->uncuffedDepth) + " cm)";
      if (a.suction) t += " · 흡인관 " + n(s->suctionFr) + " Fr";
      air.push_back(t);
    } else if (*p.ageMonths >= 144) {
      air.push_back("튜브 성인 크기");
    }
    if (const BladeRow* b = pickAgeRow(a.blade, *p.ageMonths)) air.push_back("날 " + b->text);
  }
  if (lma) air.push_back("성문상기도기 " + *lma);
  if (!air.empty()) {
    out += "\n기도: ";
    for (size_t i = 0; i < air.size(); ++i) out += (i ? " · " : "") + air[i];
  }
  // The file's section order decides the output order, whatever the order of `doses`. A title is
  // written with its first dose, so a section without doses leaves no heading, and a dose whose
  // section id is not in the file is not written.
  for (const PedsSection& s : f.sections) {
    bool any = false;
    for (const PedsDoseText& d : doses)
      if (d.section == s.id) {
        if (!any) out += "\n" + s.title + ":";
        any = true;
        out += "\n  " + d.label + ": " + d.text;
      }
    // The energies hang on the resuscitation section: they need its heading, so at least one dose
    // there, and a known weight.
    if (any && s.id == "resus" && p.weightKg) {
      PedsEnergy e = pedsEnergyJ(*p.weightKg);
      out += "\n  제세동 " + n(e.defib.first) + " J → " + n(e.defib.second) + " J (최대 " + n(e.max) + " J) · 동기화 " +
             n(e.sync.first) + "~" + n(e.sync.second) + " J → " + n(e.syncMax) + " J";
    }
  }
  if (p.ageMonths)
    if (const EquipRow* r = pickAgeRow(f.equipment.rows, *p.ageMonths))
      out += "\n장비(" + r->label + "): 비위관 " + r->ng + " · 도뇨관 " + r->foley + " · 흉관 " + r->chest + " · 정맥관 " + r->iv;
  std::string ids;
  for (const std::string& id : sourceIds) ids += (ids.empty() ? "" : " · ") + id;
  out += "\n출처 " + ids;
  if (f.review.date) out += " — 대조 " + *f.review.date;
  return out + " · 티브라 " + std::string(web);
}

}  // namespace tivra::ui
