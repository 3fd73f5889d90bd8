// The "더 보기" sections of the drug screen, in their fixed order.
#include "app/appfmt.h"
#include "app/drug_screen.h"
#include "app/label_views.h"
#include "app/rx_answer.h"
#include "lib/calc/patient.h"
#include "lib/calc/renal.h"
#include "lib/cite/cite.h"
#include "lib/lactation/lactation.h"
#include "lib/rx/amount.h"
#include "lib/rx/line.h"
#include "lib/rx/words.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "ui/html.h"
#include "ui/renal.h"

namespace tivra {

using ui::esc;

namespace {

bool endsWith(const std::string& s, std::string_view tail) {
  // The size test must come first: with a shorter s the subtraction would wrap around.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

constexpr size_t kRegRowsMax = 8;    // more rows than this fold behind a button
// One less than the fold limit, so the button hides at least two rows: 8 rows are drawn whole, 9
// rows show 7 and offer "2줄 더 보기".
constexpr size_t kRegRowsShown = 7;
constexpr size_t kProductsShown = 8;

std::string regTable(const std::vector<const RegimenRow*>& rows, bool showAll, bool foldable) {
  std::string h = "<div class=\"table-wrap\"><table class=\"wt\" style=\"--wt-n:3\"><thead><tr><th>적응</th><th>1회 · 횟수</th>"
                  "<th>근거</th></tr></thead><tbody>";
  // The child table passes foldable as false and is drawn whole at any length.
  bool fold = foldable && rows.size() > kRegRowsMax && !showAll;
  size_t n = fold ? kRegRowsShown : rows.size();
  for (size_t i = 0; i < n; ++i) h += rows[i]->html;
  h += "</tbody></table></div>";
  if (fold)
    h += "<button type=\"button\" class=\"btn sm ghost\" data-show-regs=\"\">" + std::to_string(rows.size() - n) +
         "줄 더 보기</button>";
  return h;
}

// The contraindications then the cautions that mention one of the words (contraindications marked).
std::string matchingLines(const Drug& drug, const JsRegex& words) {
  // With no match the result is an empty string, not an empty list. The renal section depends on
  // this to choose its fallback and to set its empty flag.
  std::string h;
  for (const std::string& t : drug.contraindications)
    if (words.test(std::string_view(t))) h += "<li><b>금기</b> " + esc(t) + "</li>";
  for (const std::string& t : drug.cautions)
    if (words.test(std::string_view(t))) h += "<li>" + esc(t) + "</li>";
  return h.empty() ? h : "<ul>" + h + "</ul>";
}

// An empty input would still give an empty list element, so callers check for items first.
std::string list(const Texts& items) {
  std::string h = "<ul>";
  for (const std::string& t : items) h += "<li>" + esc(t) + "</li>";
  return h + "</ul>";
}

std::string pregStatus(const PregFact& f, const LactFact& l) {
  // The pregnancy flag outranks the lactation level, because the section heading has room for one
  // status. Missing data, or the level "none", leaves the heading without a status.
  if (f.data && f.tagged) return "<span class=\"danger\">임부금기</span>";
  if (l.data && l.level != "none") return esc(lactLabel(l.level));
  return {};
}

// Levels not named here, such as "none", get the plain tag without a grade.
std::string lactClass(const std::string& level) {
  if (level == "contra") return "lact-tag lv-3";
  if (level == "caution") return "lact-tag lv-2";
  if (level == "transfer" || level == "info") return "lact-tag lv-1";
  return "lact-tag";
}

std::string pregLactPanel(const Drug& drug, const PregFact& f, const LactFact& l) {
  std::string preg;
  if (f.data && f.tagged) {
    preg = "<b class=\"danger\">임부금기 (식약처 DUR)</b>";
    // At most two texts are quoted; the min keeps the end iterator inside the list when there are
    // fewer.
    std::vector<std::string> texts(f.texts.begin(), f.texts.begin() + std::min<size_t>(2, f.texts.size()));
    if (!texts.empty()) preg += " — " + ui::nl2br(esc(joinTexts(texts, " · ")));
  } else {
    // Without data for this drug nothing says it is not contraindicated.
    preg = std::string("<span class=\"muted\">") + (f.data ? "식약처 DUR 임부금기 성분 아님" : "DUR 자료 없음") +
           " — 허가 원문의 임부 항목은 아래 허가사항 원문에서.</span>";
  }
  std::string lact;
  if (!l.data) {
    lact = "<span class=\"lact-tag\">수유 자료 없음</span>";
  } else {
    lact = "<span class=\"" + lactClass(l.level) + "\">" + esc(lactLabel(l.level)) + "</span>";
    // The first three sentences are shown and the rest go into a fold: 5 sentences give 3 in view
    // and a fold labelled "원문 2문장 더". The source line is written only when there are sentences to
    // attribute.
    if (!l.sentences.empty()) {
      lact += "<ul>";
      for (size_t i = 0; i < l.sentences.size() && i < 3; ++i) lact += "<li>“" + ui::nl2br(esc(l.sentences[i])) + "”</li>";
      lact += "</ul>";
      if (l.sentences.size() > 3) {
        lact += "<details data-key=\"lact:more\"><summary>원문 " + std::to_string(l.sentences.size() - 3) + "문장 더</summary><ul>";
        for (size_t i = 3; i < l.sentences.size(); ++i) lact += "<li>“" + ui::nl2br(esc(l.sentences[i])) + "”</li>";
        lact += "</ul></details>";
      }
      lact += "<p class=\"muted\">출처: 식약처 허가사항 · 사용상의 주의사항" + (l.fromName.empty() ? "" : " — " + esc(l.fromName)) +
              "</p>";
    }
  }
  // The link is added with or without local data, so a drug lacking lactation data still leads to
  // a reference.
  lact += " <a href=\"" + esc(lactMedUrl(drug.name_en)) + "\" target=\"_blank\" rel=\"noopener\">LactMed 에서 확인</a>"
          " <small class=\"muted\">(미국 국립의학도서관 — 수유 약물 근거 데이터베이스 · 티브라는 판정하지 않음)</small>";
  return "<div class=\"panel\"><h3>임부 · 수유</h3>" + ui::rowText("<span class=\"row-k\">임부</span> " + preg) +
         ui::rowText("<span class=\"row-k\">수유</span> " + lact) + "</div>";
}

std::string bandsText(const WeightDose& w) {
  std::string unit = w.unit;
  // Weight bands win over a per-kg dose. With neither, the text is empty.
  if (!w.bands.empty()) {
    std::vector<std::string> parts;
    for (const WeightBand& b : w.bands) {
      std::string at;
      // A lower limit is worded as exclusive ("초과"), so a band from 10 to 20 reads "10 kg 초과~20
      // kg" and a patient of exactly 10 kg belongs to the band below. A band with only one limit
      // names just that side.
      if (b.min_kg && b.max_kg) at = appfmt::trim(*b.min_kg) + " kg 초과~" + appfmt::trim(*b.max_kg) + " kg";
      else if (b.min_kg) at = appfmt::trim(*b.min_kg) + " kg 초과";
      else if (b.max_kg) at = appfmt::trim(*b.max_kg) + " kg 이하";
      std::string dose = b.dose.present() ? (b.dose.single() ? appfmt::trim(*b.dose.lo)
                                                             : appfmt::trim(*b.dose.lo) + "~" + appfmt::trim(*b.dose.hi))
                                          : std::string();
      parts.push_back(at + " " + dose + " " + unit);
    }
    return joinTexts(parts, " · ");
  }
  if (!w.per_kg.present()) return {};
  std::string v = w.per_kg.single() ? appfmt::trim(*w.per_kg.lo) : appfmt::trim(*w.per_kg.lo) + "~" + appfmt::trim(*w.per_kg.hi);
  return v + " " + unit + "/kg";
}

// Cards whose weight rows use the drug or whose first-line steps name it.
std::string cardsSection(const ScreenCtx& c, const Drug& drug, bool noLine, size_t& count) {
  std::string name = drug.name_ko;
  std::string alt;
  // Only when the drug has no prescription line is its name also tried without the ending "주사". At
  // least three UTF-16 units must remain, because the search is by substring and a shorter name
  // would match unrelated steps. The length is counted in units but the cut is made in bytes, as
  // size() counts the UTF-8 bytes of the ending.
  if (noLine && endsWith(name, "주사") && u16Length(name.substr(0, name.size() - std::string("주사").size())) >= 3)
    alt = name.substr(0, name.size() - std::string("주사").size());
  std::string h;
  // The count is an output: it is reset here, so the caller's earlier value does not matter.
  count = 0;
  for (const Card& card : c.data.cards) {
    std::vector<std::string> lines;
    for (const WeightDose& w : card.weight_doses) {
      // Optionals are compared, so a weight row without a drug never matches.
      if (w.drug != std::optional<std::string>(drug.id)) continue;
      std::string l = w.label + ": " + bandsText(w);
      if (w.max) l += " (최대 " + appfmt::trim(*w.max) + " " + before(w.unit, "/") + ")";
      if (w.note) l += " — " + *w.note;
      // Only the text part of splitCite is kept; the citation marks do not reach the list.
      lines.push_back(splitCite(l).text);
    }
    // A weight row already names the card. The steps are still searched, so a card can show both
    // its dose rows and the steps that mention the drug.
    bool named = !lines.empty();
    for (const std::string& p : card.primary)
      if (contains(p, name) || (!alt.empty() && contains(p, alt))) {
        // Both names are tested in one condition, so a step that holds each of them is listed
        // once.
        lines.push_back(splitCite(p).text);
        named = true;
      }
    if (!named) continue;
    ++count;
    h += "<div class=\"item\"><button type=\"button\" class=\"link\" data-open=\"card:" + esc(card.id) + "\">" +
         esc((card.number.empty() ? "" : card.number + ". ") + card.title) + " →</button>" + list(lines) + "</div>";
  }
  return h;
}

std::string containersText(const Drug& drug, const Product& p, bool inj) {
  std::vector<std::string> parts;
  for (const Ampule& a : p.ampules) {
    // Containers without a volume are skipped, as there is no size to write.
    if (!a.ml) continue;
    if (inj) {
      parts.push_back(appfmt::trim(*a.ml) + " mL " + a.unit);
    } else {
      bool pack = contains(a.unit, "백") || contains(a.unit, "팩") || contains(a.unit, "포") || contains(a.unit, "스틱");
      // For drugs that are not injections, only small packs count as a single dose: a 15 mL pouch
      // is listed, a 100 mL pack is not. The text says "포" whatever the pack's own unit.
      if (pack && *a.ml <= 30) parts.push_back(appfmt::trim(*a.ml) + " mL 포");
    }
  }
  (void)drug;
  return joinTexts(parts, " · ");
}

std::string productSection(const ScreenCtx& c, const Drug& drug, const Product* shown) {
  bool inj = isInjDrug(drug);
  std::string h;
  // Without a chosen product the facts panel is left out and the table stands alone.
  if (shown) {
    std::string facts;
    // The key is escaped here but the value is inserted as markup. Plain text must be escaped by
    // the caller; the correction note and the recall facts arrive as HTML.
    auto fact = [&](const std::string& k, const std::string& v) {
      facts += "<div class=\"facts-row\"><span class=\"row-k\">" + esc(k) + "</span> " + v + "</div>";
    };
    fact("농도", esc(productStrength(*shown, drug).value_or("—")));
    std::string cont = containersText(drug, *shown, inj);
    if (!cont.empty()) fact(inj ? "규격 (1개)" : "1회분 포장", esc(cont));
    std::vector<std::string> kind;
    if (!shown->spclty.empty()) kind.push_back(shown->spclty);
    kind.push_back(shown->insured ? "보험 등재" : "비급여·약국용");
    fact("구분", esc(joinTexts(kind, " · ")));
    fact("제조", esc(shown->maker.empty() ? "—" : shown->maker));
    if (shown->conc_note) fact("농도 보정", "<span class=\"warn-t\">" + esc(*shown->conc_note) + "</span>");
    std::string recall = c.seams.safety.recallFacts(*shown);
    if (!recall.empty()) fact("회수 · 판매중지", recall);
    h += "<div class=\"panel accent\"><h3>선택한 제품</h3>" + c.seams.products.chip(drug, *shown) +
         c.seams.products.brandRow(drug, *shown) + facts + "</div>";
  }
  size_t n = drug.products.size();
  h += "<div class=\"panel\"><h3>제품 " + std::to_string(n) + "개 <small>보험 등재 제품이 위</small></h3>"
       "<div class=\"table-wrap\"><table class=\"wt\" style=\"--wt-n:3\"><thead><tr><th>제품</th><th>농도 · 규격</th><th>구분</th></tr>"
       "</thead><tbody>";
  // Folded, the table stops at eight rows or at the end of a shorter list.
  size_t limit = c.showAllProducts ? n : std::min(n, kProductsShown);
  for (size_t i = 0; i < limit; ++i) {
    const Product& p = drug.products[i];
    std::string cont = containersText(drug, p, inj);
    // The chosen row is found by address, so shown must point into drug.products; a copy of the
    // product would leave no row highlighted.
    h += std::string("<tr") + (&p == shown ? " class=\"hl\"" : "") + "><td data-col=\"제품\"><b>" + esc(productDisplayName(p)) +
         "</b><br><small>" + esc(p.maker) + "</small></td><td data-col=\"농도 · 규격\">" +
         esc(productStrength(p, drug).value_or("—")) + (cont.empty() ? "" : "<br><small>" + esc(cont) + "</small>") +
         "</td><td data-col=\"구분\"><span class=\"badge" + (p.insured ? " ok" : " plain") + "\">" +
         (p.insured ? "보험" : "비급여") + "</span>" + c.seams.safety.recallBadge(p) + "</td></tr>";
  }
  h += "</tbody></table></div>";
  // The test uses the full count, not the rows drawn, so the button stays after opening and can
  // fold the table again: 20 products show 8 rows and "전체 20개 보기", then all rows and "접기".
  if (n > kProductsShown)
    h += "<button type=\"button\" class=\"btn sm ghost\" data-show-all=\"\">" +
         (c.showAllProducts ? std::string("접기") : "전체 " + std::to_string(n) + "개 보기") + "</button>";
  return h + "</div>";
}

}  // namespace

std::vector<ui::Section> drugSections(const ScreenCtx& c, const Drug& drug, const DrugPatient& p,
                                      const std::vector<RegimenRow>& rows, const RxResult* result,
                                      const std::optional<ui::Section>& omSec) {
  // These lists hold pointers into rows, which the caller owns, and are used only during this
  // call.
  std::vector<const RegimenRow*> child, adult, all;
  for (const RegimenRow& r : rows) {
    all.push_back(&r);
    (r.child ? child : adult).push_back(&r);
  }
  // Child rows move to the 소아 section, so they are left out here. If all rows are for children,
  // this table is empty and the section is marked so.
  const std::vector<const RegimenRow*>& indication = child.empty() ? all : adult;
  std::vector<ui::Section> secs;

  ui::Section ind = ui::section("ind", "적응", "적응별 용량 표");
  ind.n = indication.size();
  ind.empty = indication.empty();
  std::string note;
  if (const Regimen* sel = selectedRegimen(c, drug))
    note = "<p class=\"muted\">고른 적응만 한 줄 처방 — <button type=\"button\" class=\"link\" data-reg=\"" + esc(sel->id) +
           "\">모든 적응 보기</button></p>";
  else if (drug.regimens.size() > 1)
    note = "<p class=\"muted\">표의 줄을 누르면 그 적응만 한 줄 처방</p>";
  // The tags and the note come before the table. The note's button repeats the selected regimen's
  // id in data-reg, the same attribute its table row carries.
  ind.body = c.seams.safety.durTags(drug, c.rx.ageMonths) + note + regTable(indication, c.showAllRegs, true);
  secs.push_back(ind);

  ui::Section inf = ui::section("inf", "주입", "지속주입 계산");
  inf.body = drug.infusion_units.empty() ? std::string() : c.seams.infusion(drug);
  // The section is pushed even without content; the flag tells the list that it is empty. Other
  // sections below follow the same pattern, so the order does not shift between drugs.
  inf.empty = inf.body.empty();
  secs.push_back(inf);

  // True only when a prescription was built but has no line and no kidney stop; a stop already
  // explains the missing line. A null result, from a drug without regimens, does not count, which
  // is why infusion-only drugs have their own test in the next condition.
  bool noLine = result && result->lines.empty() && result->renalStops.empty();
  if ((drug.regimens.empty() && !drug.infusion_units.empty()) || noLine) {
    ui::Section er = ui::section("er", "응급 카드", "응급 카드에서");
    size_t count = 0;
    er.body = cardsSection(c, drug, noLine, count);
    er.n = count;
    er.empty = count == 0;
    secs.push_back(er);
  }

  ui::Section peds = ui::section("peds", "소아", "소아");
  std::optional<double> minAge = drug.min_age_months;
  // The age is compared in months. A drug whose minimum reaches ADULT_MONTHS says from which age
  // it may be used; otherwise, without child rows, the text says only that no child dose is
  // listed.
  bool olderOnly = minAge && *minAge >= ADULT_MONTHS;
  if (!child.empty()) {
    peds.n = child.size();
    // Drawn unfolded, because the show-all button and its state belong to the 적응 table.
    peds.body = regTable(child, true, false);
  } else {
    peds.status = esc(olderOnly ? formatAge(*minAge) + " 이상" : std::string("없음"));
    peds.body = "<p>" + esc(olderOnly ? formatAge(*minAge) + " 미만 용량 없음" : std::string("정리된 소아 용량 없음")) +
                " — <button type=\"button\" class=\"link\" data-toc=\"lbl\">허가 원문 보기</button></p>";
  }
  secs.push_back(peds);

  // Both facts are fetched once and used for the heading status and the panel, so the two cannot
  // disagree.
  PregFact preg = c.seams.safety.pregnancy(drug);
  LactFact lact = c.seams.safety.lactation(drug);
  ui::Section pg = ui::section("preg", "임부", "임신 · 수유");
  pg.status = pregStatus(preg, lact);
  pg.body = pregLactPanel(drug, preg, lact);
  secs.push_back(pg);

  // The patterns are static, so they are built on the first call and reused. The "i" flag lets
  // forms such as "crcl" match as well.
  static const JsRegex kidneyWords = JsRegex::literal("신장애|신부전|신기능|신장기능|신장 기능|CrCl|eGFR|투석|크레아티닌", "i");
  static const JsRegex liverWords = JsRegex::literal("간장애|간기능|간부전|간질환|간경변|간손상|음주|알코올", "i");
  ui::Section rn = ui::section("renal", "신기능", "간 · 신기능");
  std::string panel;
  // Without renal data, or without an entry for this drug, the panel stays empty and the matching
  // label lines take its place below.
  if (c.renal)
    if (auto entry = c.renal->get(drug.id)) {
      rn.status = "규칙";
      RenalOptions o;
      o.mode = "rx";
      if (p.product) o.product = productDisplayName(*p.product);
      RenalResult r = renalFor(*entry, renalPatientOf(c.rx), o);
      auto links = [&](const std::vector<std::string>& ids) { return ui::supLinks(ids, c.srcOrder); };
      // An entry whose rule does not apply to this patient still gets its panel, but without a
      // patient result in it.
      panel = ui::renalPanelHtml(*entry, r.applies ? std::optional<RenalResult>(r) : std::nullopt, links);
    }
  std::string kidneyLines = matchingLines(drug, kidneyWords), liverLines = matchingLines(drug, liverWords);
  // Kidney lines are only a fallback for the panel, while liver lines are added in both cases, as
  // the renal entry is not used for them.
  rn.body = panel.empty() ? kidneyLines : panel;
  if (!liverLines.empty()) rn.body += "<h4>간기능</h4>" + liverLines;
  rn.empty = panel.empty() && kidneyLines.empty() && liverLines.empty();
  secs.push_back(rn);

  ui::Section ct = ui::section("contra", "금기", "금기 · 주의");
  ct.n = drug.contraindications.size() + drug.cautions.size();
  // Reading n is valid here because it was set on the line above; a section without a count would
  // hold no value.
  ct.empty = *ct.n == 0;
  ct.danger = !drug.contraindications.empty();
  if (!drug.contraindications.empty()) ct.body += "<div class=\"panel danger\"><h3>금기</h3>" + list(drug.contraindications) + "</div>";
  if (!drug.cautions.empty()) ct.body += "<div class=\"panel warn\"><h3>주의</h3>" + list(drug.cautions) + "</div>";
  secs.push_back(ct);

  ui::Section dur = ui::section("dur", "DUR", "상호작용 · DUR");
  dur.body = c.seams.safety.durPanel(drug, p.product, c.rx.ageMonths);
  dur.empty = dur.body.empty();
  secs.push_back(dur);

  // The section made by the answer block is placed between DUR and the products, and is left out
  // when there is none.
  if (omSec) secs.push_back(*omSec);

  ui::Section prod = ui::section("prod", "제품", "제품");
  prod.n = drug.products.size();
  prod.empty = drug.products.empty();
  // The body is built only when there are products, since productSection would otherwise draw a
  // table headed with a count of 0.
  if (!prod.empty) prod.body = productSection(c, drug, p.product);
  secs.push_back(prod);

  ui::Section lbl = ui::section("lbl", "원문", "허가 원문");
  // The label text is long: it is drawn once its fold is opened (opening it redraws the screen).
  if (c.openSecs.count("sec-lbl"))
    lbl.body = drug.kind == std::optional<std::string>("combo") ? comboLabel(c, drug, p.product) : labelFull(c, drug, p.product);
  // A closed fold leaves the body empty, so an empty body here does not mean that the label text
  // is missing. That is why the empty flag is not derived from it, unlike in 주입 and DUR.
  secs.push_back(lbl);
  return secs;
}

}  // namespace tivra
