// The combination of a prescription set (see setcombo.h).
#include "lib/set/setcombo.h"

#include <algorithm>

#include "lib/text/regex.h"
#include "lib/rx/words.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

constexpr long CONDITION_MAX = 60;

// Keeps the text before the first spaced dash, so "구토 시 - 1일 3회" gives "구토 시". A longer head is
// cut at 60 UTF-16 units and gets "…". A label that starts with the dash gives an empty text, and
// addon then shows the bare drug name.
std::string conditionText(const std::string& label) {
  static const JsRegex cut = JsRegex::literal(" — | - ");
  std::string head = label;
  if (auto m = cut.exec(std::string_view(label))) head = u16Slice(label, 0, (long)m->index);
  if ((long)u16Length(head) > CONDITION_MAX) head = u16Slice(head, 0, CONDITION_MAX) + "…";
  return head;
}

void pushUnique(std::vector<std::string>& v, const std::string& s) {
  if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

// Gathers the drugs in the order they are met. ids and names grow together, and so do c.addons and
// addonDrugs, index by index. alts and prn may repeat a name until setCombo filters them.
struct Builder {
  const std::vector<Drug>& drugs;
  SetCombination c;
  std::vector<std::string> addonDrugs;  // the drug of each add-on text, for removal

  void join(const SetItem& it) {
    if (std::find(c.ids.begin(), c.ids.end(), it.drug) == c.ids.end()) {
      c.ids.push_back(it.drug);
      c.names.push_back(drugNameKo(drugs, it.drug));
    }
    // Outside the duplicate check, so a second item of a drug already joined can still mark it as
    // taken only as needed.
    if (contains(it.label, "필요시")) c.prn.push_back(drugNameKo(drugs, it.drug));
  }
  void addon(const SetItem& it) {
    // This sees only drugs joined so far; one joined later is caught by the last filter in
    // setCombo.
    if (std::find(c.ids.begin(), c.ids.end(), it.drug) != c.ids.end()) return;
    std::string cond = conditionText(it.label);
    std::string name = drugNameKo(drugs, it.drug);
    c.addons.push_back(cond.empty() ? name : name + " (" + cond + ")");
    addonDrugs.push_back(it.drug);
  }
  void alt(const SetItem& it) { c.alts.push_back(drugNameKo(drugs, it.drug)); }
  void addonOrAlt(const SetItem& it) { it.addon ? addon(it) : alt(it); }
};

}  // namespace

std::string drugNameKo(const std::vector<Drug>& drugs, const std::string& id) {
  for (const auto& d : drugs)
    if (d.id == id) return d.name_ko.empty() ? id : stripTrailingParen(d.name_ko);
  return id;
}

bool isConditional(const std::string& label) {
  static const JsRegex asNeeded = JsRegex::literal("필요 ?시", "g");
  static const std::vector<JsRegex> tests = {
      JsRegex::literal("추가"),
      JsRegex::literal("[이하되라으있없않크심같많적날올갈]면(?=[\\s,·)]|$)"),
      JsRegex::literal("[가-힣]\\s*때"),
      JsRegex::literal("[가-힣] ?시(?=[\\s,·)(]|$)"),
      JsRegex::literal("남음|동반|확인 ?후|중증|응급실"),
  };
  // 필요시 is taken out first because its own ending, "요시", would match the "… 시" pattern and turn
  // each as-needed label into a conditional one. "구토 시" still matches.
  std::string s = asNeeded.replace(std::string_view(label), std::string_view(""));
  return std::any_of(tests.begin(), tests.end(), [&](const JsRegex& t) { return t.test(std::string_view(s)); });
}

// Sorts the items by one of two routes: the set's own combo list when it has one, otherwise choice
// groups followed by ungrouped items. Both fill the same Builder, and the closing steps remove
// overlaps between the lists.
SetCombination setCombo(const Set& set, const std::vector<Drug>& drugs, const std::optional<std::vector<SetItem>>& given) {
  const std::vector<SetItem>& items = given ? *given : set.items;
  Builder b{drugs, {}, {}};
  if (!set.combo.empty()) {
    // The label is left empty, so drugs joined from the list add nothing to prn.
    for (const auto& id : set.combo) b.join(SetItem{id, "", "", std::nullopt, false, false, std::nullopt});
    for (const auto& it : items) {
      if (std::find(set.combo.begin(), set.combo.end(), it.drug) != set.combo.end()) continue;
      if (it.addon || isConditional(it.label) || (!it.choice && contains(it.label, "필요시")))
        b.addon(it);
      else
        b.alt(it);
    }
  } else {
    // Group names in order of first appearance; the position matters, since the first group is
    // treated differently below.
    std::vector<std::string> order;
    for (const auto& it : items)
      if (it.choice) pushUnique(order, *it.choice);
    for (size_t g = 0; g < order.size(); ++g) {
      std::vector<const SetItem*> members;
      for (const auto& it : items)
        if (it.choice && *it.choice == order[g]) members.push_back(&it);
      // The lead is the group's first member that is neither alt nor addon; a group may have none,
      // and then all its members go through addonOrAlt.
      const SetItem* lead = nullptr;
      for (auto* m : members)
        if (!m->alt && !m->addon) {
          lead = m;
          break;
        }
      bool asNeeded = std::any_of(members.begin(), members.end(), [](const SetItem* m) { return contains(m->label, "필요시"); });
      // The first group's lead always joins. A later lead joins only when some member of its group
      // is labelled 필요시; otherwise it is an add-on or an alternative. With plain leads A and B in
      // two groups, A joins and B becomes an alternative.
      if (lead && (g == 0 || asNeeded))
        b.join(*lead);
      else if (lead)
        isConditional(lead->label) ? b.addon(*lead) : b.alt(*lead);
      for (auto* m : members)
        if (m != lead) b.addonOrAlt(*m);
    }
    for (const auto& it : items) {
      if (it.choice) continue;
      if (it.alt && !it.addon)
        b.alt(it);
      else if (it.addon || isConditional(it.label))
        b.addon(it);
      else
        b.join(it);
    }
  }
  // When each item was an alternative or an add-on, one is promoted so that the combination is not
  // empty: the first with neither mark, else the first item. Its earlier entries are removed so
  // that it is not listed twice.
  if (b.c.ids.empty() && !items.empty()) {
    auto first = std::find_if(items.begin(), items.end(), [](const SetItem& i) { return !i.alt && !i.addon; });
    const SetItem& it = first != items.end() ? *first : items.front();
    std::string name = drugNameKo(drugs, it.drug);
    // Going backwards keeps the indexes still to be visited valid, and erasing from both vectors
    // keeps them aligned.
    for (size_t i = b.addonDrugs.size(); i-- > 0;)
      if (b.addonDrugs[i] == it.drug) {
        b.c.addons.erase(b.c.addons.begin() + (long)i);
        b.addonDrugs.erase(b.addonDrugs.begin() + (long)i);
      }
    b.c.alts.erase(std::remove(b.c.alts.begin(), b.c.alts.end(), name), b.c.alts.end());
    b.join(it);
  }
  SetCombination out;
  out.ids = b.c.ids;
  out.names = b.c.names;
  for (const auto& a : b.c.alts)
    if (std::find(out.names.begin(), out.names.end(), a) == out.names.end()) pushUnique(out.alts, a);
  for (const auto& a : b.c.addons) {
    // Drops an add-on recorded before its drug joined: with "A" in names, "A (구토 시)" goes.
    bool ofCombo = std::any_of(out.names.begin(), out.names.end(), [&](const std::string& n) { return startsWith(a, n + " ("); });
    if (!ofCombo) out.addons.push_back(a);
  }
  for (const auto& p : b.c.prn) pushUnique(out.prn, p);
  return out;
}

std::string comboLine(const SetCombination& c) { return joinTexts(c.names, " + "); }

std::string comboCopyText(const std::string& setName, const SetCombination& c) {
  std::vector<std::string> out{setName + " — 처방 조합: " + comboLine(c)};
  if (!c.alts.empty()) out.push_back("대신: " + joinTexts(c.alts, " · "));
  if (!c.addons.empty()) out.push_back("추가(조건부): " + joinTexts(c.addons, " · "));
  if (!c.prn.empty()) out.push_back("필요시 약(" + joinTexts(c.prn, " · ") + ")은 증상이 불편할 때만");
  return joinTexts(out, "\n");
}

std::optional<std::string> conditionOf(bool pregnant, bool lactating) {
  if (pregnant) return "임신";
  if (lactating) return "수유";
  return std::nullopt;
}

SetForCondition setForCondition(const Set& set, const std::optional<std::string>& condition) {
  SetForCondition out{set, std::nullopt, std::nullopt};
  // Only a set named for the opposite case is changed, for example a name with "비임신" when the
  // condition is "임신"; other sets come back as they are.
  if (!condition || !contains(set.name, "비" + *condition)) return out;
  std::vector<SetItem> picks;
  for (const auto& it : set.items)
    if (!it.addon && contains(it.label, *condition)) picks.push_back(it);
  if (picks.empty()) {
    out.note = "이 세트는 비" + *condition + " 기준입니다 — " + *condition + " 자료 없음";
    return out;
  }
  // One shared choice makes setCombo see a single group: the first pick is its lead and joins, the
  // rest become alternatives.
  for (size_t i = 0; i < picks.size(); ++i) {
    picks[i].choice = "_" + *condition;
    picks[i].alt = i > 0;
    picks[i].addon = false;
  }
  // Must be read before picks is moved from on the next step.
  out.warn = picks.front().label;
  out.set.items = std::move(picks);
  // A combo left in place would send setCombo down its list route, joining the old drugs instead
  // of the picks.
  out.set.combo.clear();
  return out;
}

}  // namespace tivra
