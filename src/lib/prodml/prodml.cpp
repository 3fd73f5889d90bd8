// Per-product millilitre rows (see prodml.h). Amounts are compared and subtracted in integer thousandths.
#include "lib/prodml/prodml.h"

#include <algorithm>
#include <cmath>

#include "lib/calc/round.h"
#include "lib/text/format.h"
#include "lib/text/regex.h"

namespace tivra {

namespace {
// Works out, for a dose range in milligrams, what to draw up or open for each product.
// productMlRows groups products that would give the same row, picks a lead product for each group,
// and computes millilitres, whole containers or powder containers by kind. The rows are then
// sorted for display, and the text functions at the end turn the plans into Korean wording. Sizes
// are compared as integer thousandths in containerPlan, so binary fractions do not create a false
// extra container.
const Ampule* largest(const Product& p) {
  for (auto it = p.ampules.rbegin(); it != p.ampules.rend(); ++it)
    if (it->ml && *it->ml > 0) return &*it;
  return nullptr;
}
// Containers needed for a quotient in thousandths, rounded up with a small tolerance; at least 1.
long long needed(double amount, double per) {
  // Written as negated comparisons so that NaN also ends here and gives 1.
  if (!(per > 0) || !(amount > 0)) return 1;
  double q = atMilli(amount / per);
  // The small subtraction keeps a quotient a hair above 3 at 3 containers, while 3.002 still needs
  // 4.
  return std::max<long long>(1, static_cast<long long>(std::ceil(q - 1e-9)));
}
// Sort order within equal stock: liquids, whole containers that fit the dose, powders, whole
// containers that do not fit, then products without usable strength data.
int kindRank(const ProductMlRow& r) {
  if (r.kind == "liquid") return 0;
  if (r.kind == "whole") return r.whole && r.whole->n ? 1 : 3;
  if (r.kind == "powder") return 2;
  return 4;
}
}  // namespace

// One sign is enough: the label forbids splitting, the name contains the premix word, or the drug
// is the one listed here and its largest container is a bag or bottle.
bool isNoSplit(const Product& product, const std::optional<std::string>& labelText, const std::string& drugId) {
  static const JsRegex re =
      JsRegex::literal(R"(소분\s*및\s*희석하여\s*사용하지\s*않|소분하여\s*사용하지\s*않)");
  if (labelText && re.test(*labelText)) return true;
  if (product.name.find("프리믹스") != std::string::npos) return true;
  if (drugId == "inj_peramivir")
    if (const Ampule* a = largest(product))
      return a->unit.find("백") != std::string::npos || a->unit.find("병") != std::string::npos;
  return false;
}

// Finds the smallest count from 1 to 4 whose total lies in the range, with 1% leeway at each end.
// A 600 mg container gives 1 for 300 to 600 mg and 2 for exactly 1200 mg; for 100 to 300 mg
// nothing fits.
std::optional<int> wholeFits(const Product& product, std::pair<double, double> mg) {
  const Ampule* a = largest(product);
  if (!product.mg_per_ml || !a) return std::nullopt;
  double w = *product.mg_per_ml * *a->ml;
  for (int k = 1; k <= 4; ++k)
    if (k * w >= 0.99 * mg.first && k * w <= 1.01 * mg.second) return k;
  return std::nullopt;
}

// Tries each container size by itself, without mixing sizes. The least waste wins, then the fewest
// containers. For 25 mL, three of 10 mL waste 5 and two of 20 mL waste 15, so 10 mL is chosen; for
// 20 mL both waste nothing and the single 20 mL wins.
std::optional<ContainerPlan> containerPlan(double ml, const std::vector<Ampule>& containers) {
  long long vol = toMilli(ml);
  std::optional<ContainerPlan> best;
  long long bestWaste = 0;
  for (auto& c : containers) {
    if (!c.ml || !(*c.ml > 0)) continue;
    long long size = toMilli(*c.ml);
    // A tiny positive volume can round to zero thousandths, which would divide by zero below.
    if (size <= 0) continue;
    // Integer division rounded up: 25000 over 10000 gives 3. A volume of zero or less still takes
    // one container.
    long long count = std::max<long long>(1, vol <= 0 ? 1 : (vol + size - 1) / size);
    long long last = vol - (count - 1) * size, waste = count * size - vol;
    bool better = !best || waste < bestWaste || (waste == bestWaste && count < best->count);
    if (better) {
      best = ContainerPlan{*c.ml, c.unit, count, fromMilli(last), fromMilli(waste)};
      bestWaste = waste;
    }
  }
  return best;
}

std::vector<ProductMlRow> productMlRows(const std::vector<const Product*>& products, std::pair<double, double> mg,
                                        const ProdMlOptions& o) {
  auto ours = [&](const Product& p) { return o.ours && o.ours(p); };
  struct Group {
    std::string key, kind;
    std::vector<const Product*> members;
  };
  std::vector<Group> groups;
  for (const Product* p : products) {
    if (!p) continue;
    std::string kind, key;
    const Ampule* big = largest(*p);
    // Tested before the liquid case, because such a product also has a concentration and would
    // otherwise get a millilitre row.
    if (p->mg_per_ml && big && isNoSplit(*p, o.label ? o.label(*p) : std::nullopt, o.drugId)) {
      kind = "whole";
      key = format::num(*p->mg_per_ml) + "|" + format::num(*big->ml);
    } else if (p->mg_per_ml) {
      kind = "liquid";
      key = format::num(*p->mg_per_ml);
      // Every container's volume and unit joins the key, so products share a row only when they
      // list the same containers in the same order.
      for (auto& a : p->ampules) key += "|" + (a.ml ? format::num(*a.ml) : std::string("-")) + a.unit;
    } else if (p->per_container && p->per_container->mg) {
      kind = "powder";
      key = format::num(*p->per_container->mg) + "|" + p->per_container->unit;
    } else {
      kind = "none";
    }
    // The kind leads the key so that equal numbers in different kinds do not merge. Products of
    // kind "none" have nothing after it and form one group.
    key = kind + "#" + key;
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.key == key; });
    if (g == groups.end()) groups.push_back({key, kind, {p}});
    else g->members.push_back(p);
  }
  std::vector<ProductMlRow> rows;
  for (auto& g : groups) {
    auto m = g.members;
    // The lead is a product of ours if there is one, then an insured one; the stable sort keeps
    // the input order for the rest.
    std::stable_sort(m.begin(), m.end(), [&](const Product* a, const Product* b) {
      if (ours(*a) != ours(*b)) return ours(*a);
      return a->insured && !b->insured;
    });
    ProductMlRow r;
    r.lead = m.front();
    r.more = static_cast<int>(m.size()) - 1;
    r.stock = std::any_of(m.begin(), m.end(), [&](const Product* p) { return ours(*p); });
    r.kind = g.kind;
    const Product& lead = *r.lead;
    if (g.kind == "liquid") {
      double c = *lead.mg_per_ml;
      r.conc = c;
      r.ml = {roundDose(mg.first / c, RoundKind::injMl), roundDose(mg.second / c, RoundKind::injMl)};
      // The plan covers the upper end of the range, using the rounded volume that the row shows.
      if (!lead.ampules.empty()) r.cont = containerPlan(r.ml->second, lead.ampules);
    } else if (g.kind == "whole") {
      const Ampule* big = largest(lead);
      r.conc = *lead.mg_per_ml;
      r.whole = WholeDose{atMilli(*lead.mg_per_ml * *big->ml), *big->ml, big->unit, wholeFits(lead, mg)};
    } else if (g.kind == "powder") {
      double per = *lead.per_container->mg;
      PowderDose pd{per, lead.per_container->unit, needed(mg.second, per), std::nullopt};
      // Both ends are counted: 750 to 1500 mg from 500 mg vials needs 2 to 3. The lower count is
      // kept only when it is smaller, so powderCount shows "2~3" or a single number.
      long long lo = needed(mg.first, per);
      if (lo < pd.count) pd.countLo = lo;
      r.powder = pd;
    }
    rows.push_back(std::move(r));
  }
  // Groups in stock come first, then kindRank, then the lower concentration; a row without one
  // counts as 0.
  std::stable_sort(rows.begin(), rows.end(), [](const ProductMlRow& a, const ProductMlRow& b) {
    if (a.stock != b.stock) return a.stock;
    if (kindRank(a) != kindRank(b)) return kindRank(a) < kindRank(b);
    return a.conc.value_or(0) < b.conc.value_or(0);
  });
  return rows;
}

// For 25 mL from 10 mL containers it says three containers, two used whole plus 5 mL of the last,
// with 5 mL discarded. Waste of 0.004 mL or less is not mentioned.
std::string contText(const ContainerPlan& p) {
  std::string u = format::num(p.size) + " mL " + p.unit;
  std::string out = p.count == 1 ? u + " 1개에서"
                                 : u + " " + std::to_string(p.count) + "개 — " + std::to_string(p.count - 1) + "개 다 + " +
                                       format::num(p.last) + " mL";
  if (toMilli(p.waste) > 4) out += " · " + format::num(p.waste) + " mL 버림";
  return out;
}

// When a count was found, the text says to give the container as it is, with a multiplier above 1.
// Otherwise it says the product is not used for this dose and shows the range, or one number if
// both ends are equal.
std::string wholeText(const WholeDose& w, std::pair<double, double> mg) {
  std::string head = "1" + w.unit + " " + format::num(w.mg) + " mg";
  if (w.n) return head + "/" + format::num(w.ml) + " mL 그대로" + (*w.n > 1 ? " × " + std::to_string(*w.n) : "");
  std::string range = mg.first == mg.second ? format::num(mg.first) + " mg"
                                            : format::num(mg.first) + "~" + format::num(mg.second) + " mg";
  return head + " 고정 — 이 용량(" + range + ")엔 쓰지 않음 (허가: 소분 · 희석 안 함)";
}

std::string powderCount(const PowderDose& p) {
  if (p.countLo) return std::to_string(*p.countLo) + "~" + std::to_string(p.count);
  return std::to_string(p.count);
}

}  // namespace tivra
