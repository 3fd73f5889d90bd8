// Whole prescriptions of sets and drug screens (see build.h).
#include "lib/rx/build.h"

#include <algorithm>
#include <map>
#include <set>

#include "lib/calc/patient.h"
#include "lib/calc/regimen.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"
#include "lib/rx/line.h"
#include "lib/rx/texts.h"
#include "lib/rx/words.h"
#include "lib/set/setflag.h"

namespace tivra {
namespace {

// The pointer points into the caller's vector, so it holds only while that vector lives and is not
// changed. An unknown id gives null.
const Drug* findDrug(const std::vector<Drug>& drugs, const std::string& id) {
  for (const auto& d : drugs)
    if (d.id == id) return &d;
  return nullptr;
}

// An id the drug does not have falls back to its first regimen; null comes back only when it has
// none.
const Regimen* itemRegimen(const Drug& d, const std::string& id) {
  for (const auto& r : d.regimens)
    if (r.id == id) return &r;
  return d.regimens.empty() ? nullptr : &d.regimens.front();
}

bool kidneyEntered(const RxPatient& p) {
  RenalStatus s = renalStatus(renalPatientOf(p));
  return s.entered && !s.child;
}

void addUnique(std::vector<std::string>& to, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
}

// A set item with the index it has in the stored set.
struct Item {
  SetItem item;
  // The position in set.items, kept because filtering by population shifts positions and
  // setFamilyPicks has to report the stored one.
  size_t index;
};

bool isNsaid(const Drug* d) {
  static const JsRegex nsaid = JsRegex::literal("NSAID", "i");
  return d && d->class_ && nsaid.test(*d->class_);
}

void appendLabel(std::string& label, const std::string& add) { label = label.empty() ? add : label + " — " + add; }

// An older patient with reduced kidney function gets acetaminophen first and the NSAIDs as alternatives.
void elderlyAnalgesics(std::vector<Item>& items, const std::vector<Drug>& drugs, const RxPatient& p) {
  if (!p.ageMonths || *p.ageMonths < ELDERLY_ANALGESIC_MONTHS) return;
  RenalStatus s = renalStatus(renalPatientOf(p));
  // Either measure below the limit is enough; one that is absent does not count as low.
  bool low = (s.egfr && *s.egfr < ELDERLY_KIDNEY_BELOW) || (s.crcl && *s.crcl < ELDERLY_KIDNEY_BELOW);
  if (!low) return;
  auto apap = std::find_if(items.begin(), items.end(), [](const Item& i) { return i.item.drug == "acetaminophen"; });
  auto nsaidMain = [&](const Item& i) { return !i.item.alt && !i.item.addon && isNsaid(findDrug(drugs, i.item.drug)); };
  // Nothing changes unless the set holds both acetaminophen and an NSAID that is a main item,
  // since otherwise there is nothing to swap.
  if (apap == items.end() || std::none_of(items.begin(), items.end(), nsaidMain)) return;
  std::optional<std::string> group;
  for (auto& i : items) {
    if (i.item.drug != "acetaminophen" || i.item.addon) continue;
    if (!i.item.choice) i.item.choice = "_analgesic_elderly";
    // The first acetaminophen item that is not an add-on lends its choice to the NSAIDs below.
    // Sharing one choice puts them all into one group in groupsOf, so the set gives one main
    // analgesic and lists the others beside it.
    if (!group) group = i.item.choice;
    i.item.alt = false;
    appendLabel(i.item.label, "고령 · 신기능: NSAID 대신 먼저");
  }
  // Acetaminophen present only as an add-on cannot take the lead, so the NSAIDs stay main items.
  if (!group) return;
  for (auto& i : items) {
    if (!nsaidMain(i)) continue;
    i.item.choice = group;
    i.item.alt = true;
    appendLabel(i.item.label, "고령 · 신기능 주의");
  }
}

// Items grouped by choice (else "_{drug}"), groups in order of first appearance.
std::vector<std::pair<std::string, std::vector<Item>>> groupsOf(const std::vector<Item>& items) {
  std::vector<std::pair<std::string, std::vector<Item>>> groups;
  for (const auto& i : items) {
    // Items of the same drug without a choice share one key, so the second becomes an alternative
    // to the first and not another main line.
    std::string key = i.item.choice ? *i.item.choice : "_" + i.item.drug;
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == key; });
    if (g == groups.end()) {
      groups.push_back({key, {}});
      // push_back may move the storage and invalidate g, so it is taken again from the new end.
      g = groups.end() - 1;
    }
    g->second.push_back(i);
  }
  return groups;
}

std::string populationOf(const RxPatient& p) { return isChildPatient(p.ageMonths, p.weightKg) ? "child" : "adult"; }

// Works on copies, so the changes made by elderlyAnalgesics never reach the stored set. An item
// without a population is kept for everyone.
std::vector<Item> preparedItems(const Set& set, const std::vector<Drug>& drugs, const RxPatient& p) {
  std::vector<Item> items;
  std::string pop = populationOf(p);
  for (size_t i = 0; i < set.items.size(); ++i)
    if (!set.items[i].pop || *set.items[i].pop == pop) items.push_back({set.items[i], i});
  elderlyAnalgesics(items, drugs, p);
  return items;
}

RxResult needInputResult(const std::string& title, const RxPatient& p) {
  RxResult r = finish(title, patientText(p), {}, {}, {});
  r.needInput = NEED_INPUT;
  r.missing = std::vector<std::string>{"나이", "체중"};
  return r;
}

}  // namespace

// A known age decides alone, and weight is looked at only without one. The age limit is inclusive
// while the weight must be above its limit; with neither the answer is false.
bool adultForRx(const RxPatient& p) {
  if (p.ageMonths) return *p.ageMonths >= ADULT_RX_MONTHS;
  return p.weightKg && *p.weightKg > ADULT_RX_KG;
}

// The adult mark wins over an id or label that reads like a child's.
bool childRegimen(const Regimen& r) {
  if (r.adult) return false;
  return startsWith(r.id, "child_") || startsWith(r.label, "소아") || startsWith(r.label, "영아") ||
         startsWith(r.label, "신생아");
}

// The text asking for age or weight must be tested first, because it also contains the phrase for
// weight alone. The "입력 필요" in the short reasons is what buildSetRx later searches for. Other
// texts are cut at the first " — ".
std::string reasonOf(const std::string& t) {
  if (contains(t, "나이나 체중을 입력")) return "나이·체중 입력 필요";
  if (contains(t, "나이를 입력")) return "나이 입력 필요";
  if (contains(t, "체중을 입력")) return "체중 입력 필요";
  return before(t, " — ");
}

void applyDays(std::vector<RxLine>& lines, std::optional<double> days) {
  if (!days) return;
  static const JsRegex weekly = JsRegex::literal("^\\d+주 1회");
  for (auto& l : lines) {
    // A length in days is not added to a line that has its own, nor to infusions over hours,
    // single doses, and weekly or monthly schedules. "1일 3회" with 7 days gets "7일", while "2주 1회"
    // is left alone.
    if (l.days || contains(l.freq, "시간에 걸쳐") || startsWith(l.freq, "1회") || startsWith(l.freq, "주 1회") ||
        weekly.test(l.freq) || startsWith(l.freq, "월 1회"))
      continue;
    // A line with a following step gets "총" before the number, since the days then cover the whole
    // course.
    l.days = (l.then ? "총 " : "") + jsPlainString(*days) + "일";
  }
}

std::optional<RxPatient> effectivePatient(const Set& set, const RxPatient& p) {
  if (p.ageMonths || p.weightKg) return p;
  // Without age and weight a child set cannot be dosed, so no patient is returned. For other sets
  // the patient is taken as an adult, with age and weight still empty.
  if (std::string(setPopulation(set)) == "child") return std::nullopt;
  RxPatient a = p;
  a.adult = true;
  return a;
}

// Filters by population only and returns the items as stored, without the analgesic change that
// preparedItems makes.
std::vector<SetItem> itemsForPatient(const Set& set, const RxPatient& p) {
  std::string pop = populationOf(p);
  std::vector<SetItem> out;
  for (const auto& i : set.items)
    if (!i.pop || *i.pop == pop) out.push_back(i);
  return out;
}

// Tries each regimen, or just the one in opts, and sorts the outcomes into lines, kidney stops and
// omissions with a reason. Only when no line results does it work out which inputs would help.
RxResult buildDrugRx(const Drug& drug, const RxPatient& given, const RxContext& ctx, const RxBuildOptions& opts) {
  RxPatient p = given;
  std::vector<const Regimen*> regimens;
  if (opts.regimen)
    regimens.push_back(opts.regimen);
  else
    for (const Regimen& r : drug.regimens) regimens.push_back(&r);
  bool skipWeighed = false;
  if (!p.ageMonths && !p.weightKg) {
    bool anyFixed = std::any_of(regimens.begin(), regimens.end(), [](const Regimen* r) { return regimenIsFixed(*r); });
    // With neither age nor weight only fixed regimens can be written. If there is none, the
    // patient's details are asked for; otherwise the patient is taken as an adult and the other
    // regimens are skipped below.
    if (!anyFixed) return needInputResult(drug.name_ko, p);
    p.adult = true;
    skipWeighed = true;
  }
  std::vector<std::string> refs;
  if (ctx.renal && ctx.renalRefs && kidneyEntered(p)) refs = ctx.renalRefs(drug);
  // Counted before any regimen is skipped, so a single surviving line still carries its regimen's
  // label as context.
  bool several = regimens.size() > 1;
  std::vector<RxLine> lines;
  std::vector<RxOmitted> omitted;
  std::vector<RxRenalStop> stops;
  for (const Regimen* rp : regimens) {
    const Regimen& r = *rp;
    if (skipWeighed && !regimenIsFixed(r)) continue;
    // Regimens named by renalRefs are left out without an entry among the omissions.
    if (std::find(refs.begin(), refs.end(), r.id) != refs.end()) continue;
    std::string label = several ? r.label : drug.name_ko;
    if (adultForRx(p) && childRegimen(r)) {
      omitted.push_back({label, CHILD_REGIMEN_REASON, {std::nullopt, r.label}});
      continue;
    }
    RxLineOptions o;
    if (several) o.context = r.label;
    RxLine line = rxLineFor(drug, r, p, ctx, o);
    // A blocked line goes to the kidney stops if it carries a kidney reason, otherwise to the
    // omissions with its text shortened.
    if (line.blocked) {
      if (line.renal)
        stops.push_back({label, *line.renal});
      else
        omitted.push_back({label, reasonOf(*line.blocked), {std::nullopt, r.label}});
      continue;
    }
    lines.push_back(std::move(line));
  }
  // Days must be set before the lines are moved into finish.
  applyDays(lines, opts.days);
  RxResult res = finish(drug.name_ko, patientText(p), std::move(lines), {}, std::move(omitted), "/", std::move(stops));
  if (res.lines.empty() && res.renalStops.empty() && !res.omitted.empty()) {
    std::vector<std::string> names;
    bool all = true;
    for (const auto& o : res.omitted) {
      auto m = missingOfText(o.reason);
      // One omission that no input would cure leaves missing unset, so the inputs are named only
      // when every omitted regimen is waiting for some.
      if (m.empty()) all = false;
      addUnique(names, m);
    }
    if (all) res.missing = names;
  }
  return res;
}

RxResult buildSetRx(const Set& set, const std::vector<Drug>& drugs, const RxPatient& given, const RxContext& ctx,
                    const RxBuildOptions& opts) {
  auto eff = effectivePatient(set, given);
  if (!eff) return needInputResult(set.name, given);
  const RxPatient& p = *eff;
  std::string ptext = patientText(p);
  for (const auto& f : set.flags) {
    // The first stop flag that holds for the patient ends the build with its own text. These are
    // tested before the general refusal of children, so the more specific message wins.
    if (!f.stop || !evalWhen(f.when, p.ageMonths, p.weightKg)) continue;
    RxResult r = finish(set.name, ptext, {}, {}, {});
    r.stop = f.text;
    r.stopLink = f.link;
    return r;
  }
  bool child = isChildPatient(p.ageMonths, p.weightKg);
  if (std::string(setPopulation(set)) == "adult" && child) {
    RxResult r = finish(set.name, ptext, {}, {}, {});
    r.stop = ADULT_SET_REFUSAL;
    return r;
  }
  std::vector<Item> items = preparedItems(set, drugs, p);
  auto groups = groupsOf(items);
  if (ctx.ours)
    for (auto& [key, members] : groups)
      std::stable_partition(members.begin(), members.end(), [&](const Item& i) {
        return ctx.ours(i.item.drug) && !i.item.alt && !i.item.addon;
      });

  std::vector<RxLine> lines;
  std::vector<RxAlternative> alts;
  std::vector<RxOmitted> omitted;
  std::vector<RxRenalStop> stops;
  std::set<std::string> stoppedNames;
  // The product first used for each drug, handed to later lines of the same drug through o.like.
  std::map<std::string, const Product*> like;
  for (const auto& [key, members] : groups) {
    bool hasMain = false;
    // Reasons for blocked members wait here, and are reported only if the group ends without a
    // main line; a working choice makes them irrelevant.
    std::vector<RxOmitted> left;
    for (const auto& m : members) {
      const SetItem& it = m.item;
      const Drug* d = findDrug(drugs, it.drug);
      if (!d || d->regimens.empty()) continue;
      const Regimen* r = itemRegimen(*d, it.regimen);
      RxLineOptions o;
      o.optional = contains(it.label, "필요시");
      auto known = like.find(d->id);
      o.like = known == like.end() ? nullptr : known->second;
      RxLineBuild b = lineFor(*d, *r, p, ctx, o);
      if (b.line.blocked) {
        if (b.line.renal) {
          // insert reports true only the first time, so a drug appearing in several items gives
          // one kidney stop.
          if (stoppedNames.insert(d->name_ko).second) stops.push_back({d->name_ko, *b.line.renal});
        } else {
          left.push_back({d->name_ko, reasonOf(*b.line.blocked), {before(it.label, " —"), r->label}});
        }
        continue;
      }
      // Recorded only for a line that was not blocked, and not overwritten by later items.
      if (known == like.end()) like[d->id] = b.product;
      // The heading stops at the first " —", which also removes the remark that appendLabel joined
      // to a non-empty label. An item without a label uses its group key.
      std::string group = before(it.label.empty() ? key : it.label, " —");
      if (it.addon)
        alts.push_back({group, std::move(b.line), true});
      else if (it.alt || hasMain)
        alts.push_back({group, std::move(b.line), false});
      else {
        lines.push_back(std::move(b.line));
        hasMain = true;
      }
    }
    if (!hasMain) omitted.insert(omitted.end(), left.begin(), left.end());
  }
  applyDays(lines, opts.days);
  for (auto& a : alts) {
    // applyDays takes a vector, so each alternative is moved into a vector of one and back to get
    // the same rule as the main lines.
    std::vector<RxLine> one{std::move(a.line)};
    applyDays(one, opts.days);
    a.line = std::move(one.front());
  }
  RxResult res = finish(set.name, ptext, std::move(lines), std::move(alts), std::move(omitted),
                        set.rx_join.value_or("+"), std::move(stops));
  // The request for input appears only when nothing could be written and every omission is waiting
  // for age or weight. The test for an empty list is needed because all_of is true on one.
  if (res.lines.empty() && !res.omitted.empty() &&
      std::all_of(res.omitted.begin(), res.omitted.end(), [](const RxOmitted& o) { return contains(o.reason, "입력 필요"); })) {
    std::vector<std::string> names;
    for (const auto& o : res.omitted) addUnique(names, missingOfText(o.reason));
    bool age = std::find(names.begin(), names.end(), "나이") != names.end();
    bool weight = std::find(names.begin(), names.end(), "체중") != names.end();
    // The wording follows what is missing: both names give "나이와 체중을", weight alone "체중을".
    std::string what = age && weight ? "나이와 체중을" : age ? "나이를" : "체중을";
    res.needInput = what + " 넣으면 한 줄 처방이 나옵니다 (이 세트는 " + (age ? "나이" : "체중") + "에 따라 약·용량이 달라짐)";
    res.missing = names;
  }
  // An adult is turned away from a child set only if no line came out. The link comes from the
  // first flag that names an adult set.
  if (res.lines.empty() && std::string(setPopulation(set)) == "child" && !child) {
    res.stop = CHILD_SET_ONLY;
    for (const auto& f : set.flags)
      if (namesAdultSet(f)) {
        res.stopLink = f.link;
        break;
      }
  }
  return res;
}

// Walks the same prepared groups as buildSetRx and gives each item the product already chosen for
// its drug earlier in the walk, or null for the first. The numbers returned are positions in the
// stored set, and may be out of order because the walk goes group by group.
std::vector<std::pair<size_t, const Product*>> setFamilyPicks(
    const Set& set, const std::vector<Drug>& drugs, const RxPatient& patient,
    const std::function<const Product*(const Drug&, const Regimen&, const RxPatient&, const Product*)>& pick) {
  std::vector<std::pair<size_t, const Product*>> out;
  auto eff = effectivePatient(set, patient);
  if (!eff) return out;
  const RxPatient& p = *eff;
  const DosePatient dp = rxDosePatient(p);
  std::map<std::string, const Product*> used;
  for (const auto& [key, members] : groupsOf(preparedItems(set, drugs, p))) {
    for (const auto& m : members) {
      auto known = used.find(m.item.drug);
      const Product* like = known == used.end() ? nullptr : known->second;
      // Added before the drug is looked up, so items with an unknown drug or no regimen also get
      // an entry.
      out.push_back({m.index, like});
      const Drug* d = findDrug(drugs, m.item.drug);
      if (!d || d->regimens.empty() || !pick) continue;
      const Regimen* r = itemRegimen(*d, m.item.regimen);
      const Product* chosen = pick(*d, *r, p, like);
      // A titrated regimen is judged by its first step, since that is the dose the patient starts
      // with.
      Regimen body = r->titration.empty() ? *r : titrationRegimen(*r, r->titration.front(), true);
      // Only a product whose dose can be calculated is remembered for later items, and it replaces
      // any earlier one for the drug.
      if (!computeDrugDose(*d, body, dp, chosen).blocked) used[d->id] = chosen;
    }
  }
  return out;
}

}  // namespace tivra
