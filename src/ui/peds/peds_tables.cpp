// The one-sheet's reference panels: vital signs, airway, coma scale, energies and equipment.
#include "lib/calc/airway.h"
#include "lib/calc/energy.h"
#include "lib/calc/patient.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"
#include "ui/peds/peds.h"

namespace tivra::ui {
namespace {

// Draws the reference panels of the one-sheet as HTML. Each panel function takes the file, the
// child and the link callback, finds the child's row by age or weight where it needs one, and
// joins kv lines, tables and folds, closing with the sources. Without the needed age or weight the
// panels prompt for it or show the general table instead of guessing. The airway panel has two
// separate paths, one for a file with an age table and one for formulas. Escaping is split: table
// escapes its cells, while kv and fold take ready markup for their contents.
std::string n(double x) { return jsString(x); }
std::string range(const std::optional<Pair>& p) { return p ? n(p->first) + "~" + n(p->second) : std::string("—"); }
// Only the key is escaped here. vHtml and smallHtml go in as markup, so a caller must pass file
// text through esc first.
std::string kv(std::string_view k, const std::string& vHtml, const std::string& smallHtml = {}) {
  return "<div class=\"facts-row\"><span class=\"row-k\">" + esc(k) + "</span> <b>" + vHtml + "</b>" +
         (smallHtml.empty() ? "" : " <small>" + smallHtml + "</small>") + "</div>";
}
// When the callback yields nothing the paragraph is dropped, so no bare "출처" label is left behind.
std::string sources(const PedsLinks& links, const std::vector<std::string>& ids) {
  std::string l = links(ids);
  return l.empty() ? l : "<p class=\"muted src-line\">출처 " + l + "</p>";
}
// The title is plain text and gets escaped; the body must already be HTML.
std::string fold(std::string_view title, const std::string& body) {
  return "<details class=\"fold\"><summary>" + esc(title) + "</summary>" + body + "</details>";
}
// Takes plain text and escapes it itself, so escaping in the caller would show up twice. No row
// may have more cells than there are heads, because heads[c] is read without a bounds check. `hl`
// is the index of the row to mark, and -1 marks none.
std::string table(const std::vector<std::string>& heads, const std::vector<std::vector<std::string>>& rows, int hl) {
  std::string h = "<div class=\"table-wrap\"><table class=\"wt\" style=\"--wt-n:" + std::to_string(heads.size()) + "\"><thead><tr>";
  for (const std::string& c : heads) h += "<th>" + esc(c) + "</th>";
  h += "</tr></thead><tbody>";
  for (size_t i = 0; i < rows.size(); ++i) {
    h += std::string("<tr") + (static_cast<int>(i) == hl ? " class=\"hl\"" : "") + ">";
    for (size_t c = 0; c < rows[i].size(); ++c) h += "<td data-col=\"" + esc(heads[c]) + "\">" + esc(rows[i][c]) + "</td>";
    h += "</tr>";
  }
  return h + "</tbody></table></div>";
}
// The index is the pointer's distance from the start of the vector, so `r` must point into this
// very vector and not to a copy: a pointer to the third row gives 2. Null gives -1, which table
// reads as no highlight.
template <class Row>
int indexOf(const std::vector<Row>& rows, const Row* r) {
  return r ? static_cast<int>(r - rows.data()) : -1;
}
std::optional<std::string> lmaFor(const PedsFile& f, const PedsPatient& p) {
  if (!p.weightKg || f.airway.lma.empty()) return std::nullopt;
  const LmaRow* r = pickWeightRow(f.airway.lma, *p.weightKg);
  return r ? std::optional(r->size) : std::nullopt;
}

}  // namespace

std::string pedsVitalsHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links) {
  const auto& v = f.vitals;
  if (v.rows.empty() && !v.hypotension) return {};
  std::string h;
  if (!v.rows.empty()) {
    std::vector<std::vector<std::string>> rows;
    for (const VitalRow& r : v.rows) rows.push_back({r.label, range(r.hr), range(r.rr)});
    // The cells were pushed in the order of v.rows, so an index into one is valid for the other.
    int hl = p.ageMonths ? indexOf(v.rows, pickAgeRow(v.rows, *p.ageMonths)) : -1;
    h += table({"나이", "맥박 /분", "호흡 /분"}, rows, hl);
  }
  // "&lt;" is written by hand because this text does not go through esc. The limit is computed
  // from age alone and is shown even when no table row fits.
  if (p.ageMonths && v.hypotension)
    h += "<p><b>수축기 &lt; " + n(hypotensionSbp(*p.ageMonths)) + " mmHg 이면 저혈압</b> <small>" + esc(formatAge(*p.ageMonths)) +
         "</small></p>";
  if (!p.ageMonths) h += "<p class=\"muted\">나이를 넣으면 그 줄을 강조합니다 (체중만으로는 나이 구간을 고르지 않음)</p>";
  if (v.hypotension) h += "<p class=\"muted\">" + esc(v.hypotension->text) + " · 깨어 있을 때 기준</p>";
  std::vector<std::string> ids = v.sources;
  if (v.hypotension) ids.insert(ids.end(), v.hypotension->sources.begin(), v.hypotension->sources.end());
  return h + sources(links, ids);
}

std::string pedsAirwayHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links) {
  const auto& a = f.airway;
  std::optional<std::string> lma = lmaFor(f, p);
  std::string h;
  // Needs a known age under one month and a neonatal text in the file, so the code that tests it
  // may dereference a.neonatal.
  bool neonate = p.ageMonths && *p.ageMonths < 1 && a.neonatal;
  // This path returns on its own, so the formula sizes further down are not reached for a file
  // with an age table.
  if (a.ettAge) {
    const auto& t = *a.ettAge;
    if (neonate) h += "<p>" + esc(a.neonatal->text) + "</p>";
    // `row` is null both for an unknown age and for an age outside the table. The age is therefore
    // tested first, to choose between the prompt and the "not in the table" message.
    const EttAgeRow* row = p.ageMonths ? pickAgeRow(t.rows, *p.ageMonths) : nullptr;
    if (!p.ageMonths) {
      h += "<p class=\"muted\">나이를 넣으면 그 나이의 기관튜브 · 후두경 날 (원문 표)</p>";
    } else if (!row) {
      h += "<p class=\"muted\">이 나이는 표에 없음</p>";
    } else {
      h += kv("기관튜브 (" + ageLabelKo(row->label) + ")", esc(row->tube + " mm"), esc(t.table));
      h += kv("후두경 날", esc(bladeKo(row->blade)));
    }
    if (lma) h += kv("성문상기도기", esc(*lma));
    if (row) h += "<p class=\"muted\">깊이 · 흡인관은 아래 길이(cm) 표 · 튜브는 ±0.5 크기도 준비</p>";
    if (a.ettLength) {
      std::vector<std::vector<std::string>> rows;
      for (const EttLengthRow& r : a.ettLength->rows) rows.push_back({r.label, r.tube, r.lipTip, r.suction, bladeKo(r.blade)});
      // PedsPatient carries no body length, so no row can be picked: -1 leaves the table unmarked
      // and the reader finds the length.
      h += fold(a.ettLength->table + " — 키(길이 cm)로 보기", table({"길이 cm", "튜브 mm", "입술-끝 cm", "흡인관", "후두경"}, rows, -1));
    }
    std::vector<std::vector<std::string>> rows;
    for (const EttAgeRow& r : t.rows) rows.push_back({ageLabelKo(r.label), r.tube, bladeKo(r.blade)});
    h += fold(t.table + " 전체", table({"나이", "튜브 mm", "후두경"}, rows, indexOf(t.rows, row)));
    std::vector<std::string> ids = t.sources;
    if (a.ettLength) ids.insert(ids.end(), a.ettLength->sources.begin(), a.ettLength->sources.end());
    ids.insert(ids.end(), a.lmaSources.begin(), a.lmaSources.end());
    return h + sources(links, ids);
  }
  std::optional<EttSizes> sizes = a.ett && p.ageMonths ? ettSizes(*p.ageMonths) : std::nullopt;
  const BladeRow* blade = p.ageMonths ? pickAgeRow(a.blade, *p.ageMonths) : nullptr;
  if (neonate) {
    // The short lead stays unless the weight is known and neonatalEtt returns a size for it.
    std::string lead = "신생아 — ";
    if (p.weightKg)
      if (auto ne = neonatalEtt(*p.weightKg))
        lead = "신생아 체중 " + n(*p.weightKg) + " kg → 튜브 " + n(ne->size) + " mm · 깊이 약 " + n(ne->depth) + " cm (입술) — ";
    h += "<p>" + esc(lead) + "<button type=\"button\" class=\"link\" data-open=\"card:neonatal_resus\">37 신생아 소생 카드 ›</button> " +
         esc(a.neonatal->text) + "</p>";
  }
  // The first case that fits wins: computed sizes, then 12 years and over, then weight without
  // age, then the general prompt. A newborn without sizes gets nothing here, since the paragraph
  // above already speaks for that age.
  if (sizes) {
    h += kv("기관튜브 커프", esc(jsToFixed(sizes->cuffed, 1) + " mm"), esc("깊이 " + n(sizes->cuffedDepth) + " cm (입술)"));
    h += kv("커프 없음", esc(jsToFixed(sizes->uncuffed, 1) + " mm"), esc("깊이 " + n(sizes->uncuffedDepth) + " cm (입술)"));
    if (a.suction) h += kv("흡인관", esc(n(sizes->suctionFr) + " Fr"), "튜브는 ±0.5 크기도 준비");
    if (blade) h += kv("후두경 날", esc(bladeKo(blade->text)));
    if (lma) h += kv("성문상기도기", esc(*lma));
  } else if (p.ageMonths && *p.ageMonths >= 144) {
    h += "<p>12세 이상 — 기관튜브는 성인 크기 (공식 밖, 숫자를 만들지 않음)</p>";
    if (lma) h += kv("성문상기도기", esc(*lma));
  } else if (p.weightKg && !p.ageMonths) {
    if (lma) h += kv("성문상기도기", esc(*lma));
    h += "<p class=\"muted\">나이를 넣으면 기관튜브 크기 · 후두경 날</p>";
  } else if (!neonate) {
    h += "<p class=\"muted\">체중(또는 나이)을 넣으면 계산합니다</p>";
  }
  std::string basis;
  for (const OptText& t : {a.ett, a.depth, a.suction, a.cuffed})
    if (t) basis += "<p>" + esc(*t) + "</p>";
  std::string lmas;
  // A row without maxKg is treated as the open-ended one, and its "70 kg 초과" is fixed text, not
  // derived from the row before it.
  for (const LmaRow& r : a.lma)
    lmas += (lmas.empty() ? "" : " · ") + r.size + (r.maxKg ? " (≤ " + n(*r.maxKg) + " kg)" : " (70 kg 초과)");
  if (!lmas.empty()) basis += "<p>" + esc(lmas) + "</p>";
  if (a.neonatal) basis += "<p>" + esc(a.neonatal->text) + "</p>";
  if (!basis.empty()) h += fold("공식 · 기준", basis);
  std::vector<std::string> ids = a.sources;
  ids.insert(ids.end(), a.lmaSources.begin(), a.lmaSources.end());
  ids.insert(ids.end(), a.bladeSources.begin(), a.bladeSources.end());
  if (a.neonatal) ids.insert(ids.end(), a.neonatal->sources.begin(), a.neonatal->sources.end());
  return h + sources(links, ids);
}

std::string pedsGcsHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links) {
  if (!f.gcs) return {};
  const auto& g = *f.gcs;
  // The limit is strict: 23 months gets the infant lists, 24 months the standard ones, and so does
  // an unknown age. The other version goes into a fold, so both can be read.
  bool infant = p.ageMonths && *p.ageMonths < 24;
  // The ordered list numbers its items from 1, so their order in the file decides the number shown
  // beside each.
  auto list = [](std::string_view title, const std::vector<std::string>& items, bool hl) {
    std::string h = std::string("<div") + (hl ? " class=\"hl\"" : "") + "><h4>" + esc(title) + "</h4><ol>";
    for (const std::string& i : items) h += "<li>" + esc(i) + "</li>";
    return h + "</ol></div>";
  };
  std::string h = "<div class=\"gcs\">" + list("눈 (E)", g.eye, false);
  if (infant) h += list("언어 — 2세 미만", g.verbalInfant, true) + list("운동 — 2세 미만", g.motorInfant, true);
  else h += list("언어 (V)", g.verbal, false) + list("운동 (M)", g.motor, false);
  h += "</div>";
  if (infant)
    h += fold("2세 이상 표", "<div class=\"gcs\">" + list("언어 (V)", g.verbal, false) + list("운동 (M)", g.motor, false) + "</div>");
  else
    h += fold("2세 미만 표 (소아판)", "<div class=\"gcs\">" + list("언어 — 2세 미만", g.verbalInfant, false) +
                                         list("운동 — 2세 미만", g.motorInfant, false) + "</div>");
  if (!g.note.empty()) h += "<p class=\"muted\">" + esc(g.note) + "</p>";
  return h + sources(links, g.sources);
}

std::string pedsEnergyHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links) {
  std::string h;
  if (p.weightKg) {
    PedsEnergy e = pedsEnergyJ(*p.weightKg);
    // The second shock's energy is used twice, as the end of the arrow and as the floor for later
    // shocks.
    h += kv("제세동", esc(n(e.defib.first) + " J → " + n(e.defib.second) + " J"),
            esc("이후 ≥ " + n(e.defib.second) + " J · 최대 " + n(e.max) + " J (성인 용량 넘지 않음)"));
    h += kv("동기화 전기충격", esc(n(e.sync.first) + "~" + n(e.sync.second) + " J → " + n(e.syncMax) + " J"));
  } else {
    h += "<p class=\"muted\">체중(또는 나이)을 넣으면 계산합니다</p>";
  }
  for (const std::string& t : f.energy.text) h += "<p class=\"muted\">" + esc(t) + "</p>";
  return h + sources(links, f.energy.sources);
}

std::string pedsEquipHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links) {
  const auto& rows = f.equipment.rows;
  if (rows.empty()) return {};
  const EquipRow* row = p.ageMonths ? pickAgeRow(rows, *p.ageMonths) : nullptr;
  std::vector<std::vector<std::string>> cells;
  for (const EquipRow& r : rows) cells.push_back({r.label, r.ng, r.foley, r.chest, r.iv});
  std::string t = table({"나이", "비위관", "도뇨관", "흉관", "정맥관"}, cells, indexOf(rows, row));
  std::string h;
  // With a matching row its sizes come first and the full table is folded away. Without one the
  // table itself is shown open and unmarked.
  if (row) {
    h += kv("비위관", esc(row->ng)) + kv("도뇨관", esc(row->foley)) + kv("흉관", esc(row->chest)) + kv("정맥관", esc(row->iv));
    h += fold("모든 나이 (" + row->label + " 강조)", t);
  } else {
    h += t + "<p class=\"muted\">나이를 넣으면 그 나이의 크기를 먼저 보입니다</p>";
  }
  return h + sources(links, f.equipment.sources);
}

}  // namespace tivra::ui
