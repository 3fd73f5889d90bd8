// One prescription line (see line.h).
#include "lib/rx/line.h"

#include <cmath>

#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "lib/calc/regimen.h"
#include "lib/calc/renal_apply.h"
#include "lib/pick/childform.h"
#include "lib/sheet/epi.h"
#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "lib/pick/forms.h"
#include "lib/text/regex.h"
#include "lib/rx/amount.h"
#include "lib/rx/emr.h"
#include "lib/rx/freq.h"
#include "lib/rx/highalert.h"
#include "lib/rx/route.h"
#include "lib/rx/titration.h"
#include "lib/rx/words.h"

namespace tivra {
namespace {

constexpr double RENAL_CHILD_ONLY_MONTHS = 216;

// A blocked line carries only the reason, the drug and, if given, the kidney result. The build has
// no product, and callers must test blocked before they use the other fields.
RxLineBuild blockedBuild(const Drug& drug, std::string why, std::optional<RenalResult> renal = std::nullopt) {
  RxLineBuild b;
  b.line.blocked = std::move(why);
  b.line.renal = std::move(renal);
  b.line.drugId = drug.id;
  b.line.drug = drug.name_ko;
  return b;
}

// The epinephrine view in place of the amount, with millilitre steps of both concentrations.
void applyEpi(RxLine& line, const std::string& kind, Pair mgPair) {
  EpiView view = epiView(kind, mgPair);
  line.amount = view.big;
  line.amountBare = view.big;
  // The milligrams are cleared because the epinephrine view takes over the amount. The daily
  // maximum check is not affected: lineFor holds the shown milligrams in a variable of its own.
  line.mg.reset();
  std::string plain = view.plain;
  std::string head = view.big + " (";
  // When the plain text is the amount followed by a bracket, only the inside of the bracket is
  // kept, so the preparation note does not repeat the amount.
  if (plain.rfind(head, 0) == 0 && plain.size() > head.size() && plain.back() == ')')
    plain = plain.substr(head.size(), plain.size() - head.size() - 1);
  line.prep = plain;
  line.epi = RxEpi{kind, view.mg};
  std::vector<CalcStep> steps;
  for (const auto& s : line.steps) {
    // Steps that end in millilitres are dropped, since the volumes are worked out again below for
    // the stated concentrations. Input, multiplication, cap and the other divisions stay.
    std::string k = s.kind.value_or("");
    if (k == "input" || k == "mul" || k == "cap" || (k == "div" && s.unit != "mL")) steps.push_back(s);
  }
  double lo = atMilli(mgPair.first), hi = atMilli(mgPair.second);
  DilutedStock a = dilutedAndStockMl(lo, EPI_STOCK_MG_PER_ML, EPI_DILUTED_MG_PER_ML);
  DilutedStock b = dilutedAndStockMl(hi, EPI_STOCK_MG_PER_ML, EPI_DILUTED_MG_PER_ML);
  // For an arrest both volumes are shown: 0.2 mg is 2 mL of the 0.1 mg/mL dilution or 0.2 mL of
  // the 1 mg/mL stock. The other kind gets the stock volume only.
  if (kind == "arrest") {
    steps.push_back({"÷ 0.1 mg/mL (희석)", "원액 1 mL + 생리식염수 9 mL", {a.dilMl, b.dilMl}, "mL", "div"});
    steps.push_back({"원액 1 mg/mL이면", "", {a.stockMl, b.stockMl}, "mL", "div"});
  } else {
    steps.push_back({"÷ 1 mg/mL (원액)", "", {a.stockMl, b.stockMl}, "mL", "div"});
  }
  line.steps = std::move(steps);
}

// Every "최대 {n} mg" above the kidney maximum becomes the kidney maximum.
std::string capThenText(const std::string& then, double renalMax) {
  static const JsRegex most = JsRegex::literal("최대 ([\\d,]+(?:\\.\\d+)?) mg", "g");
  return most.replaceFn(then, [&](const RegexMatch& m) {
    std::string n = m.u8(1);
    std::string digits;
    // Thousands commas are removed before the number is read. With a kidney maximum of 600, "최대
    // 1,200 mg" becomes "최대 600 mg · 신기능 상한", while "최대 500 mg" stays.
    for (char c : n)
      if (c != ',') digits += c;
    if (jsNumber(digits) > renalMax) return "최대 " + format::num(renalMax) + " mg · 신기능 상한";
    return m.u8(0);
  });
}

}  // namespace

bool isInjDrug(const Drug& drug) { return drug.id.rfind("inj_", 0) == 0; }

// A weight estimated from the age is left out, so the dose calculation sees no weight at all for
// such a patient. renalPatientOf, by contrast, passes the weight on together with its estimated
// mark.
DosePatient rxDosePatient(const RxPatient& p) {
  DosePatient d;
  d.ageMonths = p.ageMonths;
  if (!p.weightEstimated) d.weightKg = p.weightKg;
  d.weightUnknown = p.weightUnknown;
  d.adult = p.adult;
  return d;
}

RenalPatient renalPatientOf(const RxPatient& p) {
  RenalPatient r;
  r.ageMonths = p.ageMonths;
  r.weightKg = p.weightKg;
  r.weightEstimated = p.weightEstimated;
  r.sex = p.sex;
  r.scrMgDl = p.scrMgDl;
  r.egfr = p.egfr;
  r.crcl = p.crcl;
  r.dialysis = p.dialysis;
  return r;
}

std::string patientText(const RxPatient& p) {
  std::vector<std::string> parts;
  std::string sexWord;
  if (p.sex) {
    // The child words need a known age below the limit. With no age the adult words are used.
    bool young = p.ageMonths && *p.ageMonths < SEX_WORD_ADULT_MONTHS;
    if (*p.sex == "F") sexWord = young ? "여아" : "여성";
    if (*p.sex == "M") sexWord = young ? "남아" : "남성";
  }
  // The sex word follows the age or "성인"; when neither is known it stands as a part of its own.
  auto withSex = [&](std::string s) { return sexWord.empty() ? s : s + " " + sexWord; };
  if (p.ageMonths)
    parts.push_back(withSex(formatAge(*p.ageMonths)));
  else if (p.adult)
    parts.push_back(withSex("성인"));
  else if (!sexWord.empty())
    parts.push_back(sexWord);
  if (p.weightKg) parts.push_back(jsPlainString(*p.weightKg) + " kg" + (p.weightEstimated ? " (나이로 추정)" : ""));
  RenalStatus s = renalStatus(renalPatientOf(p));
  // Kidney values are listed only when some were entered and the kidney status is not that of a
  // child.
  if (s.entered && !s.child) {
    if (s.dialysis) parts.push_back("투석");
    if (s.crcl) parts.push_back("CrCl " + jsPlainString(*s.crcl));
    if (s.egfr) parts.push_back("eGFR " + jsPlainString(*s.egfr));
  }
  return joinTexts(parts, " · ");
}

// Gives the text for a kidney rule that applies but changed nothing in the regimen. What the rule
// still needs comes first, then its text or a standard sentence for the three adjusting actions.
// Other actions give none.
std::optional<std::string> renalUnapplied(const std::optional<RenalResult>& r) {
  if (!r || !r->applies || r->rx) return std::nullopt;
  if (r->need) return r->need;
  if (r->action == "reduce" || r->action == "interval" || r->action == "tdm")
    return r->text.empty() ? std::string("신기능에 따라 조정 — 허가 원문 확인") : r->text;
  return std::nullopt;
}

// The callbacks keep the plain index pointer, so the index must outlive the context. Without an
// index they stay unset, and lineFor then skips the kidney steps.
void renalContext(RxContext& ctx, const RenalIndex* index) {
  if (!index) return;
  ctx.renal = [index](const Drug& drug, const Regimen& r, const Product* product,
                      const RxPatient& p) -> std::optional<RenalResult> {
    // A drug without an entry gives no result, which lineFor treats like a rule that does not
    // apply.
    auto entry = index->get(drug.id);
    if (!entry) return std::nullopt;
    RenalOptions o;
    o.mode = "rx";
    o.regimenId = r.id;
    if (product) o.product = product->name;
    return renalFor(*entry, renalPatientOf(p), o);
  };
  ctx.renalRefs = [index](const Drug& drug) -> std::vector<std::string> {
    auto entry = index->get(drug.id);
    if (!entry) return {};
    return renalRegimenRefs(*entry);
  };
}

// Looks for another solid product that gives the last titration step as one unit per dose, so that
// later doses need not be counted in units of the first product. Null means to stay with the first
// product. That includes a last step with a label, a regimen with a separate first dose, and a
// missing pick callback.
const Product* titrationMaintenanceProduct(const Drug& drug, const Regimen& r, const RxPatient& patient,
                                           const PickFn& pick, const Product* first) {
  if (r.titration.size() < 2 || r.first_dose || !first || !isSolidOral(*first) || !pick) return nullptr;
  const TitrationStep& last = r.titration.back();
  if (last.label) return nullptr;
  Regimen step = titrationRegimen(r, last);
  const Product* p = pick(drug, step, patient, first);
  if (!p || p == first || !isSolidOral(*p) || p->item_seq == first->item_seq) return nullptr;
  // A sustained-release product is not exchanged for an ordinary one, or the other way round.
  if (isSustainedRelease(*p) != isSustainedRelease(*first)) return nullptr;
  DoseLine d = computeDrugDose(drug, step, rxDosePatient(patient), p);
  if (d.blocked || !d.tabletsPerDose) return nullptr;
  // Both ends of the dose must come to one unit; the small tolerance absorbs floating-point error.
  // Two tablets, a half, or a range of 1 to 2 are refused.
  if (std::fabs(d.tabletsPerDose->first - 1) > 1e-9 || std::fabs(d.tabletsPerDose->second - 1) > 1e-9) return nullptr;
  return p;
}

// Runs from checks that can block the line to the dose, the amount and the frequency, and then the
// later steps and notes. The order matters: the kidney change must come before the product and the
// dose, and the frequency must exist before it is fitted to the daily maximum.
RxLineBuild lineFor(const Drug& drug, const Regimen& r0, const RxPatient& patient, const RxContext& ctx,
                    const RxLineOptions& opts) {
  auto pickFor = [&](const Regimen& r) -> const Product* {
    return ctx.pick ? ctx.pick(drug, r, patient, opts.like) : nullptr;
  };
  // 1-2. Kidney rules with the first product, unless the regimen is for children only.
  const Product* first = nullptr;
  // Tells "not picked yet" from "picked and found none", since first is null in both cases.
  // Without it, a drug with no fitting product would be searched a second time.
  bool firstPicked = false;
  if (ctx.renal) {
    first = pickFor(r0);
    firstPicked = true;
  }
  std::optional<RenalResult> rr;
  // A regimen whose upper age lies below 216 months (18 years) skips the kidney rules, whatever
  // the patient's own age.
  bool childOnly = r0.max_age_months && *r0.max_age_months < RENAL_CHILD_ONLY_MONTHS;
  if (ctx.renal && !childOnly) rr = ctx.renal(drug, r0, first, patient);
  bool renalApplies = rr && rr->applies;
  // These two actions end the line before a dose is worked out. The kidney result goes with the
  // blocked line so that the reason stays available.
  if (renalApplies && (rr->action == "avoid" || rr->action == "no_start"))
    return blockedBuild(drug, "신기능 — " + rr->text, rr);
  // 3. High-alert fields.
  auto missing = rxHighAlertMissing(drug, r0, ctx.integrity);
  if (!missing.empty()) return blockedBuild(drug, "필수 칸: " + joinTexts(missing, " · ") + " (고위험 약)");
  // 4. The kidney change of the regimen.
  std::optional<Regimen> changed;
  if (renalApplies && rr->rx) changed = applyRenal(r0, *rr->rx, drug);
  const Regimen& r = changed ? *changed : r0;
  // A changed regimen is picked for again, because its new amount may suit another product.
  // Otherwise the first choice is reused.
  const Product* product = changed || !firstPicked ? pickFor(r) : first;
  // 5. A ratio the list has no product for.
  if (!product && r.product_prefer && r.product_prefer->ratio && !drug.products.empty())
    return blockedBuild(drug, *r.product_prefer->ratio +
                                  " 제품 없음 — 이 요법의 비율(아목시실린:클라불란산)에 맞는 제품이 목록에 없습니다");
  // The route the product is given by. A regimen whose words name an injection ("정주") is never
  // answered with a product that is no injection: the line says so instead of giving an amount.
  std::string words = opts.context.value_or("") + " " + r.label;
  // The first step's own label can name the route as well, so it joins the words that are searched
  // for an injection.
  if (!r.titration.empty() && r.titration.front().label) words += " " + *r.titration.front().label;
  // The drug's id or either name of the product can show that it is an injection. The drug's own
  // name counts only when there is no product.
  bool injection = isInjDrug(drug) || (product ? injectionName(product->name) || injectionName(productDisplayName(*product))
                                               : injectionName(drug.name_ko));
  std::string named = namedInjectionRoute(words);
  if (product && !named.empty() && !injection)
    return blockedBuild(drug, emrRouteWord(named) + " 주사 용법에 주사제가 아닌 제품 (" + productDisplayName(*product) +
                                  ") — 주사 제품을 고르세요");
  // 6. The dose line of the (first titration step of the) regimen.
  Regimen body = r.titration.empty() ? r : titrationRegimen(r, r.titration.front(), true);
  // The age adjustment comes after the titration step is chosen, and body, not r, then feeds the
  // dose, the frequency and the daily maximum.
  body = regimenAtAge(body, patient.ageMonths);
  DoseLine dose = computeDrugDose(drug, body, rxDosePatient(patient), product);
  if (dose.blocked) return blockedBuild(drug, *dose.blocked);

  // 7. The line record.
  RxLineBuild b;
  b.product = product;
  RxLine& line = b.line;
  line.drugId = drug.id;
  line.drug = drug.name_ko;
  line.product = product ? productDisplayName(*product) : drug.name_ko;
  if (product && !r.fixed) line.strength = productStrength(*product, drug);
  line.route = drug.route;
  line.givenRoute = givenRoute(drug.route, injection, words);
  line.freq = freqOf(body, dose);
  // Single-dose wording gets no days, as a length of treatment would contradict it.
  if (dose.durationDays && !startsWith(line.freq, "1회")) line.days = fmtRange(*dose.durationDays) + "일";
  line.optional = opts.optional;
  line.context = opts.context;
  // The regimen's own basis wins. Without one, a fixed regimen counts as "guideline" and a
  // calculated one as "calc".
  line.basis = !r.basis.empty() ? r.basis : regimenIsFixed(r) ? "guideline" : "calc";
  line.note = r.note;
  line.intl = r.intl;
  line.timing = r.timing;
  if (renalApplies) line.renal = rr;
  line.renalUnapplied = renalUnapplied(rr);
  line.steps = dose.steps;
  // 8. A child's preparation when the form does not fit the age.
  if (product && patient.ageMonths && !patient.adult && !formFitsAge(*product, patient.ageMonths)) {
    // The product name is searched for both spellings of capsule. Other forms that do not fit the
    // age get the powder note.
    const std::string& name = product->name;
    bool capsule = name.find("캡슐") != std::string::npos || name.find("캅셀") != std::string::npos;
    line.prep = capsule ? "캡슐 — 열어서 복용은 허가 확인" : "가루 조제";
  }
  // 9-10. The amount; milligrams for a child when the drug has no liquid.
  std::optional<double> shownMg = fillAmount(line, AmountInput{drug, body, dose, product, patient, ctx});
  if (childNoLiquid(drug, patient, product))
    if (auto mg = mgOnlyAmount(line.mg, line.amount)) line.noLiquid = RxNoLiquid{stripTrailingParen(drug.name_ko), *mg};
  // 11. The per-kilogram dose of an injectable.
  if (isInjDrug(drug) && !drug.display_unit && dose.mgPerDose.second > 0 && r.mg_per_kg_dose.present() &&
      !regimenIsFixed(r))
    line.dose = RxInjDose{dose.mgPerDose, dose.capped, {*r.mg_per_kg_dose.lo, *r.mg_per_kg_dose.hi},
                          r.max_mg_per_dose, r.id};
  // 12. Epinephrine.
  if (auto kind = epiKindOf(drug.id, r.id + " " + r.label + " " + drug.route);
      kind && (*kind == "arrest" || *kind == "im") && dose.mgPerDose.second > 0) {
    // Must follow fillAmount, which would otherwise write over the epinephrine wording.
    applyEpi(line, *kind, dose.mgPerDose);
  }
  // 13. A different first dose.
  CapFit fit;
  fit.shownMg = shownMg;
  fit.product = product;
  if (dose.first && shownMg) {
    // The first dose is worded for the same product as the later ones, and its milligrams, unit
    // and whole flag go on to the daily maximum check.
    OtherAmount f = amountText(*dose.first, dose.first->mgPerDose, drug, product, true);
    line.first = RxFirst{f.bare, f.mgText};
    bool hadParen = f.text != f.bare;
    std::string bare = line.amountBare.value_or(line.amount);
    // amountBare is what the leaflet and the chart prefer, so once either dose has a bracketed
    // part it must hold both doses. The bare text is read before amount is rewritten; otherwise
    // "처음" would be put in front twice.
    if (hadParen || line.amountBare) line.amountBare = "처음 " + f.bare + ", 이후 " + bare;
    line.amount = "처음 " + f.text + ", 이후 " + line.amount;
    fit.firstMg = f.mg;
    fit.whole = f.whole;
    fit.unit = f.unit;
  }
  // 14. Times a day within the daily maximum.
  fitFreqToDailyCap(line, body, dose, fit, drug.display_unit.value_or(""));
  // 15. Later titration steps.
  if (r.titration.size() > 1) {
    const Product* keep = titrationMaintenanceProduct(drug, r, patient, ctx.pick, product);
    if (auto then = titrationThen(drug, r, patient, product, keep, dose.mgPerDose)) {
      line.then = then;
      // The days so far belong to the first step only. With later steps they become the total of
      // the whole course ("총 14일"), or are removed when the regimen has no duration. A single dose
      // keeps its empty days.
      if (startsWith(line.freq, "1회"))
        ;
      else if (r.duration_days.present())
        line.days = "총 " + fmtRange({*r.duration_days.lo, *r.duration_days.hi}) + "일";
      else
        line.days.reset();
    }
  }
  // 16. The kidney daily maximum in the later steps.
  if (line.then && renalApplies && rr->rx && rr->rx->maxMgPerDay) line.then = capThenText(*line.then, *rr->rx->maxMgPerDay);
  // 17. Injectable tramadol for older patients.
  if (drug.id == "inj_tramadol" && patient.ageMonths && *patient.ageMonths >= TRAMADOL_ELDER_MONTHS) {
    // The sentence is added behind an existing note, so the regimen's own note is kept.
    std::string add = "75세 이상: 1일 300 mg 이상 투여하지 않는다 (허가)";
    line.note = line.note ? *line.note + " · " + add : add;
  }
  // 18. The usual amount without the kidney change.
  if (changed) {
    RxContext plain = ctx;
    // Clearing the callback ends the recursion: without it no regimen is changed, so the inner
    // call does not reach this step again. The inner line also starts from the original regimen
    // r0.
    plain.renal = nullptr;
    plain.renalRefs = nullptr;
    RxLineBuild usual = lineFor(drug, r0, patient, plain, opts);
    if (!usual.line.blocked) {
      // The product is named only when the unchanged regimen would use another one.
      std::string prod = usual.line.product != line.product ? usual.line.product + " " : "";
      std::string u = collapseSpaces(prod + usual.line.amount + " " + usual.line.freq);
      // Spaces are evened out on both sides, so the usual amount is kept only when its words
      // really differ from the adjusted line.
      if (u != collapseSpaces(line.amount + " " + line.freq)) line.renalUsual = u;
    }
  }
  return b;
}

// For callers that need only the line; the chosen product is dropped, and a blocked line is
// returned like the others.
RxLine rxLineFor(const Drug& drug, const Regimen& regimen, const RxPatient& patient, const RxContext& ctx,
                 const RxLineOptions& opts) {
  return lineFor(drug, regimen, patient, ctx, opts).line;
}

}  // namespace tivra
