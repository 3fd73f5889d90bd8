// Epinephrine kind of a line and its two millilitre lines (diluted and undiluted).
#include "lib/sheet/epi.h"

#include "lib/text/format.h"
#include "lib/text/regex.h"

namespace tivra {
namespace {

// The "g" flag removes each of these names. "노르에피네프린" contains "에피네프린", so a single one left in
// the text would pass epiName.
const JsRegex& nonEpi() {
  static const JsRegex re = JsRegex::literal("노르에피네프린|노르아드레날린|norepinephrine|noradrenaline", "gi");
  return re;
}
const JsRegex& epiName() {
  static const JsRegex re = JsRegex::literal("에피네프린|epinephrine|아드레날린|adrenaline", "i");
  return re;
}
const JsRegex& infusionWord() {
  static const JsRegex re = JsRegex::literal("지속주입|mcg/min|mcg/kg/min|infusion", "i");
  return re;
}
const JsRegex& arrestWord() {
  static const JsRegex re = JsRegex::literal("심정지|arrest|무맥|VF|소생", "i");
  return re;
}
const JsRegex& imWord() {
  static const JsRegex re = JsRegex::literal("아나필락시스|anaphyla|\\bIM\\b|근육", "i");
  return re;
}

// Equal ends print one figure; a real range prints as "0.1~0.3".
std::string mlText(Pair v) {
  return v.first == v.second ? format::num(v.first) : format::num(v.first) + "~" + format::num(v.second);
}

}  // namespace

// A drug id, when given, settles the drug and the text is searched only for the kind. Without an
// id, the text must still name epinephrine once the norepinephrine names are taken out.
std::optional<std::string> epiKindOf(const std::optional<std::string>& drugId, const std::string& text,
                                     const std::string& unit) {
  if (drugId && *drugId != EPI_DRUG) return std::nullopt;
  if (!drugId && !epiName().test(nonEpi().replace(text, ""))) return std::nullopt;
  // Infusions are ruled out before the kind is looked for, so an infusion line that mentions 심정지
  // gives none.
  if (unit != "mg" || infusionWord().test(text)) return std::nullopt;
  // Tested before the intramuscular words, so a text with both counts as arrest.
  if (arrestWord().test(text)) return "arrest";
  if (imWord().test(text)) return "im";
  return std::nullopt;
}

EpiView epiView(const std::string& kind, Pair mg, const EpiMl& ml) {
  EpiView v;
  double lo = atMilli(mg.first), hi = atMilli(mg.second);
  v.big = (lo == hi ? format::num(lo) : format::num(lo) + "~" + format::num(hi)) + " mg";
  v.mg = hi;
  if (kind == "arrest") {
    Pair dil, stock;
    if (ml.dil) dil = *ml.dil;
    if (ml.stock) stock = *ml.stock;
    // Only the missing volume is filled in; a supplied one is kept. At 1 and 0.1 mg/mL, 0.5 mg is
    // 0.5 mL undiluted and 5 mL diluted.
    if (!ml.dil || !ml.stock) {
      DilutedStock a = dilutedAndStockMl(lo, EPI_STOCK_MG_PER_ML, EPI_DILUTED_MG_PER_ML);
      DilutedStock b = dilutedAndStockMl(hi, EPI_STOCK_MG_PER_ML, EPI_DILUTED_MG_PER_ML);
      if (!ml.dil) dil = {a.dilMl, b.dilMl};
      if (!ml.stock) stock = {a.stockMl, b.stockMl};
    }
    v.lines = {EpiLine{"희석 0.1 mg/mL", "(원액 1 mL + 생리식염수 9 mL) → " + mlText(dil) + " mL"},
               EpiLine{"원액 1 mg/mL이면", "→ " + mlText(stock) + " mL"}};
    v.warn = "원액·희석 mL 가 10배 다름 — 주사기에 농도 확인";
    v.plain = v.big + " (희석 0.1 mg/mL " + mlText(dil) + " mL — 원액 1 mL + 생리식염수 9 mL / 원액 1 mg/mL이면 " +
              mlText(stock) + " mL)";
  } else {
    // Only the stock volume is used here. Without it, the milligrams are divided by 1 mg/mL and
    // rounded as an injection volume.
    Pair vol = ml.stock ? *ml.stock
                        : Pair{roundDose(lo / EPI_STOCK_MG_PER_ML, RoundKind::injMl),
                               roundDose(hi / EPI_STOCK_MG_PER_ML, RoundKind::injMl)};
    v.lines = {EpiLine{"원액 1 mg/mL", "→ " + mlText(vol) + " mL"}, EpiLine{std::nullopt, "희석하지 않음"}};
    v.plain = v.big + " (원액 1 mg/mL " + mlText(vol) + " mL · 희석하지 않음)";
  }
  return v;
}

}  // namespace tivra
