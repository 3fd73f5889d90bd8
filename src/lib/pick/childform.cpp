// A child's liquid (see childform.h).
#include "lib/pick/childform.h"

#include "lib/calc/patient.h"
#include "lib/pick/forms.h"
#include "lib/pick/names.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
bool positive(const std::optional<double>& v) { return v && *v > 0; }
bool anyMlLiquid(const Drug& d) {
  for (const auto& p : d.products)
    if (isMlLiquid(p)) return true;
  return false;
}
// Callers use only whether a row exists: a drug may have several rows, and this gives the first.
const LiquidAlt* altOf(const std::string& id) {
  for (const auto& a : LIQUID_ALT())
    if (id == a.drug) return &a;
  return nullptr;
}
bool isChild(const RxPatient& pt) { return isChildPatient(pt.ageMonths, pt.weightKg); }
}  // namespace

const std::vector<LiquidAlt>& LIQUID_ALT() {
  // The row order is the order of the results of liquidAltRows, and each name list is searched
  // from the left.
  static const std::vector<LiquidAlt> table = {
      {"amoxicillin", "amoxicillin_clavulanate", "14:1", {"아모크라네오", "아목타심네오"}},
      {"amoxicillin", "amoxicillin_clavulanate", "7:1", {"오구멘틴듀오"}},
  };
  return table;
}

bool isMlLiquid(const Product& p) { return positive(p.mg_per_ml) || positive(p.units_per_ml); }

bool childWantsLiquid(const Drug& drug, const RxPatient& pt) {
  return isOralDrug(drug) && isChild(pt) && anyMlLiquid(drug);
}

std::string brandCore(const Product& p) {
  static const JsRegex lead = JsRegex::literal("^어린이");
  static const JsRegex fromDigit = JsRegex::literal(R"(\d.*$)");
  static const JsRegex formWord = JsRegex::literal(
      "(?:이알서방정|이알정|서방정|필름코팅정|츄어블정|구강붕해정|분산정|발포정|연질캡슐|경질캡슐|서방캡슐|캡슐|캅셀|"
      "건조시럽|시럽|현탁용분말|현탁액|좌약|좌제|과립|세립|정|산|액)$");
  // The digits go before the form word because the form pattern is anchored at the end:
  // "타이레놀정500밀리그램" becomes "타이레놀정", then "타이레놀".
  std::string s = fromDigit.replace(lead.replace(bareName(productDisplayName(p)), ""), "");
  for (int i = 0; i < 2; ++i) s = formWord.replace(s, "");
  return s;
}

const Product* sameBrandLiquid(const ProductList& pool, const Product& chosen) {
  std::string core = brandCore(chosen);
  // A core under two characters or an absent maker identifies too little: unrelated products would
  // match.
  if (u16Length(core) < 2 || chosen.maker.empty()) return nullptr;
  const Product* first = nullptr;
  for (const Product* p : pool) {
    if (p == &chosen || !isMlLiquid(*p) || p->maker != chosen.maker || brandCore(*p) != core) continue;
    // The first insured match ends the search; an uninsured one is only remembered, so it is
    // returned when no insured match follows.
    if (p->insured) return p;
    if (!first) first = p;
  }
  return first;
}

bool childNoLiquid(const Drug& drug, const RxPatient& pt, const Product* product) {
  // A null product counts as no liquid. A given mL liquid makes this false even though the drug
  // itself has none.
  return altOf(drug.id) && isOralDrug(drug) && isChild(pt) && !anyMlLiquid(drug) &&
         !(product && isMlLiquid(*product));
}

std::optional<std::string> mgOnlyAmount(const std::optional<std::string>& mgText,
                                        const std::optional<std::string>& amount) {
  if (mgText && !mgText->empty()) return mgText;
  // Only digits, separators and one mass unit may appear: "250~500 mg" passes, while "250 mg/5 mL"
  // gives nothing.
  static const JsRegex plain = JsRegex::literal(R"(^[\d.,~ ]+(?:mg|g|mcg)$)");
  if (amount && plain.test(*amount)) return amount;
  return std::nullopt;
}

std::vector<LiquidAltRow> liquidAltRows(const Drug& drug, const RxPatient& pt, const std::vector<Drug>& drugs) {
  std::vector<LiquidAltRow> rows;
  // The same gate as childNoLiquid without a product, so rows appear only where the drug leaves a
  // child without an mL liquid.
  if (!altOf(drug.id) || !isOralDrug(drug) || !isChild(pt) || anyMlLiquid(drug)) return rows;
  for (const auto& alt : LIQUID_ALT()) {
    if (drug.id != alt.drug) continue;
    const Drug* other = nullptr;
    for (const auto& d : drugs)
      if (d.id == alt.altDrug) other = &d;
    if (!other) continue;
    ProductList fit;
    // Both conditions are strict: without a product of the row's ratio in mg/mL, the row is left
    // out of the result.
    for (const auto& p : other->products)
      if (positive(p.mg_per_ml) && clavRatio(p) == alt.ratio) fit.push_back(&p);
    const Product* found = nullptr;
    // The names are the outer loop, so the first preferred name wins even if a product of a later
    // name stands earlier in the list. After the names come the first insured product, then the
    // first that fits.
    for (const char* name : alt.names) {
      for (const Product* p : fit)
        if (bareName(productDisplayName(*p)).find(name) != std::string::npos) {
          found = p;
          break;
        }
      if (found) break;
    }
    if (!found)
      for (const Product* p : fit)
        if (p->insured) {
          found = p;
          break;
        }
    if (!found && !fit.empty()) found = fit.front();
    // The row points into `drugs`, which must outlive the result and not be resized meanwhile.
    if (found) rows.push_back({other, found, alt.ratio});
  }
  return rows;
}

}  // namespace tivra
