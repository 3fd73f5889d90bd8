// The words of a sheet line: patient texts, the rule line, the one instruction under the figure,
// the figure's label, the basis of the millilitres, the undiluted line and the flag pills' texts.
#include <algorithm>

#include "lib/rx/words.h"
#include "lib/sheet/prep_steps.h"
#include "lib/sheet/prep_units.h"
#include "lib/text/format.h"
#include "lib/text/note.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra::ui {

namespace {
using format::num;

// A product's own label takes precedence over the concentration formatted from its numbers.
std::string productConc(const SheetProduct& p) { return p.label ? *p.label : format::conc(p.conc, p.concUnit); }

// The fallback unit keeps the texts complete when the line has no product to take one from.
std::string concUnitOf(const PrepLine& l) {
  const SheetProduct* p = prep_detail::lineProduct(l);
  return p ? p->concUnit : "mg/mL";
}

// The strongest concentration among the choices that share the product's unit.
std::optional<std::string> strongest(const PrepLine& l) {
  // Once a product is chosen, only choices in its unit compete, because the bare numbers of
  // different units cannot be compared. Of 5 and 10 mg/mL the second wins; on a tie the earlier
  // one stays.
  const SheetProduct* best = nullptr;
  for (const SheetProduct* c : l.productChoices)
    if ((!l.product || c->concUnit == l.product->concUnit) && (!best || c->conc > best->conc)) best = c;
  if (!best) return std::nullopt;
  return productConc(*best);
}
}  // namespace

std::string newPatientBtn() {
  return std::string("<button type=\"button\" class=\"v2-newpt\" data-new-patient title=\"") + NEW_PATIENT_TITLE +
         "\">새 환자</button>";
}

std::string ageText(const SheetPatient& p) { return p.ageLabel.value_or(""); }

// Empty when neither age nor weight is known, which sheetHtml and listHtml use to leave out the
// patient block.
std::string patientText(const SheetPatient& p) {
  std::string w;
  if (p.weightKg) w = num(*p.weightKg) + " kg" + (p.weightSource == "추정" ? " 추정" : "");
  return joinPresent({ageText(p), w}, " · ");
}

std::string dosingWeightText(const PrepLine& l) {
  if (!l.dosingWeight || l.dosingWeight->basis.empty()) return "";
  const DosingWeight& d = *l.dosingWeight;
  std::string t = d.basis + " " + num(d.kg) + " kg · ";
  // Without a BMI the text asks for the height, as that is the value still needed to base the
  // dosing weight on it.
  return t + (d.bmi ? "BMI " + num(*d.bmi) : std::string("키를 넣으면 BMI 기준"));
}

std::string ruleText(const PrepLine& l) {
  // A rule text stored on the line overrides all the wording built below, for any kind.
  if (l.ruleText) return *l.ruleText;
  if (l.kind == "infusion") {
    if (!l.infusion) return "";
    const PrepInfusion& f = *l.infusion;
    std::string start = f.startDose ? format::qty(*f.startDose, f.unit) : "";
    // The range is given in brackets after the starting dose, so it is left out when there is no
    // starting dose. Its numbers share the unit already printed.
    if (!start.empty() && f.range) start += " (" + num(f.range->first) + "–" + num(f.range->second) + ")";
    return joinPresent({start, f.mix.label}, " · ");
  }
  if (l.kind == "energy") {
    // The sequence is fixed wording selected by the sync flag and is not derived from the line's
    // shocks, so a change in how those are calculated must be made here as well.
    bool sync = l.energy && l.energy->sync;
    return sync ? "0.5 → 2 J/kg · 최대 2 J/kg" : "2 → 4 J/kg · 최대 10 J/kg";
  }
  if (l.kind == "equip" || l.kind == "info" || l.kind == "vital") return "";
  std::string dose;
  // A per-kilogram rule wins over a fixed dose if both are set, and the range is shown only with
  // the former.
  if (l.rule.perKg) {
    dose = num(*l.rule.perKg) + " " + format::unit(l.rule.unit) + "/kg";
    if (l.rule.range) dose += " (범위 " + num(l.rule.range->first) + "–" + num(l.rule.range->second) + ")";
  } else if (l.rule.fixed) {
    dose = format::qty(*l.rule.fixed, l.rule.unit);
  }
  // The cap is written in the line's dose unit, which may differ from the unit of the rule before
  // it.
  std::string cap = l.max ? "최대 " + format::qty(*l.max, l.doseUnit) : "";
  return joinPresent({dose, cap, dosingWeightText(l)}, " · ");
}

// Returns a single instruction, so the order of the tests is the priority. A nasal line stops at
// its nostril text even if it has a dilution, and a diluted intramuscular line gives the mixing
// step and not the site. The repeat text is the last resort and may be empty.
std::string actionText(const PrepLine& l) {
  if (l.infusion) {
    const PrepInfusion& f = *l.infusion;
    std::string t = num(f.rawMl) + " mL + " + f.mix.diluent + " → 총 " + num(f.totalMl) + " mL";
    if (f.perMlh) t += " · 1 mL/h = " + format::qty(*f.perMlh, f.unit);
    return t;
  }
  if (l.energy) return "→ 2회째 " + num(l.energy->shocks[1]) + " J → 3회째 " + num(l.energy->shocks[2]) + " J";
  // The split is worded only when the volume per nostril is known; otherwise the whole amount is
  // given to one side.
  if (l.route == "IN") return l.splitNostrils && l.perNostrilMl ? "한쪽 " + num(*l.perNostrilMl) + " mL" : "한쪽에 전부";
  if (l.dilution && l.dilution->mode == "amp") {
    // Mixing comes before drawing up in this mode, so the text ends in the resulting
    // concentration: 1 mL of 10 mg/mL plus 9 mL of diluent gives 1 mg/mL.
    const PrepDilution& d = *l.dilution;
    std::string take = d.portionMl ? num(*d.portionMl) + " mL" : std::to_string(d.ampCount) + " A";
    return take + " + " + d.diluent + " " + num(d.addMl) + " mL 섞어 " + format::conc(d.finalConc, concUnitOf(l));
  }
  if (l.dilution) {
    // Here the drawn drug is topped up, so the text ends in the total volume, followed by the
    // minutes when a minimum time is set.
    std::string t = "+ " + l.dilution->diluent + " " + num(l.dilution->addMl) + " mL → 총 " +
                    num(l.dilution->totalMl.value_or(0)) + " mL";
    return l.overMin ? t + ", " + num(*l.overMin) + "분" : t;
  }
  if (l.route == "IM") {
    std::string t = l.site ? *l.site : "IM";
    return l.syringeMl ? t + " · " + num(*l.syringeMl) + " mL 주사기" : t;
  }
  if (l.kind == "bolusOver") return l.overMin ? num(*l.overMin) + "분 이상" : "천천히";
  return l.repeat.value_or("");
}

std::string figureLabel(const PrepLine& l) {
  // The nasal route is tested first, so a nasal line is labelled for drawing up even when it also
  // has a diluted concentration.
  if (l.route == "IN") return "뽑기";
  if (l.kind == "infusion") return "시작";
  if (l.dilution && l.dilution->mode == "amp") return "희석 " + format::conc(l.dilution->finalConc, concUnitOf(l));
  return "";
}

std::string basisText(const PrepLine& l) {
  // The basis explains a volume, so a figure in another unit has none. Infusions state their mix
  // in the rule line instead.
  if (l.hidden || l.kind == "infusion" || !l.hero || l.hero->unit != "mL") return "";
  const SheetProduct* p = l.product;
  // With no product chosen, the first choice may stand in if it is the only one or if the line is
  // diluted. For several undiluted products no basis is given, as naming one would suggest a
  // choice nobody made.
  if (!p && !l.productChoices.empty() && (l.dilution || l.productChoices.size() == 1)) p = l.productChoices.front();
  if (!p) return "";
  bool amp = l.dilution && l.dilution->mode == "amp";
  std::string conc = amp ? "희석 " + format::conc(l.dilution->finalConc, p->concUnit) : productConc(*p);
  // productChooser already prints the chosen name under its buttons, so repeating it here would be
  // redundant.
  bool chosenAmongMany = l.product && l.productChoices.size() >= 2;
  return joinPresent({chosenAmongMany ? "" : p->name, conc}, " · ") + " 기준";
}

std::string basisHtml(const std::string& basis) {
  size_t at = basis.rfind(" · ");
  if (at == std::string::npos) return "<span class=\"v2-nw\">" + esc(basis) + "</span>";
  // The separator is four bytes long, a two-byte dot between two spaces, and the offset must match
  // it or a character would be cut in half. "A · 5 mg/mL 기준" is split after the separator, and the
  // last part stays on one line.
  return esc(basis.substr(0, at + 4)) + "<span class=\"v2-nw\">" + esc(basis.substr(at + 4)) + "</span>";
}

std::string stockLineText(const PrepLine& l) {
  // The line appears only when stockMlShown allows it and both the undiluted concentration and its
  // volume are present, as both are dereferenced below.
  if (!stockMlShown(l) || !l.dilution || !l.dilution->stockConc || !l.dilution->stockMl) return "";
  return "원액 " + format::conc(*l.dilution->stockConc, concUnitOf(l)) + "이면 " + num(*l.dilution->stockMl) + " mL";
}

std::optional<Pill> flagPill(const PrepLine& l, const std::string& f) {
  if (f == "adultMaxExceeded") return Pill{"성인 최대 초과 – 체중 · 단위 확인", "red"};
  if (f == "backcalcMismatch") return Pill{"계산 불일치 – 쓰지 마세요", "red"};
  if (f == "inWrongConc") {
    // Names the strongest matching choice as the replacement; with no choices at all the pill just
    // asks to check the concentration.
    auto s = strongest(l);
    return Pill{s ? *s + "로 바꾸세요" : "농도 확인", "red"};
  }
  if (f == "needsDilution") return Pill{"희석 필요", "orange"};
  if (f == "manyAmps") return Pill{"앰플 여러 개 – 농도 확인", "orange"};
  if (f == "ageWeightMismatch") return Pill{"나이에 비해 체중이 벗어남 – 체중 확인", "orange"};
  if (f == "nostrilOver1mL") return Pill{"한쪽 1 mL 초과 – 흡수 감소, 나눠 투여", "orange"};
  if (f == "maxApplied") return Pill{"최대 적용", "gray"};
  if (f == "minApplied") return Pill{"최소 적용", "gray"};
  if (f == "orderDoseDiffers") return Pill{"오더 용량 사용", "gray"};
  if (f == "mixOverVolume") return Pill{"원액이 총 부피보다 많음 – 더 진한 제품을 고르세요", "red"};
  if (f == "implausibleWeight") return Pill{"체중 확인 – 150 kg 넘음", "red"};
  // A flag without words here gives no pill. That includes roundingDrift, for which pillsHtml
  // builds the text itself because it needs the converted amount.
  return std::nullopt;
}

std::string hiddenWords(const PrepLine& l) {
  const std::string h = l.hidden.value_or("");
  if (h == "needProduct") return "제품 고르기 ›";
  if (h == "needWeight") return "체중을 넣어 주세요";
  if (h == "needAge") return "나이를 넣어 주세요";
  // The reason about IBW and AdjBW is added only to per-kilogram rules, where the dosing weight
  // enters the dose.
  if (h == "needSex") return std::string("성별을 넣어 주세요 (남 · 여)") + (l.rule.perKg ? " — 비만 투여 체중(IBW · AdjBW)" : "");
  if (h == "ageBlocked") return "이 나이에는 쓰지 않음";
  if (h == "weightRed") return "숫자 숨김 – 위에서 체중 확인";
  if (h == HIDDEN_ORDER_UNIT) return "오더 단위를 이 줄 단위로 바꿀 수 없음 – 숫자 숨김";
  if (h == HIDDEN_PRODUCT_UNIT) return "제품 단위로 잴 수 없음 – 숫자 숨김";
  if (h == HIDDEN_RATE) return "속도를 계산할 수 없음 – 숫자 숨김";
  if (h == HIDDEN_DATA_ERROR) return l.dataError.value_or("데이터 오류") + " – 숫자 숨김";
  // An unknown reason still gets general words, so a newly added one shows that the number is
  // withheld. A line that is not hidden gives an empty text.
  return h.empty() ? "" : "숫자 숨김";
}

std::string sourceText(const PrepLine& l) { return sourceTitle(l.sNo); }

std::string textLinesHtml(const std::string& text) {
  std::string out;
  size_t from = 0;
  while (true) {
    size_t nl = text.find('\n', from);
    // Each piece is escaped before the break is added, so the tag itself stays markup. "a\nb"
    // becomes a<br>b, a trailing newline leaves a final <br>, and an empty text gives an empty
    // result.
    out += esc(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    out += "<br>";
    from = nl + 1;
  }
  return out;
}

}  // namespace tivra::ui
