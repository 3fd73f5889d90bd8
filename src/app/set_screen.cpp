// The set screen (see set_screen.h).
#include "app/set_screen.h"

#include <algorithm>
#include <map>

#include "app/dose_text.h"
#include "app/label_views.h"
#include "app/product_views.h"
#include "app/regimen_rule.h"
#include "app/rx_answer.h"
#include "app/safety.h"
#include "app/set_links.h"
#include "lib/links/links.h"
#include "lib/calc/dose.h"
#include "lib/calc/patient.h"
#include "lib/cite/cite.h"
#include "lib/rules/rules.h"
#include "lib/rx/build.h"
#include "lib/rx/line.h"
#include "lib/set/setcombo.h"
#include "lib/set/setflag.h"
#include "lib/text/jsnum.h"
#include "ui/dur.h"
#include "ui/html.h"
#include "ui/icons.h"
#include "ui/renal.h"

namespace tivra {

using ui::esc;

namespace {
bool has(std::string_view s, std::string_view w) { return s.find(w) != std::string_view::npos; }
// substr clamps to the length of s, so a text shorter than the word compares unequal instead of
// throwing.
bool begins(std::string_view s, std::string_view w) { return s.substr(0, w.size()) == w; }
std::string join(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}
// Returns the text before the first occurrence of the mark, or the whole text without one: "A — x"
// cut at " —" gives "A".
std::string cut(const std::string& s, const char* at) {
  size_t i = s.find(at);
  return i == std::string::npos ? s : s.substr(0, i);
}
std::string strip(const std::string& text) { return splitCite(text).text; }
const char* const kAgeNeeded = "나이 입력 필요";
// The reason a drug computed at an assumed licence age is left out of what is copied.
const char* const kAgeCheckReason = "나이 확인 필요 — 허가 연령으로 추정한 용량은 복사하지 않음";

// An unknown id falls back to the drug's first regimen, so null means that the drug has no
// regimens. The pointer refers into d and is valid only while d is.
const Regimen* regimenOf(const Drug& d, const std::string& id) {
  for (auto& r : d.regimens)
    if (r.id == id) return &r;
  return d.regimens.empty() ? nullptr : &d.regimens.front();
}

// Builds the one-line HTML of a computed line. setDrugCards also uses the result as its key for
// spotting duplicate cards, so whatever is added here changes which cards count as equal.
std::string summaryOf(const ScreenCtx& c, const RxLine& l, const std::string& name) {
  std::string h = "<b>" + esc(name) + "</b>";
  // Without a liquid product the amount comes from the line's mg when it has one, else from what
  // noLiq returned, and no product name is shown.
  if (auto nl = noLiq(c, l)) h += " · " + esc(l.mg.value_or(nl->amount)) + " · 물약 없음";
  else h += " · " + esc(pshort(c, l)) + " " + esc(l.amount);
  if (!l.freq.empty()) h += " · " + esc(l.freq);
  if (l.days) h += " · " + esc(*l.days);
  return h;
}

// The day chips are 14 to 90 for a chronic set and 1 to 7 otherwise. The chip equal to days is
// lit; an empty optional equals none of them, so no chip is lit.
std::string toolRow(const ScreenCtx& c, bool chronic, std::optional<double> days) {
  std::vector<int> list = chronic ? std::vector<int>{14, 28, 30, 90} : std::vector<int>{1, 3, 5, 7};
  std::string h = "<div class=\"ans-tools\"><span class=\"days\" role=\"group\" aria-label=\"처방 일수\">";
  for (int d : list)
    h += std::string("<button type=\"button\" class=\"chip sm") + (days == std::optional<double>(d) ? " on" : "") +
         "\" data-days=\"" + std::to_string(d) + "\">" + std::to_string(d) + "일</button>";
  h += "</span><button type=\"button\" class=\"link\" data-copy-care=\"\" title=\"보호자에게 줄 쉬운 말 안내\">보호자 안내</button>";
  if (c.shareLink)
    h += "<button type=\"button\" class=\"link\" data-copy-link=\"\" title=\"" + std::string(SHARE_TITLE_SCREEN) + "\">링크</button>";
  return h + "</div>";
}

// One drug card's pieces.
struct CardCtx {
  // The reference members only borrow from renderSet, so a CardCtx must not outlive the call it is
  // built for.
  const ScreenCtx& c;
  const Set& set;
  const RxResult& result;
  // Empty when effectivePatient returned no patient; the cards then fall back to c.rx and no
  // assumed age is tried.
  const std::optional<RxPatient>& calc;
  bool askAge;
};

// Searches the main lines before the alternatives, so a drug present in both is shown by its main
// line. The pointer refers into r.
const RxLine* lineOfDrug(const RxResult& r, const std::string& id) {
  for (auto& l : r.lines)
    if (l.drugId == id) return &l;
  for (auto& a : r.alternatives)
    if (a.line.drugId == id) return &a.line;
  return nullptr;
}
// An omission is matched by name, either exactly or followed by " —". The dash keeps a name that
// is only the start of another from matching: "A" finds "A — x" but not "AB".
const RxOmitted* omissionOf(const RxResult& r, const Drug& d) {
  for (auto& o : r.omitted)
    if (o.name == d.name_ko || begins(o.name, d.name_ko + " —")) return &o;
  return nullptr;
}

// Renders the opened body of a card: dose, product chip, brand row and label. The patient passed
// in may carry an assumed age, while like is the product picked for an earlier line of the same
// drug, or null.
std::string renderSetItem(const ScreenCtx& c, const Drug& drug, const SetItem& item, const RxPatient& patient,
                          const Product* like) {
  const Regimen* r = regimenOf(drug, item.regimen);
  if (!r) return "<p class=\"muted\">약물 없음: " + esc(drug.id) + "</p>";
  // Only pickFull can take like into account; with the plain pick it has no effect.
  const Product* product = c.pickFull ? c.pickFull(drug, std::nullopt, r, patient, like) : c.pick(drug, r, patient);
  // A regimen with several titration steps may swap the first pick for the product
  // titrationMaintenanceProduct returns; null keeps the first pick.
  if (r->titration.size() > 1 && c.rxc.pick)
    if (const Product* keep = titrationMaintenanceProduct(drug, *r, patient, c.rxc.pick, product)) product = keep;
  // The dose starts from the values the user entered. The age is filled from patient only when
  // none was entered, which is how an assumed age reaches the calculation.
  DosePatient dp = c.entered;
  dp.adult = patient.adult;
  if (!dp.ageMonths && patient.ageMonths) dp.ageMonths = patient.ageMonths;
  DoseLine dose = computeDrugDose(drug, *r, dp, product);
  std::string label = !item.label.empty() ? item.label : r->label;
  std::string h = std::string("<div class=\"set-item") + (dose.blocked ? " blocked" : "") +
                  "\"><button type=\"button\" class=\"link\" data-open=\"drug:" + esc(drug.id) + "\"><b>" +
                  esc(drug.name_ko) + "</b></button> <small>" + esc(strip(label)) + "</small>";
  // The tags are looked up with the entered age, so an assumed age does not influence them.
  if (c.safety && c.safety->dur() && product) h += ui::durTagsHtml(c.safety->dur()->productTags(*product, c.entered.ageMonths), true);
  h += "<div class=\"set-dose\">" + doseText(dose, product, drug.display_unit, drug.id);
  if (r->titration.size() > 1 && !dose.blocked) h += " <small>" + esc(titrationRule(*r, drug.display_unit)) + "</small>";
  h += "</div>";
  ChipOptions o;
  o.product = product;
  o.regimen = r;
  o.patient = &patient;
  h += "<div class=\"pchip-wrap\">" + productChip(c, drug, o) + "</div>";
  if (product) h += brandRow(c, drug, *product);
  h += labelCompact(c, drug, product);
  return h + "</div>";
}

struct Cards {
  std::string html;
  // Names, not ids, of the drugs computed at an assumed age. renderSet compares them with the
  // names in the combination and lists them as left out.
  std::set<std::string> ageChecked;
};

// Makes one card per item, where likes[i] belongs to items[i]. An item takes one of three paths: a
// single age question for a drug split by age, a calculation at an assumed licence age, or the
// line or omission already in the result. Items whose drug is unknown are skipped.
Cards setDrugCards(const CardCtx& k, const std::vector<SetItem>& items,
                   const std::vector<const Product*>& likes) {
  Cards out;
  const ScreenCtx& c = k.c;
  // splitDone allows one age card per drug, and shownSummaries drops a later item whose summary
  // line would read the same.
  std::set<std::string> splitDone, shownSummaries;
  // Counts over all items of the set, not the items passed in, which may already be narrowed to
  // the patient.
  std::set<std::string> split = ageSplitDrugs(k.set.items);
  std::string cards;
  for (size_t i = 0; i < items.size(); ++i) {
    const SetItem& item = items[i];
    const Drug* d = findDrug(c.data, item.drug);
    if (!d) continue;
    const RxLine* line = lineOfDrug(k.result, d->id);
    const RxOmitted* om = omissionOf(k.result, *d);
    std::string role = item.alt ? "대신" : item.addon ? "추가" : item.choice ? "택1" : "";
    std::string roleTag = role.empty() ? "" : "<span class=\"tag\">" + esc(role) + "</span> ";
    // True only when the drug has no line at all and its omission reason contains the age phrase;
    // an omission for another reason keeps its own text.
    bool ageNeeded = !line && om && has(om->reason, kAgeNeeded);
    std::string name = drugNameKo(c.data.drugs, d->id);
    // With no age and two or more items for the drug, no single dose can be chosen, so one card
    // lists every item's label below the age question.
    if (ageNeeded && !c.rx.ageMonths && split.count(d->id)) {
      // insert reports false from the drug's second item on; the first card already holds all the
      // labels.
      if (!splitDone.insert(d->id).second) continue;
      std::vector<std::string> labels;
      for (auto& it : k.set.items)
        if (it.drug == d->id) {
          const Regimen* r = regimenOf(*d, it.regimen);
          labels.push_back(!it.label.empty() ? it.label : r ? r->label : "");
        }
      std::string key = "dcard:" + d->id + ":age";
      std::string list = "<ul>";
      for (auto& l : labels) list += "<li>" + esc(strip(l)) + "</li>";
      list += "</ul>";
      cards += "<details class=\"dcard off\" data-key=\"" + esc(key) + "\"" + (c.openSecs.count(key) ? " open" : "") +
               "><summary>" + roleTag + "<b>" + esc(d->name_ko) +
               "</b> <span class=\"muted\">· 나이에 따라 용량이 다름</span> <span class=\"tag\">나이 넣기</span>" +
               ui::icon("chevron", 16) + "</summary>" +
               askAgeHtml("나이에 따라 용량이 다릅니다 — 나이를 넣으면 계산", k.askAge) + list + "</details>";
      continue;
    }
    RxPatient cardPt = k.calc ? *k.calc : c.rx;
    std::string ageQ, ageTag;
    const RxLine* shown = line;
    // Declared outside the block below because shown may point into its lines until the card is
    // finished.
    std::optional<RxResult> own;
    // An assumed age is tried only with a weight that is not estimated and with no age known.
    if (ageNeeded && c.rx.weightKg && !c.rx.weightEstimated && !c.rx.ageMonths && k.calc) {
      // A single age contraindication that is not soft rules out the assumed age for this drug.
      bool hard = std::any_of(d->age_contra.begin(), d->age_contra.end(), [](const AgeContra& a) { return !a.soft; });
      const Regimen* r = regimenOf(*d, item.regimen);
      if (!hard && r) {
        // Finds the lowest start among the age bands. The flag lets the first band replace the
        // initial 0, which would otherwise stay the minimum; bands without a start are ignored.
        double bandMin = 0;
        bool first = true;
        for (auto& b : r->age_bands)
          if (b.min_months && (first || *b.min_months < bandMin)) bandMin = *b.min_months, first = false;
        // The highest of the floors wins, so the assumed age satisfies them all: drug 6, regimen
        // 24 and lowest band 12 give 24 months.
        double assumed = std::max({d->min_age_months.value_or(0), r->min_age_months.value_or(0), bandMin});
        // Zero means no floor is recorded, so there is nothing to assume; a floor of 144 months
        // (12 years) or more is not assumed either.
        if (assumed > 0 && assumed < 144) {
          // Computes the item alone in a copy of the set. Its choice, alternative and add-on marks
          // are cleared so that it is built as a plain item, and the original set stays untouched.
          Set one = k.set;
          SetItem only = item;
          only.choice.reset();
          only.alt = only.addon = false;
          one.items = {only};
          one.combo.clear();
          RxPatient at = *k.calc;
          at.ageMonths = assumed;
          own = buildSetRx(one, c.data.drugs, at, c.rxc);
          // If even the assumed age yields no line, the card stays an "off" card with the omission
          // reason and the drug is not recorded as age-checked.
          if (!own->lines.empty()) {
            shown = &own->lines.front();
            cardPt = at;
            ageTag = "<span class=\"tag warn\">허가 연령 확인 — 나이 넣기</span>";
            ageQ = askAgeHtml(formatAge(assumed) + " 이상 허가 용법으로 계산했습니다 — 나이를 넣으면 확정", k.askAge);
            out.ageChecked.insert(name);
          }
        }
      }
    }
    std::string summary = roleTag;
    if (shown) {
      std::string s = summaryOf(c, *shown, d->name_ko);
      // Skips the item when an earlier card has the same name, product, amount, frequency and
      // days.
      if (!shownSummaries.insert(s).second) continue;
      summary += s;
    } else {
      const Regimen* r = regimenOf(*d, item.regimen);
      summary += "<b>" + esc(d->name_ko) + "</b> <span class=\"muted\">· " +
                 (om ? "빠짐 — " + esc(om->reason) : esc(strip(!item.label.empty() ? item.label : r ? r->label : ""))) +
                 "</span>";
    }
    summary += ageTag;
    std::string tail;
    if (c.safety && c.safety->dur() && shown)
      if (const Product* p = lineProduct(*d, *shown)) tail = ui::durTailHtml(c.safety->dur()->productTags(*p, c.entered.ageMonths), c.pregnant);
    // The same key is looked up in openSecs, so a card the user opened stays open when the screen
    // is rendered again.
    std::string key = "dcard:" + d->id + ":" + item.regimen;
    cards += std::string("<details class=\"dcard") + (shown ? "" : " off") + "\" data-key=\"" + esc(key) + "\"" +
             (c.openSecs.count(key) ? " open" : "") + "><summary>" + summary + tail + ui::icon("chevron", 16) + "</summary>" +
             ageQ + renderSetItem(c, *d, item, cardPt, i < likes.size() ? likes[i] : nullptr) +
             liquidAltHtml(c, d->id, &cardPt) + "</details>";
  }
  if (!cards.empty()) out.html = "<section class=\"sec set-cards\"><h2>약</h2>" + cards + "</section>";
  return out;
}

// Collects candidates in order of priority: the sets among the rows the screen was opened from,
// then child sets sharing an alias with this one. The second group is added only while the age is
// unknown and this set is not itself a child set.
std::string otherCombosHtml(const ScreenCtx& c, const Set& set, const std::vector<Hit>& openHits) {
  std::vector<const Set*> list;
  auto add = [&](const Set* s) {
    // Drops null, the current set and repeats. Comparing pointers works because both sources point
    // into c.data.sets.
    if (s && s->id != set.id && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
  };
  auto byId = [&](const std::string& id) -> const Set* {
    for (auto& s : c.data.sets)
      if (s.id == id) return &s;
    return nullptr;
  };
  for (auto& h : openHits)
    if (h.kind == "set") add(byId(h.id));
  if (!c.rx.ageMonths && std::string(setPopulation(set)) != "child")
    for (auto& s : c.data.sets)
      if (std::string(setPopulation(s)) == "child")
        for (auto& a : s.aliases)
          if (std::find(set.aliases.begin(), set.aliases.end(), a) != set.aliases.end()) {
            add(&s);
            // One shared alias is enough; go on to the next set.
            break;
          }
  std::vector<std::string> rows;
  // Shows at most three, so with three sets from the opening rows no child set appears.
  for (size_t i = 0; i < list.size() && i < 3; ++i)
    rows.push_back(ui::rowBtn("set:" + list[i]->id, esc(list[i]->name), esc(comboLine(setCombo(*list[i], c.data.drugs)))));
  return ui::rowsHtml("다른 조합", rows, c.openSecs);
}

}  // namespace

std::set<std::string> setExclusions(bool pregnant, const std::set<std::string>& tableExclusion,
                                    const std::set<std::string>& pregnancyNsaids, const std::set<std::string>& pregnancyBanned) {
  std::set<std::string> out = tableExclusion;
  if (pregnant) {
    out.insert(pregnancyNsaids.begin(), pregnancyNsaids.end());
    out.insert(pregnancyBanned.begin(), pregnancyBanned.end());
  }
  return out;
}

// Applies the condition before removing drugs, the same order as renderSet; both have to stay
// alike or other callers would compute a different set than the screen shows.
Set setForScreen(const ScreenCtx& c, const Set& set, const std::set<std::string>& exclude) {
  Set s = setForCondition(set, conditionOf(c.pregnant, c.lactating)).set;
  return exclude.empty() ? s : withoutDrugs(s, exclude);
}

std::vector<std::string> pregFirst(const std::vector<std::string>& notes, bool pregOrLact) {
  if (!pregOrLact) return notes;
  std::vector<std::string> first, rest;
  for (auto& n : notes) {
    bool p = false;
    // Only the start of a note counts; a note that mentions pregnancy further on stays in the
    // second group.
    for (const char* w : {"임신", "임부", "임산부", "임신부", "수유"}) p = p || begins(n, w);
    (p ? first : rest).push_back(n);
  }
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

std::set<std::string> ageSplitDrugs(const std::vector<SetItem>& items) {
  std::map<std::string, int> n;
  for (auto& i : items) ++n[i.drug];
  std::set<std::string> out;
  // Items A, A, B give {A}.
  for (auto& [id, k] : n)
    if (k >= 2) out.insert(id);
  return out;
}

std::string askAgeHtml(const std::string& text, bool fieldOpen) {
  std::string h = "<section class=\"ask-age\" aria-label=\"나이\"><p>" + esc(text) + "</p><div class=\"choice\">";
  // The chips carry months, whereas the free field below is marked as years by data-age-unit, so a
  // reader of these values has to convert the latter.
  const std::pair<int, const char*> chips[] = {{6, "6개월"}, {12, "1세"}, {24, "2세"}, {60, "5세"}, {120, "10세"}};
  for (auto& [m, t] : chips)
    h += "<button type=\"button\" class=\"chip sm\" data-age=\"" + std::to_string(m) + "\">" + t + "</button>";
  if (fieldOpen)
    h += "<label class=\"pchip\"><input type=\"number\" step=\"0.5\" min=\"0\" data-age-input=\"\" data-age-unit=\"y\" "
         "placeholder=\"나이\" aria-label=\"나이 세\"> 세</label>";
  else
    h += "<button type=\"button\" class=\"chip sm ghost\" data-ask-age=\"\">직접</button>";
  return h + "</div></section>";
}

// Narrows the set by condition and exclusions, computes the prescription, and renders the cards
// before the combination block because the block needs their ageChecked names. The rest of the
// page follows in display order. Calculations use the narrowed s, while the title, flags, notes
// and sources come from the original set.
SetScreenOut renderSet(const ScreenCtx& c, const Set& set, const SetScreenIn& in) {
  SetScreenOut out;
  std::optional<RxPatient> calc = effectivePatient(set, c.rx);
  auto cond = conditionOf(c.pregnant, c.lactating);
  SetForCondition sfc = setForCondition(set, cond);
  Set s = in.exclude.empty() ? sfc.set : withoutDrugs(sfc.set, in.exclude);
  // The days chosen on screen win; without them a chronic set gets 30, and any other set gets
  // none.
  std::optional<double> days = c.rxDays ? c.rxDays : set.chronic ? std::optional<double>(30) : std::nullopt;
  RxBuildOptions bo;
  bo.days = days;
  RxResult result = buildSetRx(s, c.data.drugs, c.rx, c.rxc, bo);
  AnswerPieces a = rxAnswer(c, result, "set", nullptr);
  // May be shorter than s.items, so an index into one list must not be used on the other.
  std::vector<SetItem> items = calc ? itemsForPatient(s, *calc) : s.items;

  // The product of an earlier line of the same drug, per screen item.
  std::vector<const Product*> likes(items.size(), nullptr);
  if (c.rxc.pick) {
    // Each pick is indexed by position in s.items, while likes follows items. The two are
    // therefore matched by drug, regimen and label instead of by position.
    auto picks = setFamilyPicks(s, c.data.drugs, calc ? *calc : c.rx, c.rxc.pick);
    for (size_t i = 0; i < items.size(); ++i)
      for (auto& [idx, p] : picks)
        if (idx < s.items.size() && s.items[idx].drug == items[i].drug && s.items[idx].regimen == items[i].regimen &&
            s.items[idx].label == items[i].label)
          likes[i] = p;
  }

  // The cards first: they decide which drugs were computed at an assumed age.
  Cards cards = setDrugCards(CardCtx{c, s, result, calc, in.askAge}, items, likes);
  out.ageChecked = cards.ageChecked;
  SetCombination combo = setCombo(s, c.data.drugs, items);
  bool lines = !result.lines.empty();

  // The combination block.
  std::string block;
  // A condition note replaces the whole combination block, including the warnings, stop message,
  // dose rows and copy buttons.
  if (sfc.note) {
    block = ui::ansMsg("empty", ui::alertIcon() + esc(*sfc.note) + " · 아래 '임신 · 수유'");
  } else {
    std::string head = "처방 조합";
    if (lines) {
      std::string pt = result.patient;
      // Shortens the estimate mark for the heading, so " (나이로 추정)" becomes " 추정".
      if (size_t at = pt.find(" (나이로 추정)"); at != std::string::npos) pt.replace(at, std::string(" (나이로 추정)").size(), " 추정");
      head += " · " + pt;
      if (c.pregnant) head += " · 임신" + (c.gestWeeks ? " " + std::to_string(*c.gestWeeks) + "주" : std::string());
      if (c.lactating) head += " · 수유";
    }
    block = "<section class=\"ans combo\" aria-label=\"처방 조합\"><div class=\"ans-name\">" + esc(head) + "</div>";
    block += "<p class=\"combo-line\">" + esc(comboLine(combo)) + "</p><dl class=\"combo-dl\">";
    if (!combo.alts.empty()) {
      // Five alternatives show the first three and then "외 2".
      std::vector<std::string> f(combo.alts.begin(), combo.alts.begin() + std::min<size_t>(3, combo.alts.size()));
      block += "<dt>대신</dt><dd>" + esc(join(f, " · ")) +
               (combo.alts.size() > 3 ? " 외 " + std::to_string(combo.alts.size() - 3) : "") + "</dd>";
    }
    if (!combo.addons.empty()) block += "<dt>추가(조건부)</dt><dd>" + esc(join(combo.addons, " · ")) + "</dd>";
    // Left out: the omitted drugs of the combination, and the drugs shown only at an assumed age.
    std::vector<std::string> gone;
    for (auto& o : result.omitted) {
      // Omission names may carry a suffix after " —", while the combination holds plain names, so
      // the suffix is cut before comparing.
      std::string nm = cut(o.name, " —");
      // Age-checked drugs are skipped here because they are appended below with their own reason;
      // otherwise they would be listed twice.
      if (std::find(combo.names.begin(), combo.names.end(), nm) == combo.names.end() || out.ageChecked.count(nm)) continue;
      gone.push_back(nm + " (" + o.reason + ")");
    }
    for (auto& nm : out.ageChecked) gone.push_back(nm + " (" + kAgeCheckReason + ")");
    if (!gone.empty()) {
      std::vector<std::string> f(gone.begin(), gone.begin() + std::min<size_t>(2, gone.size()));
      block += "<dt>빠짐</dt><dd>" + esc(join(f, " · ")) + (gone.size() > 2 ? " 외 " + std::to_string(gone.size() - 2) : "") + "</dd>";
    }
    block += "</dl>";
    // Warnings: the condition's own, else every line's (a later line's contraindication must show too).
    std::vector<std::string> warns;
    // The entries of warns are finished HTML and are printed without another esc, so plain text
    // has to be escaped before it is added.
    if (sfc.warn) warns.push_back(esc(*sfc.warn));
    else
      for (auto& l : result.lines) {
        std::string w = condWarn(c, l);
        if (w.empty()) continue;
        // The drug's name is put in front only when several lines make it unclear which one the
        // warning concerns.
        std::string item = result.lines.size() > 1 ? "<b>" + esc(drugNameKo(c.data.drugs, l.drugId)) + "</b> " + w : w;
        if (std::find(warns.begin(), warns.end(), item) == warns.end()) warns.push_back(item);
      }
    for (auto& w : warns) block += "<p class=\"ans-warn\">● " + w + "</p>";
    if (!c.weightNote.empty() && lines) block += "<p class=\"ans-note\">▲ " + esc(c.weightNote) + "</p>";
    // The stop message appears whether or not there are lines, and the button is added only when
    // the stop names a link.
    if (result.stop)
      block += "<p class=\"ans-warn\">● " + esc(*result.stop) + (result.stopLink ? " " + linkButton(c.data, *result.stopLink) : "") + "</p>";
    if (!result.renalStops.empty()) {
      std::vector<ui::RenalStop> stops;
      for (auto& st : result.renalStops) stops.push_back({st.name, st.renal});
      block += ui::renalStopsHtml(stops);
    }
    std::vector<std::string> noLiqNames;
    if (lines) {
      block += "<div class=\"combo-rows\">";
      for (auto& l : result.lines) {
        auto nl = noLiq(c, l);
        if (nl) noLiqNames.push_back(nl->name);
        std::string what = nl ? esc(nl->name) + " <b class=\"rx-amt\">" + esc(l.mg.value_or(nl->amount)) + "</b>"
                              : esc(pshort(c, l)) + " <b class=\"rx-amt\">" + esc(l.amount) + "</b>";
        // An optional line gets "필요시" appended unless its frequency already contains the word.
        std::string how = esc(l.freq) + (l.days ? " · " + esc(*l.days) : "") +
                          (l.optional && !has(l.freq, "필요시") ? " · 필요시" : "");
        block += "<p class=\"combo-row\">" + what + " <span class=\"muted\">" + how + "</span></p>";
      }
      block += "</div>";
      if (!noLiqNames.empty())
        block += "<p class=\"ans-note\">▲ " + esc(join(noLiqNames, " · ")) + ": 물약 제품 없음 — 아래 액상 제품 보기</p>";
      block += "<div class=\"ans-btns\"><button type=\"button\" class=\"ans-copy\" data-copy-rx=\"\" "
               "title=\"처방 문구 복사 (제품 · 용량 · 근거 포함)\">처방 복사</button><button type=\"button\" class=\"ans-emr\" "
               "data-copy-emr=\"\" title=\"EMR 입력 형식 — 약마다 한 줄\">EMR 처방명</button>";
      block += std::string("<button type=\"button\" class=\"ans-more") + (c.toolsOpen ? " on" : "") +
               "\" data-more-tools=\"\" aria-label=\"더 보기\" aria-expanded=\"" + (c.toolsOpen ? "true" : "false") +
               "\">⋯</button></div>";
    } else {
      // Without a computed line there are no doses to copy, so the buttons offer the ingredient
      // line and a way to enter the weight instead.
      block += "<div class=\"ans-btns\"><button type=\"button\" class=\"ans-copy\" data-copy-combo=\"" + esc(set.id) +
               "\" title=\"성분명 줄 그대로 복사\">조합 복사</button><button type=\"button\" class=\"ans-emr\" "
               "data-ask-weight=\"\" title=\"체중을 넣으면 약마다 용량\">용량 보기</button></div>";
    }
    if (!combo.prn.empty()) block += "<p class=\"muted\">필요시 약(" + esc(join(combo.prn, " · ")) + ")은 증상이 불편할 때만</p>";
    // The weight question while the weight is what the result still needs.
    bool needsWeight = (result.needInput || (result.missing && !result.missing->empty())) &&
                       (!result.missing || std::find(result.missing->begin(), result.missing->end(),
                                                                         "체중") != result.missing->end());
    // A stop suppresses the question.
    if (needsWeight && !result.stop) block += ui::askWeightHtml("체중을 알려 주세요", c.askWeight);
    block += "</section>";
  }

  std::string h = "<article class=\"doc v4\" data-kind=\"set\">";
  ui::Head head;
  head.title = set.name;
  h += ui::headHtml(head);
  if (set.context) h += "<p class=\"set-context\">" + esc(strip(*set.context)) + "</p>";
  h += block;
  // Every line without a liquid product gets its alternatives right after the block, where the
  // note in the block points.
  for (auto& l : result.lines)
    if (noLiq(c, l)) h += liquidAltHtml(c, l.drugId, calc ? &*calc : nullptr);
  // A set for all ages can produce lines before any age or weight is given, so the weight is asked
  // for here in case the patient is a child.
  if (std::string(setPopulation(set)) == "all" && !c.hasAgeOrWeight && lines)
    h += ui::askWeightHtml("소아면 체중을 알려 주세요", c.askWeight);
  if (c.safety && c.safety->dur()) {
    std::vector<SetPairItem> pairItems;
    for (auto& it : s.items) {
      const Drug* d = findDrug(c.data, it.drug);
      if (!d) continue;
      // An alternative without a choice of its own borrows the choice of another item of the same
      // drug, so that setPairs receives the same group for both. If several items carry one, the
      // last wins.
      std::optional<std::string> only = it.choice;
      if (!only && it.alt)
        for (auto& other : s.items)
          if (other.drug == it.drug && other.choice) only = other.choice;
      pairItems.push_back({d->name_ko, c.safety->dur()->codesOf("drug", d->id), only});
    }
    h += ui::setPairAlertHtml(c.safety->dur()->setPairs(pairItems), ui::alertIcon());
  }
  if (c.toolsOpen && lines) h += toolRow(c, set.chronic, days);
  h += cards.html;
  // The link to the fluid calculation is tied to these two set ids; renaming either set would drop
  // it.
  if (set.id == "set_gastroenteritis" || set.id == "pc_acute_gastroenteritis_adult")
    h += "<p>못 먹으면 IV — <button type=\"button\" class=\"link\" data-open=\"card:maintenance_fluids\">유지 수액 · 볼루스 계산</button></p>";
  // Flags marked stop are left out of this list. The others are tested against the entered age and
  // weight, not an estimated or assumed one.
  for (auto& f : set.flags)
    if (!f.stop && evalWhen(f.when, c.entered.ageMonths, c.entered.weightKg))
      h += "<p class=\"muted set-flag\">" + esc(strip(f.text)) + (f.link ? " " + linkButton(c.data, *f.link) : "") + "</p>";
  h += otherCombosHtml(c, set, in.openHits);
  h += a.rest;

  std::vector<ui::Section> secs;
  ui::Section about = ui::section("about", "설명", "설명 · 메모");
  auto notes = pregFirst(set.notes, c.pregnant || c.lactating);
  about.n = notes.size();
  about.empty = set.summary.empty() && notes.empty();
  if (!set.summary.empty()) about.body += "<p>" + esc(strip(set.summary)) + "</p>";
  if (!notes.empty()) {
    about.body += "<ul>";
    for (auto& n : notes) {
      // Highlighting depends on pregnancy alone; while only lactating, the notes are reordered but
      // not highlighted.
      bool hl = c.pregnant && (begins(n, "임신") || begins(n, "임부") || begins(n, "임산부") || begins(n, "수유"));
      about.body += std::string("<li") + (hl ? " class=\"hl\"" : "") + ">" + esc(strip(n)) + "</li>";
    }
    about.body += "</ul>";
  }
  secs.push_back(about);
  // A section of plain lines (their source names folded out), counted on its right.
  auto lineSection = [&](const char* id, const char* toc, const char* title, const Texts& texts, bool danger) {
    ui::Section sec = ui::section(id, toc, title);
    sec.n = texts.size();
    sec.empty = texts.empty();
    sec.danger = danger && !sec.empty;
    if (!sec.empty) {
      sec.body = danger ? "<ul class=\"danger\">" : "<ul>";
      for (auto& t : texts) sec.body += "<li>" + esc(strip(t)) + "</li>";
      sec.body += "</ul>";
    }
    secs.push_back(sec);
  };
  lineSection("red", "의뢰", "이럴 땐 의뢰 · 재평가", set.red_flags, true);
  lineSection("fu", "경과", "경과 · 재방문", set.followup, false);
  ui::Section preg = ui::section("preg", "임부", "임신 · 수유");
  std::vector<std::string> pregLines;
  // Matches the words anywhere in the text, unlike pregFirst, which looks only at the beginning.
  auto pregWord = [](const std::string& t) { return has(t, "임신") || has(t, "임부") || has(t, "수유") || has(t, "모유"); };
  // Reads the original set's items, so the pregnancy label of a drug removed from the calculation
  // is still listed. An unknown drug is shown by its id.
  for (auto& it : set.items)
    if (pregWord(it.label)) {
      const Drug* d = findDrug(c.data, it.drug);
      pregLines.push_back((d ? d->name_ko : it.drug) + ": " + strip(it.label));
    }
  for (auto& n : set.notes)
    if (pregWord(n)) pregLines.push_back(strip(n));
  preg.empty = pregLines.empty();
  if (!preg.empty) {
    preg.body = "<ul>";
    for (auto& l : pregLines) preg.body += "<li>" + esc(l) + "</li>";
    preg.body += "</ul>";
  }
  secs.push_back(preg);
  if (a.omSec) secs.push_back(*a.omSec);
  // The table of contents and the sections are built from the same list, so every section must be
  // added before this point.
  h += ui::tocHtml(secs);
  h += ui::moreHtml(secs, "", c.openSecs);
  h += ui::evHtml(set.sources, c.data.sources, set.review.date.value_or(""), c.links, "", {}, c.openSecs);
  h += c.seams.reportLine("set:" + set.id);
  h += c.seams.aiBox("set:" + set.id);
  out.html = h + "</article>";

  // The prescription and its copy text are handed over only when rxAnswer says to keep them;
  // otherwise those fields keep their defaults.
  if (a.keepRx) {
    out.rx = result;
    std::string copy = result.copyText;
    // A drug shown only at an assumed age is never copied silently.
    for (auto& nm : out.ageChecked) copy += "\n빠짐: " + nm + " (" + kAgeCheckReason + ")";
    // The copied text ends with one "빠짐" line per age-checked drug, so the reader sees that its
    // dose is absent.
    out.copyText = copy;
    out.textRx = result;
  }
  out.answer = a.answer;
  // With no computed line, the block's own text serves as the message; with lines the message
  // stays empty.
  out.message = lines ? std::string() : ui::textOf(block);
  return out;
}

}  // namespace tivra
