// parseOrder, rowForOrder and the engine option of a typed order.
#include "lib/sheet/order_parse.h"

#include <sstream>

#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// Group 1 is the number, group 2 the unit, group 3 the per-kg mark. The lookahead refuses a unit
// that runs on into letters, so "5 gtt" is not read as 5 g. "18kg" cannot match, because k starts
// no unit.
const JsRegex& doseRe() {
  static const JsRegex re = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*(mcg|μg|ug|mg|g|단위|U)(\s*\/\s*kg)?(?![A-Za-z]))", "i");
  return re;
}
// The lookahead skips a kg followed by a slash, which is part of a rate and not a body weight.
const JsRegex& weightRe() {
  static const JsRegex re = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*kg(?!\s*\/))", "i");
  return re;
}

// The last return covers mcg, ug and μg together. It relies on doseRe admitting no other unit, so
// a unit added there needs its own case here.
std::string unitOf(std::string u) {
  for (auto& c : u) c = (char)std::tolower((unsigned char)c);
  if (u == "mg") return "mg";
  if (u == "g") return "g";
  if (u == "단위" || u == "u") return "단위";
  return "mcg";
}

// Compares the whole word, so a drug name that merely contains "in" or "po" is left alone. On
// nullopt parseOrder keeps the word as part of the drug name.
OptText routeWord(std::string w) {
  std::string l = w;
  for (auto& c : l) c = (char)std::tolower((unsigned char)c);
  if (l == "in" || l == "코" || l == "비강" || l == "코분무") return "IN";
  if (l == "im" || l == "근주" || l == "근육") return "IM";
  if (l == "io" || l == "골내") return "IO";
  if (l == "iv" || l == "정주" || l == "정맥") return "IV";
  if (l == "po" || l == "경구") return "PO";
  if (l == "sc" || l == "sq" || l == "피하") return "피하";
  return std::nullopt;
}

std::u16string cut(const std::u16string& s, const RegexMatch& m) {
  return s.substr(0, m.index) + s.substr(m.index + m.str().size());
}

std::string noSpaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}
// An empty prefix answers false. Otherwise a row or product with an empty name would match every
// order in rowForOrder.
bool startsWith(std::string_view s, std::string_view p) { return !p.empty() && s.substr(0, p.size()) == p; }
}  // namespace

std::optional<Order> parseOrder(std::string_view text) {
  static const JsRegex spaces = JsRegex::literal(R"(\s+)", "g");
  std::u16string s = toU16(jsTrim(spaces.replace(std::string(text), " ")));
  // The first dose in the text is taken, and an order without one is refused. "미다졸람 0.1 mg/kg IV
  // 18kg" gives 0.1, mg and the per-kg mark here, then weight 18, route IV and drug text "미다졸람".
  auto d = doseRe().exec(std::u16string_view(s));
  if (!d) return std::nullopt;
  Order o;
  o.dose = jsNumber(d->u8(1));
  o.unit = unitOf(d->u8(2));
  o.perKg = d->groups[3].has_value();
  // Dose and weight are cut out before the text is split, so what remains is route and drug words.
  s = cut(s, *d);
  if (auto w = weightRe().exec(std::u16string_view(s))) {
    o.weightKg = jsNumber(w->u8(1));
    s = cut(s, *w);
  }
  std::istringstream words(toU8(s));
  std::string word, drug;
  while (words >> word) {
    // The first route word wins; a later one stays in the drug name.
    if (!o.route) {
      if (auto r = routeWord(word)) {
        o.route = r;
        continue;
      }
    }
    drug += (drug.empty() ? "" : " ") + word;
  }
  if (drug.empty()) return std::nullopt;
  o.drugText = drug;
  return o;
}

std::optional<Row> rowForOrder(const Order& order, const std::vector<const Row*>& rows, const ProductMap& products,
                               const AliasList& aliases) {
  // Names are compared without spaces, but an alias key must equal the drug text exactly. If
  // several keys match, the last one decides.
  std::string target = noSpaces(order.drugText);
  for (const auto& [k, v] : aliases)
    if (k == order.drugText) target = noSpaces(v);
  auto named = [&](std::string_view name) {
    std::string n = noSpaces(name);
    return startsWith(n, target) || startsWith(target, n);
  };
  std::vector<const Row*> cands;
  for (const Row* r : rows) {
    const std::string& k = r->rule.kind;
    if (k != "push" && k != "im" && k != "in" && k != "bolusOver") continue;
    bool hit = named(r->item);
    for (const auto& pid : r->products) {
      auto it = products.find(pid);
      if (!hit && it != products.end() && it->second) hit = named(it->second->generic);
    }
    if (hit) cands.push_back(r);
  }
  if (cands.empty()) return std::nullopt;
  auto routeOk = [&](const Row& r) {
    if (!order.route) return true;
    if (r.rule.route == *order.route) return true;
    return (*order.route == "IV" || *order.route == "IO") && r.rule.route == "IV/IO";
  };
  // A row with both route and unit wins at once. Failing that, the first row with the right route
  // is used, and buildBolus converts the order's unit.
  const Row* anyRoute = nullptr;
  for (const Row* r : cands) {
    if (!routeOk(*r)) continue;
    if (r->rule.unit == order.unit) return *r;
    if (!anyRoute) anyRoute = r;
  }
  if (anyRoute) return *anyRoute;
  // Reached only with a typed route that no candidate has, since routeOk accepts every row when
  // the route is missing. A candidate in the order's unit is preferred as the base.
  const Row* base = cands.front();
  for (const Row* r : cands)
    if (r->rule.unit == order.unit) {
      base = r;
      break;
    }
  Row row = *base;
  std::string route = order.route ? *order.route : base->rule.route;
  // The suffix keeps the derived copy's id apart from the sheet row it came from.
  row.id = base->id + "~" + route;
  row.rule.route = route;
  row.rule.kind = route == "IM" ? "im" : route == "IN" ? "in" : "push";
  if (base->rule.unit != order.unit) {
    row.max.reset();
    row.maxByAge.clear();
    row.adultMax.reset();
  }
  // These belong to the base row's own route and must not carry over to another one.
  row.dilution.reset();
  row.overMin.reset();
  row.repeat.reset();
  if (route != "IM") row.site.reset();
  return row;
}

// Sets exactly one of perKg and fixed, because buildBolus compares both with the row's rule. The
// order's weight and route are not passed on here.
PrepOrder orderOption(const Order& order) {
  PrepOrder p;
  if (order.perKg) p.perKg = order.dose;
  else p.fixed = order.dose;
  p.unit = order.unit;
  return p;
}

}  // namespace tivra
