// The paediatric oral antibiotic sheet: the data's sections of drug regimens drawn as set items for
// the child on screen; it holds no dose of its own.
#include "app/app.h"
#include "app/dose_text.h"
#include "app/rx_answer.h"
#include "lib/rx/context.h"
#include "app/screen_ctx.h"
#include "app/tools/tools.h"
#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "ui/answer.h"
#include "ui/doc.h"
#include "ui/html.h"
#include "ui/peds/peds.h"

namespace tivra {

using ui::esc;

// Draws one page of drug regimens with doses worked out for the child on screen. pedsAbx takes the
// patient from pedsPatient, then walks the sections of pabx_, resolves each row to a drug and
// regimen in the app data, and hands the pair to setItem. setItem picks a product, computes the
// dose line and returns the HTML of one item. The filled sections then go through the shared table
// of contents, section and evidence builders.
std::string Tools::setItem(const Drug& drug, const Regimen& reg, const std::string& label) const {
  // When this seam is set it supplies the whole item, so no product is picked and no dose is
  // computed here.
  if (app_.seams_.setItem) return app_.seams_.setItem(drug.id, reg.id, label);
  RxPatient rx = app_.rxPatient();
  const Product* product = autoPick(drug, &reg, rx);
  DoseLine line = computeDrugDose(drug, reg, app_.patientInput(), product);
  std::string h = std::string("<section class=\"item") + (line.blocked ? " blocked" : "") +
                  "\"><button type=\"button\" class=\"link\" data-open=\"drug:" + esc(drug.id) + "\"><b>" + esc(drug.name_ko) +
                  "</b></button> <small>" + esc(label) + "</small><div class=\"dose\">" +
                  doseText(line, product, drug.display_unit, drug.id) + "</div>";
  if (product) h += app_.seams_.products.chip(drug, *product);
  return h + "</section>";
}

std::string Tools::pedsAbx() const {
  if (!pabx_) return "<article class=\"doc v4\" data-kind=\"tool\"><p class=\"muted\">소아 항생제 한 장 데이터가 없습니다.</p></article>";
  ui::PedsPatient p = pedsPatient();
  std::string h = "<article class=\"doc v4 pabx-sheet\" data-kind=\"tool\"><div class=\"d-head v4\"><div class=\"d-title\"><h1>"
                  "<span class=\"d-h\">소아 경구 항생제 한 장</span></h1></div></div>";
  if (!p.weightKg && !p.ageMonths) {
    h += ui::askWeightHtml("체중을 알려 주세요", app_.askWeight_);
    h += "<p class=\"muted\">체중(나이)을 넣으면 모든 줄이 이 아이의 mL 로 계산됩니다 — 줄마다 제품 · 근거 · 대조일은 그 약과 같습니다</p>";
  } else {
    std::string status;
    if (p.weightKg) status += "<b>" + esc(fmtNum(*p.weightKg) + " kg") + "</b>";
    if (p.weightEstimated) status += " <span class=\"warn-t\">▲ 나이로 추정 — 실측을 넣으세요</span>";
    if (p.ageMonths) status += (p.weightKg ? " · " : "") + esc(formatAge(*p.ageMonths));
    // Age decides when it is known, and weight only when it is not: 150 months at 35 kg counts as
    // adult-sized, 100 months at 45 kg does not.
    bool adultSized = p.ageMonths ? *p.ageMonths >= 144 : p.weightKg && *p.weightKg >= 40;
    if (adultSized) status += " · 12세 이상 · 40 kg 이상 — 성인 용량은 각 세트";
    h += "<div class=\"peds-status\"><p>" + status + "</p></div>";
  }
  std::vector<ui::Section> secs;
  for (const PabxSection& s : pabx_->sections) {
    std::string items;
    size_t n = 0;
    for (const PabxRow& r : s.rows) {
      const Drug* drug = findDrug(*app_.data_, r.drug);
      // Stays null when the drug is unknown or has no regimen with the row's id, and the row is
      // then left out of both the items and the count.
      const Regimen* reg = nullptr;
      if (drug)
        for (const Regimen& g : drug->regimens)
          if (g.id == r.regimen) reg = &g;
      if (!reg) continue;  // a row whose drug or regimen is missing is skipped
      items += setItem(*drug, *reg, r.label.value_or(reg->label));
      ++n;
    }
    ui::Section sec = ui::section("ab-" + s.id, s.toc, s.title);
    // The note is printed only above at least one item, so a section whose rows were all skipped
    // has an empty body and is flagged empty below.
    sec.body = items.empty() ? std::string() : (s.note.empty() ? std::string() : "<p class=\"muted\">" + esc(s.note) + "</p>") + items;
    sec.empty = sec.body.empty();
    sec.n = n;
    secs.push_back(std::move(sec));
  }
  h += ui::tocHtml(secs) + ui::moreHtml(secs, "", app_.openSecs_, "적응증");
  h += ui::evHtml({}, app_.data_->sources, pabx_->review.date.value_or(""), app_.screenCtx().links, "", {}, app_.openSecs_);
  h += "<p class=\"muted foot\">줄마다 약 이름을 누르면 약 화면(허가 원문 · 제품 전부). 적응증 판단 · 기간은 각 세트(인후염 · 중이염 · "
       "부비동염 · 폐렴 · 요로감염 · 봉와직염 · 교상 · 백일해)에. 이 장은 새 숫자를 만들지 않는다.</p>";
  return h + "</article>";
}

}  // namespace tivra
