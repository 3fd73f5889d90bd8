// prepText and givenText: templates over the numbers a preparation line already holds.
#include "lib/sheet/prep_text.h"

#include "lib/text/format.h"
#include "lib/sheet/prep_steps.h"

namespace tivra {

namespace {
using format::num;

// The weight and its source open the line in brackets, and an absent weight prints as 0 kg. The
// dosing weight is added only when its basis is named and is not "TBW", so a line dosed on the
// plain weight shows a single number.
std::string head(const PrepLine& l) {
  std::string h = "[" + num(l.weightKg.value_or(0)) + " kg " + l.weightSource;
  if (l.dosingWeight && !l.dosingWeight->basis.empty() && l.dosingWeight->basis != "TBW")
    h += " · " + l.dosingWeight->basis + " " + num(l.dosingWeight->kg) + " kg";
  return h + "]";
}

// A product's own label wins over the text built from its concentration and unit. With no product
// the result is empty, and the callers still put their spaces around it.
std::string concOf(const SheetProduct* p) {
  if (!p) return "";
  return p->label ? *p->label : format::conc(p->conc, p->concUnit);
}

std::string tail(const PrepLine& l) { return l.repeat && !l.repeat->empty() ? " · " + *l.repeat : ""; }

// Works without energy data too, giving the unsynchronised name; givenText relies on this, because
// it asks for the name before it tests l.energy.
std::string energyName(const PrepLine& l) {
  return l.energy && l.energy->sync ? "동기화 심율동전환" : "제세동";
}

// A volume to write: present and above zero. A zero draw is never written as "0 mL".
bool positive(const OptNum& v) { return v && *v > 0; }

// The starting rate is the one number this text cannot do without. The step per mL/h, the range
// and the maximum are each appended only when present, so a sparse infusion still gets a text.
std::optional<std::string> infusionText(const PrepLine& l, const std::string& h, const std::string& conc) {
  if (!l.infusion) return std::nullopt;
  const PrepInfusion& f = *l.infusion;
  if (!f.startMlh) return std::nullopt;
  std::string t = h + " " + l.drug + " " + conc + " " + num(f.rawMl) + " mL (" + format::qty(f.drugAmount, f.mix.amountUnit) +
                  ") + " + f.mix.diluent + " → 총 " + num(f.totalMl) + " mL (" +
                  format::conc(f.finalConc.n, f.finalConc.unit) + ")";
  t += " → 시작 " + num(*f.startMlh) + " mL/h = " + format::qty(f.startDose.value_or(0), f.unit);
  // A step below 0.01 per mL/h is left out: 0.02 is written, 0.004 is not.
  if (f.perMlh && *f.perMlh >= 0.01) t += " · 1 mL/h 올릴 때마다 +" + num(*f.perMlh);
  // The dose range and its mL/h equivalent are printed as a pair, so both must be present.
  if (f.range && f.rangeMlh)
    t += " · 범위 " + num(f.range->first) + "–" + num(f.range->second) + " " + format::unit(f.unit) + " (" +
         num(f.rangeMlh->first) + "–" + num(f.rangeMlh->second) + " mL/h)";
  if (f.maxMlh) t += " · 최대 " + num(*f.maxMlh) + " mL/h";
  return t;
}
}  // namespace

// Energy, fluid and infusion lines are settled first, because they take their numbers from their
// own fields. The kinds that remain must pass the dose and draw test further down, and after it
// dose and drawMl are dereferenced freely.
std::optional<std::string> prepText(const PrepLine& l) {
  if (l.hidden) return std::nullopt;
  const std::string h = head(l);
  const SheetProduct* p = prep_detail::lineProduct(l);
  const std::string conc = concOf(p);
  const std::string unit = p ? p->concUnit : "mg/mL";
  const std::string& kind = l.kind;
  if (kind == "energy") {
    if (!l.energy) return std::nullopt;
    const auto& s = l.energy->shocks;
    return h + " " + energyName(l) + " " + num(s[0]) + " J → 2회째 " + num(s[1]) + " J → 3회째부터 " + num(s[2]) + " J (" +
           (l.energy->sync ? "동기" : "비동기") + ")";
  }
  if (kind == "fluid") {
    if (!positive(l.fluidMl)) return std::nullopt;
    std::string t = h + " " + l.item + " " + num(*l.fluidMl) + " mL";
    if (l.rule.perKg) t += " (" + num(*l.rule.perKg) + " mL/kg)";
    return t + tail(l);
  }
  if (kind == "infusion") return infusionText(l, h, conc);
  if (kind == "equip" || kind == "vital" || kind == "info") return std::nullopt;
  if (!l.dose || !positive(l.drawMl)) return std::nullopt;

  const std::string dose = format::qty(*l.dose, l.doseUnit);
  const std::string route = format::route(l.route);
  const std::string draw = num(*l.drawMl) + " mL";
  const std::string start = h + " " + l.drug + " " + conc;
  // Mode "dose" draws the undiluted product first and then adds diluent to reach the total. Mode
  // "amp", below, mixes first and draws the dose from the mixture, so drawMl means a different
  // liquid in each.
  if (l.dilution && l.dilution->mode == "dose") {
    const PrepDilution& d = *l.dilution;
    std::string t = start + " " + draw + " (" + dose + ") + " + d.diluent + " " + num(d.addMl) + " mL → 총 " +
                    num(d.totalMl.value_or(0)) + " mL";
    if (kind != "bolusOver") return t + " " + route + tail(l);
    // A pump rate is written only when both the minutes and the mL/h are known; otherwise the text
    // just says to give it slowly.
    std::string speed = positive(l.overMin) && l.rateMlh
                            ? num(*l.rateMlh) + " mL/h로 " + num(*l.overMin) + "분"
                            : std::string("천천히");
    std::string vials;
    if (l.vials && l.product)
      vials = " · " + num(l.product->conc * l.product->ampMl) + " " + format::unit(l.doseUnit) + " 바이알 " +
              std::to_string(*l.vials) + "개";
    return t + " → " + speed + vials;
  }
  if (l.dilution && l.dilution->mode == "amp") {
    const PrepDilution& d = *l.dilution;
    // A measured portion of the ampoule takes precedence; without one, whole ampoules are counted.
    std::string take = d.portionMl ? num(*d.portionMl) + " mL" : std::to_string(d.ampCount) + " A";
    std::string t = start + " " + take + " → " + d.diluent + " " + num(d.addMl) + " mL 섞어 " + format::conc(d.finalConc, unit) +
                    " → " + draw + " " + route + " (" + dose + ")" + tail(l);
    // This adds a second line to the text, with the volume to draw if the stock is used undiluted.
    if (stockMlShown(l) && d.stockConc && d.stockMl)
      t += "\n원액 " + format::conc(*d.stockConc, unit) + "이면 " + num(*d.stockMl) + " mL";
    return t;
  }
  // The draw is spelled out as the delivered volume plus what stays in the atomizer, so the
  // syringe holds more than the patient receives.
  if (l.route == "IN") {
    std::string side = l.splitNostrils && l.perNostrilMl ? "양쪽 " + num(*l.perNostrilMl) + " mL씩"
                                                         : std::string("한쪽(양쪽 나누지 않음)");
    return start + " 원액 → " + draw + " 뽑기(투여 " + num(l.deliverMl.value_or(0)) + " + 분무기 남는 양 " +
           num(l.deadSpaceMl.value_or(0)) + ") → " + route + " " + side + " (" + dose + ")";
  }
  if (l.route == "IM") {
    std::string site = l.site && !l.site->empty() ? " " + *l.site : "";
    std::string syringe = l.syringeMl ? " · " + num(*l.syringeMl) + " mL 주사기" : "";
    return start + " 원액 → " + draw + " " + route + site + " (" + dose + ")" + syringe + tail(l);
  }
  std::string t = start + " 원액 → " + draw + " " + route + " (" + dose + ")";
  if (kind == "bolusOver" && positive(l.overMin)) t += " → " + num(*l.overMin) + "분 이상";
  return t + tail(l);
}

// Always returns something to log. When the numbers are withheld it falls back to the bare name,
// where prepText would return nothing.
std::string givenText(const PrepLine& l, int shockNo) {
  if (l.kind == "energy") {
    std::string name = energyName(l);
    if (!l.energy || l.hidden || l.copyBlocked) return name;
    // Shock 1 or lower reads index 0, shock 2 index 1, and shock 3 or later index 2, so a fifth
    // shock repeats the third energy.
    int k = shockNo <= 1 ? 0 : shockNo == 2 ? 1 : 2;
    return name + " " + num(l.energy->shocks[k]) + " J";
  }
  // With "needProduct" the dose is still usable and only the volume is in doubt, so this reason
  // passes the checks below and ends as dose and route without mL. Red severity still reduces it
  // to the drug name.
  bool needProduct = l.hidden == "needProduct";
  if ((l.hidden && !needProduct) || (l.copyBlocked && !needProduct) || l.severity == "red") return l.drug;
  if (l.kind == "fluid") return positive(l.fluidMl) ? l.item + " " + num(*l.fluidMl) + " mL" : l.item;
  if (l.kind == "infusion") {
    if (l.hidden || !l.infusion || !l.infusion->startMlh) return l.drug;
    return l.drug + " 시작 " + num(*l.infusion->startMlh) + " mL/h (" +
           format::qty(l.infusion->startDose.value_or(0), l.infusion->unit) + ")";
  }
  if (!l.dose) return l.drug;
  std::string t = l.drug + " " + format::qty(*l.dose, l.doseUnit) + " " + format::route(l.route);
  // An IN draw includes the atomizer's dead space, so its mL would overstate what was given.
  if (needProduct || l.route == "IN" || !positive(l.drawMl)) return t;
  if (l.dilution && l.dilution->mode == "amp") {
    const SheetProduct* p = prep_detail::lineProduct(l);
    return t + " (" + format::conc(l.dilution->finalConc, p ? p->concUnit : "mg/mL") + " " + num(*l.drawMl) + " mL)";
  }
  // Here the dilution is in "dose" mode, where drawMl is the volume before diluent was added and
  // not the volume given, so it is left out.
  if (l.dilution) return t;
  return t + " (" + num(*l.drawMl) + " mL)";
}

}  // namespace tivra
