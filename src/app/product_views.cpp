// Product texts, chip, brand rows, picker and per-product millilitre block (see product_views.h).
#include "app/product_views.h"

#include <algorithm>
#include <cmath>

#include "app/rx_answer.h"
#include "app/safety.h"
#include "lib/calc/patient.h"
#include "lib/dur/recall.h"
#include "lib/pick/brands.h"
#include "lib/pick/childform.h"
#include "lib/pick/forms.h"
#include "lib/pick/pname.h"
#include "lib/prodml/prodml.h"
#include "lib/rx/texts.h"
#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "lib/text/utf16.h"
#include "ui/brands.h"
#include "ui/dur.h"
#include "ui/html.h"
#include "ui/icons.h"

namespace tivra {

using ui::esc;

namespace {
bool has(std::string_view s, std::string_view w) { return s.find(w) != std::string_view::npos; }
// At most three decimals, no trailing zeros, no thousands separators.
std::string v3(double x) { return jsPlainString(std::round(x * 1000) / 1000); }
// Two decimals serve amounts worked out from a volume, while v3 keeps three for strengths and
// volumes.
std::string two(double x) { return jsPlainString(std::round(x * 100) / 100); }
// A missing drug counts as oral, so strengthText then labels a per-gram strength as powder.
bool oral(const Drug* d) { return !d || d->route.rfind("PO", 0) == 0; }
// Only ASCII capitals change, which leaves the bytes of Korean UTF-8 text intact.
std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}
std::string noSpace(const std::string& s) {
  std::string out;
  for (char ch : s)
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') out += ch;
  return out;
}
// The code falls back to the name when item_seq is empty; productNamed accepts either form when
// the choice is read back.
std::string codeOf(const Product& p) { return p.item_seq.empty() ? p.name : p.item_seq; }

// An injection shows each container with a positive volume. Other drugs show only single packets
// of at most 30 mL, all relabelled with one unit so that ampuleText puts them in one group.
std::vector<Ampule> shownContainers(const Product& p, bool inj) {
  std::vector<Ampule> out;
  for (auto& a : p.ampules) {
    if (!a.ml || !(*a.ml > 0)) continue;
    if (inj) out.push_back(a);
    else if ((has(a.unit, "백") || has(a.unit, "팩") || has(a.unit, "포") || has(a.unit, "스틱")) && *a.ml <= 30)
      out.push_back({a.ml, "포"});
  }
  return out;
}
// The unit follows the size: 2 mL at 0.05 mg/mL is 0.1 mg and prints as 100 mcg, while 1500 mg
// prints as 1.5 g. A product without a concentration per mL gives an empty text, which callers
// leave out.
std::string amountText(const Product& p, double ml) {
  if (p.mg_per_ml) {
    double mg = ml * *p.mg_per_ml;
    if (mg < 1) return two(mg * 1000) + " mcg";
    if (mg >= 1000) return two(mg / 1000) + " g";
    return two(mg) + " mg";
  }
  if (p.units_per_ml) return two(ml * *p.units_per_ml) + " 단위";
  return {};
}
bool isDevice(const Product& p) {
  return has(p.name, "펜") || has(p.name, "프리필드") || has(p.name, "자동주사") || has(p.name, "오토인젝터");
}
// A product given in the options wins without any picking. Otherwise pickFull is preferred,
// because it also takes the concentration and the product to resemble; plain pick is the fallback,
// and with neither there is no product.
const Product* shownFor(const ScreenCtx& c, const Drug& drug, const ChipOptions& o) {
  if (o.product) return *o.product;
  const RxPatient& pt = o.patient ? *o.patient : c.rx;
  if (c.pickFull) return c.pickFull(drug, o.preferConc, o.regimen, pt, o.like);
  return c.pick ? c.pick(drug, o.regimen, pt) : nullptr;
}
}  // namespace

// Gives a short salt name for the small print. The word that starts earliest in the ingredient
// text wins, and on a tie the one listed first, so the longer hydrate form must stand before its
// shorter form.
std::string saltShort(const std::optional<std::string>& mainIngr) {
  if (!mainIngr) return "염";
  static const char* const words[] = {"염산염", "타르타르산염수화물", "타르타르산염", "시트르산염", "구연산", "황산염", "수화물"};
  size_t best = std::string::npos;
  std::string word;
  for (const char* w : words) {
    size_t at = mainIngr->find(w);
    if (at != std::string::npos && at < best) best = at, word = w;
  }
  if (best == std::string::npos) return *mainIngr;
  size_t h = word.find("수화물");
  // The hydrate ending is dropped from the word found. When the word was nothing but the hydrate,
  // an empty string remains and the general word for salt is returned instead.
  if (h != std::string::npos) word.erase(h, std::string("수화물").size());
  return word.empty() ? "염" : word;
}

// Returns HTML with the record texts already escaped, so callers insert it as it is. The first
// figure present decides the form, in the order mg/mL, units/mL, mg/g, mg per container, mg per
// unit; a per-gram figure next to mg/mL goes into the small print.
std::string strengthText(const Product& p, const Drug* drug) {
  if (p.mg_per_ml) {
    std::string small;
    if (p.salt_mg_per_ml) small += "(" + esc(saltShort(p.main_ingr)) + " " + v3(*p.salt_mg_per_ml) + " mg/mL)";
    if (p.mg_per_g) small += std::string(" · ") + (oral(drug) ? "가루 " : "") + v3(*p.mg_per_g) + " mg/g";
    return v3(*p.mg_per_ml) + " mg/mL" + (small.empty() ? "" : " <small>" + small + "</small>");
  }
  if (p.units_per_ml) return v3(*p.units_per_ml) + " 단위/mL";
  if (p.mg_per_g) return v3(*p.mg_per_g) + " mg/g" + (oral(drug) ? " <small>가루</small>" : "");
  if (p.per_container && p.per_container->mg) return v3(*p.per_container->mg) + " mg/" + esc(p.per_container->unit);
  if (p.unit_mg) return v3(*p.unit_mg) + " mg";
  return {};
}

// Returns plain text, unlike strengthText, so callers must escape it before putting it into HTML.
std::string ampuleText(const Product& p, bool inj) {
  auto cs = shownContainers(p, inj);
  if (cs.empty()) {
    // An injection with no listed volume, but with a known content per container, shows that
    // content as the amount after dissolving.
    if (inj && p.per_container && p.per_container->mg) {
      double mg = *p.per_container->mg;
      std::string amount = mg < 1 ? two(mg * 1000) + " mcg" : mg >= 1000 ? two(mg / 1000) + " g" : two(mg) + " mg";
      return "1" + p.per_container->unit + " = " + amount + " (용해 후)";
    }
    return {};
  }
  // Volumes are grouped by container unit in the order first met; a vector with a linear search
  // keeps that order, where a map would sort the units.
  std::vector<std::pair<std::string, std::vector<double>>> groups;
  for (auto& a : cs) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](auto& x) { return x.first == a.unit; });
    if (g == groups.end()) groups.push_back({a.unit, {*a.ml}});
    else g->second.push_back(*a.ml);
  }
  std::string out;
  for (size_t i = 0; i < groups.size() && i < 2; ++i) {
    auto& [unit, vols] = groups[i];
    std::string g = unit + " ";
    // Four volumes are written out and the rest counted: six ampule sizes print four and then a
    // remainder of 2. Units beyond the second are only hinted at by the closing word.
    for (size_t k = 0; k < vols.size() && k < 4; ++k) {
      std::string amt = amountText(p, vols[k]);
      g += (k ? " · " : "") + v3(vols[k]) + " mL" + (amt.empty() ? "" : " (" + amt + ")");
    }
    if (vols.size() > 4) g += " 외 " + std::to_string(vols.size() - 4);
    out += (i ? " / " : "") + g;
  }
  if (groups.size() > 2) out += " 외";
  return out;
}

// The chip form of ampuleText, returning escaped HTML. With no container to show it falls back to
// that text, which may still hold the content after dissolving, and then to a dash.
std::string ampuleChips(const Product& p, bool inj) {
  auto cs = shownContainers(p, inj);
  if (cs.empty()) {
    std::string t = ampuleText(p, inj);
    return esc(t.empty() ? "—" : t);
  }
  std::string h;
  // Eight chips are drawn and the remainder becomes one closing chip, so ten containers end with a
  // remainder of 2.
  for (size_t i = 0; i < cs.size() && i < 8; ++i) {
    std::string amt = amountText(p, *cs[i].ml);
    h += "<span class=\"amp\"><small>1" + esc(cs[i].unit) + "</small> <b>" + v3(*cs[i].ml) + " mL</b>" +
         (amt.empty() ? "" : " " + esc(amt)) + "</span>";
  }
  if (cs.size() > 8) h += "<span class=\"amp\">외 " + std::to_string(cs.size() - 8) + "</span>";
  return h;
}

std::string productChip(const ScreenCtx& c, const Drug& drug, const ChipOptions& o) {
  const Product* p = shownFor(c, drug, o);
  if (!p) return "<span class=\"pchip2 empty\">제품 미등록</span>";
  bool inj = isInjectableId(drug.id);
  std::string meta = strengthText(*p, &drug);
  // The big chip leaves the container text out; the small one appends it to the strength, escaped
  // here because ampuleText returns plain text.
  if (!o.big) {
    std::string cont = esc(ampuleText(*p, inj));
    if (!cont.empty()) meta += (meta.empty() ? "" : " · ") + cont;
  }
  // The button carries the drug id and the preferred concentration joined by a bar; the part after
  // the bar is empty when no concentration is preferred.
  std::string h = "<button type=\"button\" class=\"pchip2" + std::string(o.big ? " big" : "") + "\" data-picker=\"" +
                  esc(drug.id + "|" + (o.preferConc ? jsPlainString(*o.preferConc) : "")) + "\" title=\"제품 바꾸기 (" +
                  std::to_string(drug.products.size()) + "개)\"><b class=\"pc-name\">" + esc(shortName(*p, drug.name_ko)) +
                  "</b><span class=\"pc-meta\">" + meta + "</span>";
  if (p->conc_note) h += "<span class=\"warn-t\" title=\"" + esc(*p->conc_note) + "\">" + ui::icon("alert", 14) + "농도 보정</span>";
  if (c.safety) {
    const auto& recs = recallOf(c.safety->recallFile(), p->item_seq);
    if (!recs.empty()) {
      // Several recall records share one badge, with one line for each in its tooltip.
      std::string title;
      for (auto& r : recs) title += (title.empty() ? "" : "\n") + recallDate(r.date) + " " + r.reason;
      h += "<span class=\"warn-t danger-t\" title=\"" + esc(title) + "\">" + ui::icon("alert", 14) + "회수 · 판매중지</span>";
    }
  }
  h += ui::icon("caret", 14) + "</button>";
  // The notes are looked up only after shownFor has run, since a pick made there may have added
  // them. A note is shown only when its skipped product differs from the one on the chip, and the
  // liquid note goes before the age note.
  if (c.notes) {
    auto liq = c.notes->liquidSkipped.find(drug.id);
    auto age = c.notes->ageSkipped.find(drug.id);
    if (liq != c.notes->liquidSkipped.end() && liq->second != p) {
      const Product& r = *liq->second;
      static const char* const granules[] = {"과립", "세립"};
      // The skipped product counts as powder if it has a strength per gram or a granule word in
      // its name; the name scan below is tried only when both fail.
      bool powder = r.mg_per_g.has_value() || std::any_of(std::begin(granules), std::end(granules), [&](const char* w) { return has(r.name, w); });
      if (!powder) {
        // "산" before a digit or at the end of the bare name
        std::string n = r.name;
        // Each occurrence is checked, since the same syllable is also part of salt names, where
        // another syllable follows and nothing matches. An opening bracket also ends the bare
        // name. Moving on to the position after the match keeps the loop advancing.
        size_t at = 0;
        while ((at = n.find("산", at)) != std::string::npos) {
          size_t after = at + std::string("산").size();
          if (after >= n.size() || n[after] == '(' || (n[after] >= '0' && n[after] <= '9')) powder = true;
          at = after;
        }
      }
      std::string form = powder ? "가루는" : isCapsule(r) ? "캡슐은" : "정제는";
      h += "<p class=\"pc-note muted\">" + esc(shortName(r, drug.name_ko)) + " — 소아는 물약으로 · " + form + " ▾ 다른 제형</p>";
    } else if (age != c.notes->ageSkipped.end() && age->second != p) {
      const RxPatient& pt = o.patient ? *o.patient : c.rx;
      // The sentence quotes the age, so it is left out when the age is unknown.
      if (pt.ageMonths) {
        std::string to = p->mg_per_ml ? "물약으로" : p->mg_per_g ? "가루 제형으로" : "다른 제형으로";
        h += "<p class=\"pc-note muted\">고른 제품 " + esc(shortName(*age->second, drug.name_ko)) + " — " +
             esc(formatAge(*pt.ageMonths)) + "에 맞지 않아 " + to + "</p>";
      }
    }
  }
  return h;
}

namespace {
// Candidates must match the shown product in strength and in being a pen-like device or not, and
// must fit the age. The shown product is exempt from the age test and is put in front if another
// test dropped it, so it is always among the candidates.
TopBrands brandsFor(const ScreenCtx& c, const Drug& drug, const Product& shown) {
  ProductList cands;
  auto age = c.rx.ageMonths;
  for (auto& p : drug.products)
    if ((&p == &shown || formFitsAge(p, age)) && isDevice(p) == isDevice(shown) && sameStrength(p, shown)) cands.push_back(&p);
  if (std::find(cands.begin(), cands.end(), &shown) == cands.end()) cands.insert(cands.begin(), &shown);
  return topBrands(cands, shown, 5, [](const Product&) { return false; });
}
}  // namespace

std::string brandRow(const ScreenCtx& c, const Drug& drug, const Product& shown) {
  TopBrands t = brandsFor(c, drug, shown);
  return ui::brandRowHtml(drug.id, t.list, t.more, drug.name_ko);
}

// Offers other brands for a finished prescription line. The line holds only a display name, so the
// product is found again by comparing names; if several share the name, the last one is used.
std::string rxSameHtml(const ScreenCtx& c, const Drug& drug, const RxLine& line) {
  const Product* shown = nullptr;
  for (auto& p : drug.products)
    if (productDisplayName(p) == line.product) shown = &p;
  if (!shown) return {};
  TopBrands t = brandsFor(c, drug, *shown);
  // A single brand would offer nothing to swap to, so the row is left out.
  if (t.list.size() < 2) return {};
  std::string qty = "양";
  auto pieces = amountPieces(line.amount);
  // The amount itself is quoted only when it is one piece without a lead and at most 24 UTF-16
  // units long; otherwise the general word for amount stands in.
  if (pieces.size() == 1 && !pieces[0].lead && u16Length(pieces[0].big) <= 24) qty = pieces[0].big;
  return ui::sameRowHtml(drug.id, t.list, t.more, qty, drug.name_ko);
}

// Builds the inner list of the picker, which pickerDialog wraps. The filter loses its blanks and
// ASCII case here, and the searched text is treated the same way in matches, so typing \"20 MG\"
// finds \"20mg\".
std::string pickerList(const ScreenCtx& c, const Drug& drug, std::optional<double> pickerConc, const std::string& filter) {
  std::string f = lower(noSpace(filter));
  // The marked row comes from a pick without regimen or product to resemble, so it can differ from
  // a chip drawn for a particular regimen.
  const Product* cur = c.pickFull ? c.pickFull(drug, pickerConc, nullptr, c.rx, nullptr) : nullptr;
  bool inj = isInjectableId(drug.id);
  bool wantsLiquid = childWantsLiquid(drug, c.rx);
  auto matches = [&](const Product& p) {
    if (f.empty()) return true;
    // Strengths with their units, so that "20mg" finds a 20 mg tablet whose name does not say so.
    std::string hay = productDisplayName(p) + p.name + p.maker + (p.mg_per_ml ? jsPlainString(*p.mg_per_ml) + "mg/ml" : "") +
                      (p.unit_mg ? jsPlainString(*p.unit_mg) + "mg" : "");
    return lower(noSpace(hay)).find(f) != std::string::npos;
  };
  std::vector<std::pair<std::string, std::vector<const Product*>>> groups = {
      {"병원 유통 (보험 등재)", {}}, {"약국용 · 비급여", {}}, {"다른 제형", {}}};
  for (auto& p : drug.products) {
    if (!matches(p)) continue;
    // When the child should get a liquid, the other forms go to the last group whether insured or
    // not, which leaves the first two groups to liquids.
    if (wantsLiquid && !isMlLiquid(p)) groups[2].second.push_back(&p);
    else groups[p.insured ? 0 : 1].second.push_back(&p);
  }
  std::string h;
  size_t total = 0;
  for (auto& [label, list] : groups) {
    // Products that fit the age move to the front of their group; the stable form keeps the record
    // order within both halves. The others stay in the list, dimmed, and can still be chosen.
    std::stable_partition(list.begin(), list.end(), [&](const Product* p) { return formFitsAge(*p, c.rx.ageMonths); });
    if (list.empty()) continue;
    total += list.size();
    h += "<h4 class=\"pgroup\">" + esc(label) + " <small>" + std::to_string(list.size()) + "</small></h4><ul class=\"pick-list\">";
    for (const Product* p : list) {
      bool fits = formFitsAge(*p, c.rx.ageMonths);
      std::string spclty = p->spclty;
      if (auto at = spclty.find("의약품"); at != std::string::npos) spclty.erase(at, std::string("의약품").size());
      std::string strength = strengthText(*p, &drug);
      std::string cont = esc(ampuleText(*p, inj));
      h += "<li><button type=\"button\" class=\"prow" + std::string(p == cur ? " on" : "") + (fits ? "" : " dim") +
           "\" data-choose=\"" + esc(drug.id + "|" + codeOf(*p)) + "\"" + (p == cur ? " aria-selected=\"true\"" : "") +
           "><span class=\"pr-main\"><b>" + esc(productDisplayName(*p)) + "</b> <small>" + esc(p->maker) + " · " +
           esc(spclty) + "</small></span><span class=\"pr-str\">" + (strength.empty() ? "—" : strength) +
           (cont.empty() ? "" : " <small>" + cont + "</small>") + "</span>";
      if (p->conc_note) h += "<span class=\"warn-t\">" + ui::icon("alert", 14) + "농도 보정</span>";
      if (c.safety) h += ui::recallBadgeHtml(recallOf(c.safety->recallFile(), p->item_seq));
      // The badge names the likely reason in order: a sustained-release form below SR_MIN_MONTHS,
      // then a capsule recognised by either spelling in its name, and a tablet for whatever
      // remains.
      if (!fits)
        h += std::string("<span class=\"badge\">") +
             (isSustainedRelease(*p) && c.rx.ageMonths && *c.rx.ageMonths < SR_MIN_MONTHS ? "12세 미만 서방형"
              : has(p->name, "캡슐") || has(p->name, "캅셀")                                 ? "6세 미만 캡슐"
                                                                                                : "6세 미만 정제") +
             "</span>";
      h += "</button></li>";
    }
    h += "</ul>";
  }
  if (!total) return "<p class=\"muted\">일치하는 제품이 없습니다</p>";
  return h;
}

// The list sits in its own element inside the dialog, apart from the filter box. The filter is
// written back into that box, escaped, so a redraw of the dialog keeps the typed text.
std::string pickerDialog(const ScreenCtx& c, const Drug& drug, std::optional<double> pickerConc, const std::string& filter,
                         bool coarse) {
  return "<div class=\"backdrop\" data-close=\"\"></div><div class=\"modal picker\" role=\"dialog\" aria-modal=\"true\" "
         "aria-label=\"제품 선택\"><header><div><b>" +
         esc(drug.name_ko) + "</b> <small class=\"muted\">제품 " + std::to_string(drug.products.size()) +
         "개 · 식약처 허가 기준</small></div><button type=\"button\" class=\"icon-btn\" data-close=\"\" aria-label=\"닫기\" "
         "title=\"닫기\">" +
         ui::icon("x") + "</button></header><div class=\"modal-body\"><input type=\"search\" class=\"pick-filter\" "
                         "data-picker-filter=\"\" placeholder=\"상품명 · 제조사 · 농도로 찾기\" aria-label=\"상품명 · 제조사 · 농도로 찾기\" value=\"" +
         esc(filter) + "\"><div id=\"pick-list\">" + pickerList(c, drug, pickerConc, filter) +
         "</div><p class=\"muted small\">농도가 둘 이상인 약은 마지막에 고른 제품을 " + (coarse ? "이 기기" : "이 PC") +
         "에 기억합니다.</p></div></div>";
}

// Shows how many mL of each product make the dose of one injection line. It needs a dose worked
// out from weight, so an unknown or withheld weight, or a line marked epi, gives an empty block.
std::string prodMlHtml(const ScreenCtx& c, const Drug& drug, const RxLine& line) {
  if (!line.dose || line.epi || !c.rx.weightKg || c.rx.weightUnknown) return {};
  ProductList prods;
  for (auto& p : drug.products)
    if (formFitsAge(p, c.rx.ageMonths)) prods.push_back(&p);
  ProdMlOptions o;
  o.drugId = drug.id;
  o.label = c.udText;
  auto rows = productMlRows(prods, line.dose->mg, o);
  // If not one row has a usable strength the whole block is dropped; a mix of rows keeps those
  // without one, and they say that the source gives no concentration.
  if (rows.empty() || std::all_of(rows.begin(), rows.end(), [](const ProductMlRow& r) { return r.kind == "none"; })) return {};
  // A range with equal ends prints as one number: 100 to 100 mg becomes 100 mg, while 100 to 150
  // keeps both ends.
  auto range = [](Pair r, const std::string& unit) {
    return r.first == r.second ? format::num(r.first) + unit : format::num(r.first) + "~" + format::num(r.second) + unit;
  };
  const RxInjDose& d = *line.dose;
  // The heading spells out the calculation, for example 10 kg × 10~15 mg/kg = 100~150 mg, so that
  // it can be checked by eye.
  std::string head = format::num(*c.rx.weightKg) + " kg × " +
                     (d.perKg.first == d.perKg.second ? format::num(d.perKg.first)
                                                      : format::num(d.perKg.first) + "~" + format::num(d.perKg.second)) +
                     " mg/kg = " + range(d.mg, " mg");
  // The maximum is mentioned only when it actually limited this dose.
  if (d.capped && d.max) head += " 최대 " + format::num(*d.max) + " mg 적용";
  // A foreign source takes precedence over the line's basis and is marked as outside the domestic
  // licence. An unrecognised basis gives an empty text and is left out of the brackets.
  std::string basis = line.intl ? "국내 허가 외 · " + *line.intl
                      : line.basis == "label" || line.basis == "label-table" ? "국내 허가"
                      : line.basis == "guideline"                            ? "지침"
                                                                             : "";
  std::string how;
  if (line.note) {
    std::string n = *line.note;
    // The note is cut at whichever comes first of a comma, a bracket or a middle dot. A separator
    // that is absent yields npos, the largest value, so it never wins over one that was found.
    size_t cut = std::min({n.find(','), n.find('('), n.find("·")});
    if (cut != std::string::npos) n.resize(cut);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    while (!n.empty() && n.front() == ' ') n.erase(0, 1);
    n = u16Slice(n, 0, 24);
    // A remainder that names a source or a licence is dropped whole, because it speaks of the
    // basis and not of how the drug is given.
    bool drop = false;
    for (const char* w : {"허가", "RCH", "BNF", "PALS", "지침", "원문"}) drop = drop || has(n, w);
    if (!drop) how = n;
  }
  std::string paren = basis.empty() ? how : how.empty() ? basis : basis + " · " + how;
  std::string h = "<div class=\"pml\" aria-label=\"제품마다 몇 mL\"><p><b>" + esc(head) + "</b>" +
                  (paren.empty() ? "" : " <small>(" + esc(paren) + ")</small>") + "</p>";
  // One row for a product and those grouped with it: a volume for a liquid, a count of whole
  // containers, a count for a powder still to be dissolved, or the remark that no concentration is
  // known.
  auto rowHtml = [&](const ProductMlRow& r) {
    std::string name = esc(productDisplayName(*r.lead)) + (r.more ? " <small>외 " + std::to_string(r.more) + "</small>" : "");
    std::string body;
    if (r.kind == "liquid") {
      body = esc(format::num(*r.conc)) + " mg/mL <b>" + esc(range(*r.ml, " mL")) + "</b>" +
             (r.cont ? " <small>" + esc(contText(*r.cont)) + "</small>" : "");
    } else if (r.kind == "whole") {
      body = esc(format::num(*r.conc)) + " mg/mL <small>" + esc(wholeText(*r.whole, d.mg)) + "</small>";
    } else if (r.kind == "powder") {
      body = esc(format::num(r.powder->mg)) + " mg/" + esc(r.powder->unit) + " <small>" + esc(r.powder->unit) + " " +
             powderCount(*r.powder) + "개 · mL 는 원문 녹이는 법</small>";
    } else {
      body = "농도 원문 없음";
    }
    // A product that must be used whole is greyed when no whole count was found for the dose; it
    // stays listed so that the reader sees why it does not serve.
    bool grey = r.kind == "whole" && !r.whole->n;
    return "<div class=\"pml-row" + std::string(grey ? " muted" : "") + "\"><span>" + name + "</span> " + body + "</div>";
  };
  // Six rows are open and the rest fold away, so eight rows leave 2 behind the summary. The fold's
  // data-key gives it a fixed name in the page.
  for (size_t i = 0; i < rows.size() && i < 6; ++i) h += rowHtml(rows[i]);
  if (rows.size() > 6) {
    h += "<details data-key=\"pml:more\"><summary>제품 " + std::to_string(rows.size() - 6) + "줄 더</summary>";
    for (size_t i = 6; i < rows.size(); ++i) h += rowHtml(rows[i]);
    h += "</details>";
  }
  return ui::nbUnits(h + "</div>");
}

}  // namespace tivra
