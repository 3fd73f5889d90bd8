// The personal sheet: the weight rows starred on cards and on the one-sheet (kept with the
// preferences, at most 60), resolved by key, drawn for the patient, copied and printed.
#include <algorithm>

#include "app/app.h"
#include "app/rx_answer.h"
#include "app/screen_ctx.h"
#include "app/tools/tools.h"
#include "app/tools/weight_row.h"
#include "lib/calc/labels.h"
#include "lib/sheet/card_map.h"
#include "lib/text/date.h"
#include "ui/answer.h"
#include "ui/doc.h"
#include "ui/html.h"
#include "ui/peds/peds.h"

namespace tivra {

using ui::esc;

namespace {
constexpr size_t kMineMax = 60;

// The parts of a starred key, written kind:id:label, where the id names a card or a section of the
// one-sheet and the label names the row in it.
struct MineKey {
  std::string kind, id, label;
};
// Only the first two colons split the key, so a label may hold colons: "card:c1:A:B" gives the
// label "A:B". An unknown kind or an empty id is refused, which keeps damaged stored keys from
// reaching the lookup.
std::optional<MineKey> readMineKey(const std::string& key) {
  size_t a = key.find(':');
  if (a == std::string::npos) return std::nullopt;
  size_t b = key.find(':', a + 1);
  if (b == std::string::npos) return std::nullopt;
  MineKey k{key.substr(0, a), key.substr(a + 1, b - a - 1), key.substr(b + 1)};
  if ((k.kind != "card" && k.kind != "peds") || k.id.empty()) return std::nullopt;
  return k;
}
}  // namespace

// Stored keys are looked up in the present data each time, so a row that was renamed or removed
// gives none. Both callers skip such keys without deleting them from the preferences.
std::optional<MineRow> Tools::mineRow(const std::string& key) const {
  auto k = readMineKey(key);
  if (!k) return std::nullopt;
  if (k->kind == "card") {
    for (const Card& c : app_.data_->cards) {
      if (c.id != k->id) continue;
      for (const WeightDose& w : c.weight_doses) {
        if (w.label != k->label) continue;
        MineRow r{w, c.number + ". " + ui::shortTitle(c.title), "card:" + c.id, std::nullopt, key, key};
        // The concentration comes from the first row of the same card that has the same drug and
        // states one, which may be another row. If row 1 has none and row 3 of that drug says 10,
        // row 1 is resolved with 10.
        if (w.drug)
          for (const WeightDose& other : c.weight_doses)
            if (other.drug == w.drug && other.conc_mg_per_ml) {
              r.conc = other.conc_mg_per_ml;
              break;
            }
        return r;
      }
    }
    return std::nullopt;
  }
  // Until the one-sheet data is present its keys give none, so those rows are simply absent from
  // the sheet.
  if (!peds_) return std::nullopt;
  for (const PedsSection& s : peds_->sections) {
    if (s.id != k->id) continue;
    for (const PedsRow& row : s.rows) {
      if (row.label != k->label) continue;
      auto src = pedsSource(row);
      if (!src) return std::nullopt;
      // When the numbers come from a card, the v2 lookup uses that card's row, while the last
      // field stays the starred key so that the star drawn on the row removes the right entry.
      std::string v2 = src->card ? v2Key("card", src->card->id, row.label) : key;
      return MineRow{src->row, "소아 응급 한 장 · " + ui::shortTitle(s.title), "tool:peds", src->row.conc_mg_per_ml, v2, key};
    }
  }
  return std::nullopt;
}

// The star's state is read from the preferences at each draw, so it is right only after a render;
// toggleMine therefore renders after each change.
std::string Tools::mineStar(const std::string& key) const {
  const auto& mine = app_.prefs_.mine;
  bool on = std::find(mine.begin(), mine.end(), key) != mine.end();
  return std::string(" <button type=\"button\" class=\"icon-btn star") + (on ? " on" : "") + "\" aria-pressed=\"" +
         (on ? "true" : "false") + "\" title=\"" + (on ? "내 한 장에서 빼기" : "내 한 장에 넣기") + "\" data-mine=\"" + esc(key) +
         "\">" + (on ? "★" : "☆") + "</button>";
}

void Tools::toggleMine(const std::string& key) {
  auto& mine = app_.prefs_.mine;
  auto it = std::find(mine.begin(), mine.end(), key);
  // Noted before the list changes, because erase and push_back can invalidate the iterator, and
  // the toast still needs the answer.
  bool removed = it != mine.end();
  if (removed) {
    mine.erase(it);
  } else {
    mine.push_back(key);
    // The oldest stars go first: adding a 61st key erases the one at the front. The toast reads
    // the size after this cut, so it does not go above 60.
    if (mine.size() > kMineMax) mine.erase(mine.begin(), mine.end() - kMineMax);
  }
  savePrefs(app_.env_.storage, app_.prefs_);
  app_.render();
  app_.toast(removed ? "내 한 장에서 뺐습니다" : "내 한 장에 넣었습니다 (" + std::to_string(mine.size()) + "줄)");
}

// Each line takes the first form that applies: the dosing basis when no weight is known, then the
// v2 line if there is one, and last an amount worked out from the row. The rows keep the order in
// which they were starred.
std::string Tools::mineCopyText() const {
  ui::PedsPatient p = pedsPatient();
  std::string out = "내 한 장";
  if (p.weightKg) out += " · " + fmtNum(*p.weightKg) + " kg" + (p.weightEstimated ? " (추정)" : "");
  for (const std::string& key : app_.prefs_.mine) {
    auto r = mineRow(key);
    if (!r) continue;
    const WeightDose& row = r->row;
    std::string line = row.label + ": ";
    if (!p.weightKg) {
      line += rowBasis(row);
    } else if (auto l = v2Line(r->v2Key, *p.weightKg)) {
      line += l->hidden ? hiddenText(*l) : prepPlain(*l, rowEpiKind(row));
    } else {
      const Drug* drug = row.drug ? findDrug(*app_.data_, *row.drug) : nullptr;
      // The user's product choice for this drug is passed on to rowProduct. The final argument of
      // decidedConc is true only when the product that came back is the chosen one, so a product
      // picked by default is not taken for a decision of the user.
      std::optional<std::string> chosen;
      if (drug)
        if (auto it = app_.state_.productChoice.find(drug->id); it != app_.state_.productChoice.end()) chosen = it->second;
      const Product* product = drug ? rowProduct(*drug, r->conc, chosen) : nullptr;
      auto conc = decidedConc(row, drug, product, chosen && product && product->item_seq == *chosen);
      RowAmount a = rowAmount(row, *p.weightKg, conc, rowEpiKind(row));
      // Out of band comes first because there is no amount to give then, and for the same reason
      // the cap note below is left off.
      if (a.outOfBand) line += "구간 밖";
      else if (a.epiPlain) line += *a.epiPlain;
      else line += a.amount + (a.ml ? " = " + *a.ml : std::string());
      if (!a.outOfBand && a.capped) line += " (상한)";
    }
    out += "\n" + line + " — " + r->from;
  }
  return out + "\n(숫자 · 출처는 각 카드 · 소아 응급 한 장의 것 — 티브라 " + isoDate(app_.env_.clock.nowMs()) + ")";
}

std::string Tools::mine() const {
  ui::PedsPatient p = pedsPatient();
  std::vector<MineRow> rows;
  for (const std::string& key : app_.prefs_.mine)
    if (auto r = mineRow(key)) rows.push_back(std::move(*r));
  // Sources are listed once each, in the order the rows first name them: rows citing A, B, A give
  // A, B. The same list goes to srcOrder_ before the rows are drawn and to the source block at the
  // end, so both share one order.
  std::vector<std::string> sources;
  for (const MineRow& r : rows)
    if (r.row.source && std::find(sources.begin(), sources.end(), *r.row.source) == sources.end()) sources.push_back(*r.row.source);
  srcOrder_ = sources;
  std::string h = "<article class=\"doc v4 peds-sheet mine-sheet\" data-kind=\"tool\"><div class=\"d-head v4\"><div class=\"d-title\"><h1>"
                  "<span class=\"d-h\">내 한 장</span></h1></div></div>";
  if (!p.weightKg) h += ui::askWeightHtml("체중을 알려 주세요", app_.askWeight_);
  std::string status = p.weightKg ? "<b>" + esc(fmtNum(*p.weightKg) + " kg") + "</b>" +
                                        (p.weightEstimated ? " <span class=\"warn-t\">▲ 추정 — 실측을 넣으세요</span>" : "")
                                  : std::string("체중이나 나이를 넣으면 고른 줄이 이 아이의 양으로 계산됩니다");
  // With no resolved row there is nothing to copy or print, so both buttons are disabled. This
  // looks at the rows found, not at the number of stored keys.
  std::string off = rows.empty() ? " disabled" : "";
  h += "<div class=\"peds-status\"><p>" + status + "</p><span class=\"btn-row no-print\"><button type=\"button\" class=\"btn sm\" data-mine-copy=\"\"" +
       off + ">복사</button><button type=\"button\" class=\"btn sm ghost\" data-peds-print=\"\"" + off + ">인쇄</button></span></div>";
  if (rows.empty())
    return h + "<p class=\"muted\">아직 고른 줄이 없습니다 — 소아 응급 한 장 · 응급 카드의 체중별 용량 표에서 약 줄의 ☆ 을 누르세요 (이 기기에 저장).</p></article>";
  std::string body;
  for (const MineRow& r : rows) {
    WeightRowArgs a;
    a.row = &r.row;
    // The table has a single amount column for this patient's weight; without a weight no column
    // is set and the rows are drawn with none.
    if (p.weightKg) a.cols = {*p.weightKg};
    a.weight = p.weightKg;
    a.preferConc = r.conc;
    a.block = true;
    a.extra = " <button type=\"button\" class=\"link from-card\" data-open=\"" + esc(r.open) +
              "\" title=\"숫자 · 출처 · 대조일은 이 화면의 것\">← " + esc(r.from) + "</button>";
    a.mineKey = r.key;
    a.v2Key = r.v2Key;
    body += weightRow(a);
  }
  std::string head = "<tr><th>약물</th><th>기준</th>" + (p.weightKg ? "<th class=\"hl\">" + esc(fmtNum(*p.weightKg) + " kg") + "</th>" : std::string()) + "</tr>";
  // The number given to the style matches the header cells: drug and basis make 2, and the weight
  // column makes 3. A column added to the head must be counted here too.
  h += "<div class=\"table-wrap\"><table class=\"wt blocks\" style=\"--wt-n:" + std::to_string(p.weightKg ? 3 : 2) + "\"><thead>" + head +
       "</thead><tbody>" + body + "</tbody></table></div>";
  std::string review = peds_ && peds_->review.date ? *peds_->review.date : std::string();
  return h + ui::sourcesBlock(sources, app_.data_->sources, review, false) + "</article>";
}

}  // namespace tivra
