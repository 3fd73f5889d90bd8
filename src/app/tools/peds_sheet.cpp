// The paediatric emergency one-sheet: its rows (its own, or a card's row by label), sources, screen,
// dose tables, copy text and printing alone.
#include "app/app.h"
#include "app/rx_answer.h"
#include "app/screen_ctx.h"
#include "app/tools/tools.h"
#include "app/tools/weight_row.h"
#include "config/site.h"
#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "lib/sheet/card_map.h"
#include "lib/text/date.h"
#include "ui/answer.h"
#include "ui/doc.h"
#include "ui/html.h"
#include "ui/peds/peds.h"
#include "ui/tools/tools.h"

namespace tivra {

using ui::esc;

namespace {

// Builds the emergency sheet as a screen, as copy text and as a print job. Each dose row goes
// through pedsSource, which yields the sheet's own weight row or one borrowed from a card, so the
// table, the row count and the copy text agree on which rows exist. pedsPatient supplies the
// weight and age for the screen and the copy. Printing runs apart from the drawing: printPeds sets
// a class and a timer, and endPrint undoes both.
const Card* cardOf(const AppData& d, const std::string& id) {
  for (const Card& c : d.cards)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

// The sheet's own row wins; otherwise the card is found by id and its weight row by exact label.
// No match gives nothing, and the callers drop the row.
std::optional<PedsRowSource> Tools::pedsSource(const PedsRow& r) const {
  if (r.own) return PedsRowSource{*r.own, nullptr};
  const Card* card = cardOf(*app_.data_, r.card);
  if (!card) return std::nullopt;
  for (const WeightDose& w : card->weight_doses)
    if (w.label == r.label) {
      PedsRowSource s{w, card};
      // s holds a copy, so joining the sheet's note to the card's note leaves the card data
      // unchanged.
      if (r.note) s.row.note = s.row.note ? *s.row.note + " · " + *r.note : *r.note;
      return s;
    }
  return std::nullopt;
}

// Keeps the first appearance of each id, in the order of the calls below: {a, b} followed by {b,
// c} gives a, b, c. Rows borrowed from a card add no ids here, only the sheet's own rows do. Reads
// peds_ unchecked, so callers must test it first.
std::vector<std::string> Tools::pedsSourceIds() const {
  std::vector<std::string> ids;
  auto add = [&](const std::vector<std::string>& list) {
    for (const std::string& id : list)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  const PedsFile& f = *peds_;
  add(f.vitals.sources);
  if (f.vitals.hypotension) add(f.vitals.hypotension->sources);
  add(f.airway.sources);
  add(f.airway.lmaSources);
  add(f.airway.bladeSources);
  if (f.airway.neonatal) add(f.airway.neonatal->sources);
  add(f.energy.sources);
  if (f.gcs) add(f.gcs->sources);
  for (const PedsSection& s : f.sections)
    for (const PedsRow& r : s.rows)
      if (r.own && r.own->source) add({*r.own->source});
  add(f.equipment.sources);
  return ids;
}

// An unknown weight is left empty rather than passed on as a number, and the estimated mark is set
// only when there is a weight to mark.
ui::PedsPatient Tools::pedsPatient() const {
  RxPatient rx = app_.rxPatient();
  ui::PedsPatient p;
  p.ageMonths = rx.ageMonths;
  if (!rx.weightUnknown) p.weightKg = rx.weightKg;
  p.weightEstimated = rx.weightEstimated && p.weightKg.has_value();
  return p;
}

// Without a weight the table keeps only the drug and basis columns. It returns an empty string
// when no row resolves, which lets pedsSheet mark the section empty.
std::string Tools::pedsDoseTable(const PedsSection& s, std::optional<double> w) const {
  std::string rows;
  for (const PedsRow& r : s.rows) {
    auto src = pedsSource(r);
    if (!src) continue;
    WeightRowArgs a;
    // Points into src, which lives for this loop pass only, so weightRow has to be called before
    // the pass ends.
    a.row = &src->row;
    if (w) a.cols = {*w};
    a.weight = w;
    a.preferConc = src->row.conc_mg_per_ml;
    a.block = app_.compact();
    if (src->card)
      a.extra = " <button type=\"button\" class=\"link from-card\" data-open=\"card:" + esc(src->card->id) +
                "\" title=\"숫자 · 출처 · 대조일은 이 카드의 것\">← " + esc(ui::shortTitle(src->card->title)) + "</button>";
    a.mineKey = "peds:" + s.id + ":" + r.label;
    // A borrowed row is keyed by its card and an own row by its section. pedsDoseTexts builds the
    // key the same way, so both look up the same line.
    a.v2Key = src->card ? v2Key("card", src->card->id, r.label) : v2Key("peds", s.id, r.label);
    rows += weightRow(a);
  }
  if (rows.empty()) return {};
  std::string head = "<tr><th>약물</th><th>기준</th>" + (w ? "<th class=\"hl\">" + esc(fmtNum(*w) + " kg") + "</th>" : std::string()) + "</tr>";
  // The --wt-n value must match the header: 3 columns with a weight, 2 without.
  return "<div class=\"table-wrap\"><table class=\"wt" + std::string(app_.compact() ? " blocks" : "") + "\" style=\"--wt-n:" + std::to_string(w ? 3 : 2) + "\"><thead>" + head +
         "</thead><tbody>" + rows + "</tbody></table></div>";
}

// The plain-text counterpart of pedsDoseTable. Without a weight each line is only the row's basis;
// with one, the amount comes first and the basis or rule follows.
std::vector<ui::PedsDoseText> Tools::pedsDoseTexts(std::optional<double> w) const {
  std::vector<ui::PedsDoseText> out;
  for (const PedsSection& s : peds_->sections)
    for (const PedsRow& r : s.rows) {
      auto src = pedsSource(r);
      if (!src) continue;
      const WeightDose& row = src->row;
      std::string basis = rowBasis(row);
      std::string text = basis;
      if (w) {
        std::string key = src->card ? v2Key("card", src->card->id, r.label) : v2Key("peds", s.id, r.label);
        // A line from the sheet engine takes precedence; the amount is worked out from the row
        // itself only when v2Line has none for this key.
        if (auto line = v2Line(key, *w)) {
          text = prepPlain(*line, rowEpiKind(row)) + " — " + prepRuleText(*line);
        } else {
          const Drug* drug = row.drug ? findDrug(*app_.data_, *row.drug) : nullptr;
          std::optional<std::string> chosen;
          if (drug)
            if (auto it = app_.state_.productChoice.find(drug->id); it != app_.state_.productChoice.end()) chosen = it->second;
          const Product* product = drug ? rowProduct(*drug, row.conc_mg_per_ml, chosen) : nullptr;
          // The last argument is true only if the user chose a product for this drug and
          // rowProduct returned that same one, not another in its place.
          auto conc = decidedConc(row, drug, product, chosen && product && product->item_seq == *chosen);
          RowAmount a = rowAmount(row, *w, conc, rowEpiKind(row));
          std::string amount;
          // Order matters: an out-of-band weight prints no amount at all, and a ready-made
          // epinephrine text is used whole, without the volume or cap suffixes added in the last
          // branch.
          if (a.outOfBand) amount = "구간 밖";
          else if (a.epiPlain) amount = *a.epiPlain;
          else {
            amount = a.amount;
            if (a.ml) amount += " = " + *a.ml + (product ? " (" + productDisplayName(*product) + ")" : "");
            if (a.capped) amount += " · 상한";
          }
          text = amount + " — " + basis;
        }
      }
      out.push_back({s.id, r.label, text});
    }
  return out;
}

// Resolves the patient anew at each call, so the copied doses use the weight held at that moment,
// and the date comes from the app's clock.
std::string Tools::pedsCopyText() const {
  if (!peds_) return {};
  ui::PedsPatient p = pedsPatient();
  return ui::pedsSheetCopy(*peds_, p, pedsDoseTexts(p.weightKg), pedsSourceIds(), isoDate(app_.env_.clock.nowMs()), PRODUCT_WEB);
}

std::string Tools::pedsSheet() const {
  if (!peds_) return "<article class=\"doc v4\" data-kind=\"tool\"><p class=\"muted\">소아 응급 한 장 데이터가 없습니다.</p></article>";
  const PedsFile& f = *peds_;
  ui::PedsPatient p = pedsPatient();
  // Set before the sections are built and passed to evHtml at the end, so the source list follows
  // the order of pedsSourceIds.
  srcOrder_ = pedsSourceIds();
  auto links = [this](const std::vector<std::string>& ids) { return srcLinks(ids); };
  std::string h = "<article class=\"doc v4 peds-sheet\" data-kind=\"tool\"><div class=\"d-head v4\"><div class=\"d-title\"><h1>"
                  "<span class=\"d-h\">소아 응급 한 장</span></h1></div></div>";
  // The weight is asked for even when the age is known, while the hint below appears only when
  // both are missing.
  if (!p.weightKg) h += ui::askWeightHtml("체중을 알려 주세요", app_.askWeight_);
  std::string status;
  if (!p.weightKg && !p.ageMonths) {
    status = "체중이나 나이를 넣으면 이 아이의 약 · 전기충격 · 튜브 · 활력징후가 한 화면에 — 모두 카드와 같은 계산";
    status = esc(status);
  } else {
    if (p.weightKg) status += "<b>" + esc(fmtNum(*p.weightKg) + " kg") + "</b>";
    if (p.weightEstimated) status += " <span class=\"warn-t\">▲ 나이로 추정 — 실측을 넣으세요</span>";
    if (p.ageMonths) status += (p.weightKg ? " · " : "") + esc(formatAge(*p.ageMonths));
    else status += " · 나이 미입력";
    if (p.weightKg && *p.weightKg >= 40) status += " · 40 kg 이상 — 성인 용량 · 상한은 각 카드";
  }
  h += "<div class=\"peds-status\"><p>" + status + "</p><span class=\"btn-row no-print\">"
       "<button type=\"button\" class=\"btn sm\" data-peds-copy=\"\">복사</button>"
       "<button type=\"button\" class=\"btn sm ghost\" data-peds-print=\"\" title=\"이 장만 인쇄 (환자 이름 · 번호는 들어가지 않음)\">인쇄</button></span></div>";
  std::vector<ui::Section> secs;
  auto add = [&](std::string id, std::string toc, std::string title, std::string body, std::optional<size_t> n = std::nullopt) {
    ui::Section s = ui::section(std::move(id), std::move(toc), std::move(title));
    s.body = std::move(body);
    s.empty = s.body.empty();
    s.n = n;
    secs.push_back(std::move(s));
  };
  auto cardLink = [this](const std::string& id) -> std::optional<std::pair<std::string, std::string>> {
    const Card* c = cardOf(*app_.data_, id);
    if (!c) return std::nullopt;
    return std::pair<std::string, std::string>{"card:" + c->id, c->number + ". " + ui::shortTitle(c->title)};
  };
  add("pat", "PAT", "소아 평가 삼각 (PAT) — 첫 몇 초, 숫자 없음", ui::patHtml(f, app_.state_.pat, cardLink, links));
  add("vitals", "활력", "활력징후 정상 범위", ui::pedsVitalsHtml(f, p, links));
  // The airway builder is called only if at least one of these tables has data; otherwise the
  // empty body marks the section as empty.
  bool airway = f.airway.ettAge || f.airway.ett || !f.airway.lma.empty() || !f.airway.blade.empty() || f.airway.neonatal;
  add("airway", "기도", "기도 — 튜브 · 날 · 흡인관", airway ? ui::pedsAirwayHtml(f, p, links) : std::string());
  for (const PedsSection& s : f.sections) {
    std::string table = pedsDoseTable(s, p.weightKg);
    size_t n = 0;
    // Counts the rows that resolve, the same test pedsDoseTable uses to draw them, so the number
    // matches the table.
    for (const PedsRow& r : s.rows) n += pedsSource(r).has_value();
    std::string body = table.empty() ? std::string() : (s.note ? "<p class=\"muted\">" + esc(*s.note) + "</p>" : std::string()) + table;
    // The shock energies hang under the resuscitation table, so they are not drawn when that table
    // is empty.
    if (!body.empty() && s.id == "resus")
      body += "<div class=\"panel\"><h3>전기충격 <small>J = J/kg × 체중</small></h3>" + ui::pedsEnergyHtml(f, p, links) + "</div>";
    add("s-" + s.id, s.toc, s.title, body, n);
  }
  add("gcs", "GCS", "의식 — GCS", ui::pedsGcsHtml(f, p, links));
  add("equip", "장비", "장비 크기", ui::pedsEquipHtml(f, p, links));
  h += ui::tocHtml(secs);
  h += ui::moreHtml(secs, "", app_.openSecs_, "한 장");
  h += ui::evHtml(srcOrder_, app_.data_->sources, f.review.date.value_or(""), app_.screenCtx().links, "", {}, app_.openSecs_);
  h += "<p class=\"muted foot\">'← 카드' 가 붙은 약 줄의 숫자 · 출처 · 대조일은 그 카드와 같다. 활력징후 · 튜브 공식 · 성문상기도기 · "
       "전기충격 · 장비 표는 이 장의 출처(아래) 그대로. 실측 체중이 먼저, 나이로 추정한 체중은 ▲.</p>";
  return h + "</article>";
}

void Tools::printPeds() {
  // A print still under way is closed first, so its class removal and timer clearing are queued
  // before the new class and timer and cannot cancel them.
  if (printReq_) endPrint();
  printReq_ = app_.nextReq_++;
  app_.frame_.classes.push_back({":root", {"print-peds", true}});
  app_.effect(protocol::printPage(printReq_));
  // After 60 seconds onTimer calls endPrint, which takes the print class off even if no printed
  // event arrives.
  app_.effect(protocol::setTimer("peds-print", 60000));
}

// Reached from onPrinted, from the timer and from a new print. Zeroing the request makes onPrinted
// ignore a late answer to it.
void Tools::endPrint() {
  printReq_ = 0;
  app_.frame_.classes.push_back({":root", {"print-peds", false}});
  app_.effect(protocol::clearTimer("peds-print"));
}

}  // namespace tivra
