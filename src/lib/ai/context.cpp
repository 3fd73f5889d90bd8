// Evidence items summarised, numbered and cut to the budget.
#include "lib/ai/context.h"

#include <algorithm>
#include <cmath>

#include "lib/data/json.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

using Items = std::vector<std::string>;

// Builds the numbered evidence text that accompanies a question. askHits picks records from the
// search, buildAskContext puts the open record before them, and itemSummary turns each into headed
// lines. numberLines then splits those lines and tags them, and clipCards cuts the result to the
// budget; numbering comes first, so tags count toward the budget and a cut never shifts a number.
// askContextJson writes the context out, and contextLines maps a tag's number back to its card and
// text.
bool blankText(const std::string& s) { return jsTrim(s).empty(); }

std::string num(double x) { return jsString(x); }

// A number-or-range value: one number, or both joined by "~"; "" when absent.
std::string range(const NumRange& r) {
  if (!r.present()) return "";
  if (*r.lo == *r.hi) return num(*r.lo);
  return num(*r.lo) + "~" + num(*r.hi);
}

std::string join(const Items& items, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

// Collects one text line per heading, such as "경고: a / b". numberLines later takes this form
// apart, so the ": " and " / " separators must stay the same in both places.
struct Lines {
  std::string text;
  // Blank items are dropped, and a heading left with no items adds no line. Callers can therefore
  // pass empty lists and empty strings without checking. A heading longer than 20 characters or
  // containing a colon would not be split by numberLines.
  void add(const std::string& head, const Items& items) {
    Items kept;
    for (const auto& s : items)
      if (!blankText(s)) kept.push_back(s);
    if (kept.empty()) return;
    if (!text.empty()) text += '\n';
    text += head + ": " + join(kept, " / ");
  }
};

// Keeps ids made of S and digits, so "S12" passes and "S12a" does not. The order of first
// appearance is kept and repeats are skipped, also across several calls on the same list.
void addSources(std::vector<std::string>& out, const Items& ids) {
  static const JsRegex sourceId = JsRegex::literal(R"(^S\d+$)");
  for (const auto& id : ids)
    if (sourceId.test(id) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
}

Items opt(const OptText& t) { return t ? Items{*t} : Items{}; }

// The first list is taken by value, so the record it came from is not changed.
Items concat(Items a, const Items& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

EvidenceCard cardSummary(const Card& c) {
  EvidenceCard e{"card:" + c.id, c.number + ". " + c.title, "", {}};
  Items maxima;
  Items rowSources;
  for (const auto& w : c.weight_doses) {
    std::string s = w.label + " " + range(w.per_kg) + " " + w.unit + "/kg";
    if (w.max) s += " (최대 " + num(*w.max) + " " + w.unit + ")";
    if (w.source) {
      s += " [" + *w.source + "]";
      rowSources.push_back(*w.source);
    }
    maxima.push_back(s);
  }
  Items firstPrimary, otherPrimary;
  for (size_t i = 0; i < c.primary.size(); ++i) (i == 0 ? firstPrimary : otherPrimary).push_back(c.primary[i]);
  // The order of these calls is a priority order: clipCards cuts from the end, so the first
  // prescription, maxima and warnings survive longest.
  Lines l;
  l.add("처방", firstPrimary);
  l.add("최대 용량", maxima);
  l.add("경고", c.cautions);
  l.add("1차 처치", otherPrimary);
  l.add("희석", opt(c.dilution));
  l.add("불응 · 2차", c.alternatives);
  l.add("소아", c.pediatric);
  l.add("기전", {c.why});
  e.text = l.text;
  // The card's own sources come first; ids cited only by dose rows follow.
  addSources(e.sources, c.sources);
  addSources(e.sources, rowSources);
  return e;
}

std::string regimenReading(const Regimen& r) {
  Items parts;
  if (!r.label.empty()) parts.push_back(r.label);
  // Just one basis is written even if several are present: per dose goes before per day, and per
  // day before mL/kg.
  if (r.mg_per_kg_dose.present()) parts.push_back(range(r.mg_per_kg_dose) + " mg/kg/회");
  else if (r.mg_per_kg_day.present()) parts.push_back(range(r.mg_per_kg_day) + " mg/kg/일");
  else if (r.ml_per_kg.present()) parts.push_back(range(r.ml_per_kg) + " mL/kg");
  Items bands;
  for (const auto& b : r.age_bands)
    bands.push_back(b.label + " " + range(b.mg_per_dose) + " mg × " + range(b.times_per_day));
  if (!bands.empty()) parts.push_back(join(bands, ", "));
  // A count per day wins over an interval, so the text never states the frequency in both forms.
  if (r.times_per_day.present()) parts.push_back("하루 " + range(r.times_per_day) + "회");
  else if (r.interval_h.present()) parts.push_back(range(r.interval_h) + "시간마다");
  if (r.note) parts.push_back(*r.note);
  return join(parts, " ");
}

std::string regimenMaxima(const Regimen& r) {
  Items m;
  if (r.max_mg_per_dose) m.push_back("1회 최대 " + num(*r.max_mg_per_dose) + " mg");
  if (r.max_mg_per_day) m.push_back("1일 최대 " + num(*r.max_mg_per_day) + " mg");
  if (r.max_mg_per_kg_day) m.push_back("1일 최대 " + num(*r.max_mg_per_kg_day) + " mg/kg");
  // Returning "" rather than the bare label lets Lines::add drop regimens that have no limit.
  if (m.empty()) return "";
  return r.label + " " + join(m, ", ");
}

EvidenceCard drugSummary(const Drug& d) {
  EvidenceCard e{"drug:" + d.id, d.name_ko + " (" + d.name_en + ")", "", {}};
  Items first, others, maxima;
  for (size_t i = 0; i < d.regimens.size(); ++i) {
    (i == 0 ? first : others).push_back(regimenReading(d.regimens[i]));
    // Maxima are gathered from the first regimen and the others alike, so a limit of a later
    // regimen stands near the top even though its reading comes further down.
    maxima.push_back(regimenMaxima(d.regimens[i]));
  }
  Items kind;
  if (d.class_) kind.push_back(*d.class_);
  if (!d.route.empty()) kind.push_back(d.route);
  Lines l;
  l.add("처방", first);
  l.add("최대 용량", maxima);
  l.add("경고", concat(d.contraindications, d.cautions));
  l.add("다른 요법", others);
  l.add("허가 연령", opt(d.min_age_text));
  // With neither class nor route the join is an empty string, which Lines::add leaves out.
  l.add("분류", {join(kind, " · ")});
  e.text = l.text;
  addSources(e.sources, d.sources);
  return e;
}

std::string setItemReading(const SetItem& it, const std::vector<Drug>& drugs) {
  std::string s = it.label.empty() ? "" : it.label + " — ";
  // An id that matches no drug is printed as it is, and no regimen is looked up for it. If both
  // marks are set on an item, "대신" wins over "추가".
  const Drug* drug = nullptr;
  for (const auto& d : drugs)
    if (d.id == it.drug) drug = &d;
  s += drug ? drug->name_ko : it.drug;
  if (drug)
    for (const auto& r : drug->regimens)
      if (r.id == it.regimen) {
        s += " " + r.label;
        break;
      }
  if (it.alt) s += " (대신)";
  else if (it.addon) s += " (추가)";
  return s;
}

EvidenceCard setSummary(const Set& s, const std::vector<Drug>& drugs) {
  EvidenceCard e{"set:" + s.id, s.name, "", {}};
  // The warnings start as a copy of the red flags, and the texts of the set's flags are appended
  // after them.
  Items first, others, warnings = s.red_flags;
  for (size_t i = 0; i < s.items.size(); ++i) (i == 0 ? first : others).push_back(setItemReading(s.items[i], drugs));
  for (const auto& f : s.flags) warnings.push_back(f.text);
  Lines l;
  l.add("처방", first);
  l.add("함께 · 대신", others);
  l.add("경고", warnings);
  l.add("요약", concat(opt(s.context), {s.summary}));
  l.add("메모", s.notes);
  l.add("경과", s.followup);
  e.text = l.text;
  addSources(e.sources, s.sources);
  return e;
}

// Empty pieces are kept: an empty text gives one empty line, and "a\n" gives "a" and an empty
// line. numberLines drops the blank ones itself.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) return out;
    at = nl + 1;
  }
}

}  // namespace

std::string EvidenceItem::kind() const {
  // The case numbers follow the order of the types in ref, so reordering that variant would
  // silently change the kinds reported.
  switch (ref.index()) {
    case 0: return "card";
    case 1: return "drug";
    default: return "set";
  }
}

std::string EvidenceItem::id() const {
  // Dereferences the held pointer, so an item must never carry null. askHits checks for that
  // before it creates one.
  return std::visit([](auto* r) { return r->id; }, ref);
}

EvidenceCard itemSummary(const EvidenceItem& item, const std::vector<Drug>& drugs) {
  if (auto c = std::get_if<const Card*>(&item.ref)) return cardSummary(**c);
  if (auto d = std::get_if<const Drug*>(&item.ref)) return drugSummary(**d);
  return setSummary(*std::get<const Set*>(item.ref), drugs);
}

void numberLines(std::vector<EvidenceCard>& cards, int start) {
  // Splits at the first ": " after a heading of 1 to 20 characters without a colon. A line that
  // doesn't fit is kept whole and gets a single number.
  static const JsRegex headed = JsRegex::literal(R"(^([^:\n]{1,20}): ([\s\S]*)$)");
  // The counter runs on across cards, so a number identifies one line in the whole context. From
  // start 1, "처방: a / b" and "경고: c" become "[L1] 처방: a", "[L2] 처방: b" and "[L3] 경고: c", and the
  // next card begins at L4.
  int n = start;
  for (auto& c : cards) {
    std::vector<std::string> out;
    for (const auto& line : splitLines(c.text)) {
      std::vector<std::string> pieces;
      if (auto m = headed.exec(line)) {
        std::string head = m->u8(1), rest = m->u8(2);
        size_t at = 0;
        while (true) {
          size_t sep = rest.find(" / ", at);
          std::string item = jsTrim(rest.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
          // The heading is repeated on each piece so that a line cited alone still says whether it
          // is a dose or a warning.
          if (!item.empty()) pieces.push_back(head + ": " + item);
          if (sep == std::string::npos) break;
          at = sep + 3;
        }
      } else {
        pieces.push_back(line);
      }
      for (const auto& p : pieces)
        if (!blankText(p)) out.push_back("[L" + std::to_string(n++) + "] " + p);
    }
    c.text = join(out, "\n");
  }
}

void clipCards(std::vector<EvidenceCard>& cards, size_t max) {
  size_t titles = 0;
  for (const auto& c : cards) titles += u16Length(c.title);
  // Titles are paid for first and are never cut. If they alone use up max, the budget is 0 and the
  // card texts are emptied. Lengths are counted in UTF-16 units.
  size_t budget = max > titles ? max - titles : 0;
  std::vector<size_t> need, allow(cards.size(), 0);
  std::vector<bool> open(cards.size(), true);
  for (const auto& c : cards) need.push_back(u16Length(c.text));
  for (size_t i = 0; i < cards.size(); ++i)
    if (need[i] == 0) open[i] = false;
  // Shares the budget evenly and passes on what short cards don't need. With budget 100 and needs
  // 20, 90 and 60, the first share is 33 and gives 20, 33 and 33; the remaining 14 add 7 to each
  // open card, ending at 20, 40 and 40.
  while (budget > 0) {
    size_t openCount = std::count(open.begin(), open.end(), true);
    if (openCount == 0) break;
    size_t share = budget / openCount;
    // Fewer units left than open cards makes the share 0. Without this exit the loop would never
    // end; the few leftover units stay unused.
    if (share == 0) break;
    for (size_t i = 0; i < cards.size(); ++i) {
      if (!open[i]) continue;
      size_t take = std::min(share, need[i] - allow[i]);
      allow[i] += take;
      budget -= take;
      if (allow[i] >= need[i]) open[i] = false;
    }
  }
  for (size_t i = 0; i < cards.size(); ++i) {
    if (allow[i] >= need[i]) continue;
    // One unit of the allowance goes to the ellipsis: 40 allowed means 39 of text plus the mark. A
    // card allowed nothing gets an empty text without a mark.
    cards[i].text = allow[i] == 0 ? "" : u16Slice(cards[i].text, 0, static_cast<long>(allow[i]) - 1) + "…";
  }
}

AskContext buildAskContext(const std::optional<EvidenceItem>& open, const std::vector<EvidenceItem>& searched,
                           const std::vector<Drug>& drugs, std::optional<double> ageMonths,
                           std::optional<double> weightKg) {
  std::vector<EvidenceItem> items;
  auto taken = [&](const EvidenceItem& it) {
    for (const auto& t : items)
      if (t.kind() == it.kind() && t.id() == it.id()) return true;
    return false;
  };
  if (open) items.push_back(*open);
  size_t extra = 0;
  for (const auto& it : searched) {
    // The limit of two counts searched items actually added. The open item doesn't count, and
    // neither does a hit that repeats one already taken.
    if (extra == 2) break;
    if (taken(it)) continue;
    items.push_back(it);
    ++extra;
  }
  AskContext ctx;
  for (const auto& it : items) ctx.cards.push_back(itemSummary(it, drugs));
  numberLines(ctx.cards, 1);
  clipCards(ctx.cards);
  AskPatient p;
  // NaN and infinity are treated as not given. The patient is attached only if at least one usable
  // figure remains.
  if (ageMonths && std::isfinite(*ageMonths)) p.ageMonths = ageMonths;
  if (weightKg && std::isfinite(*weightKg)) p.weightKg = weightKg;
  if (p.ageMonths || p.weightKg) ctx.patient = p;
  return ctx;
}

std::vector<EvidenceItem> askHits(const std::vector<Hit>& hits, size_t max) {
  auto usable = [](const Hit& h) { return h.kind == "card" || h.kind == "drug" || h.kind == "set"; };
  // The best score is taken among cards, drugs and sets only, so a higher hit of another kind
  // can't shut them out. With another kind at 90, a card at 70, an exact set at 50 and a plain
  // card at 50, the first card and the set are kept.
  std::optional<double> top;
  for (const auto& h : hits)
    if (usable(h) && (!top || h.score > *top)) top = h.score;
  std::vector<EvidenceItem> out;
  std::vector<const Hit*> seen;
  for (const auto& h : hits) {
    if (out.size() >= max) break;
    // Reading *top is valid here because a usable hit has passed the loop above, which then set
    // it.
    if (!usable(h) || !(h.exact || h.score == *top)) continue;
    bool repeat = false;
    for (const Hit* s : seen) repeat = repeat || s->sameTarget(h);
    if (repeat) continue;
    std::optional<EvidenceItem> item;
    if (auto c = std::get_if<const Card*>(&h.ref); c && *c) item = EvidenceItem{*c};
    else if (auto d = std::get_if<const Drug*>(&h.ref); d && *d) item = EvidenceItem{*d};
    else if (auto s = std::get_if<const Set*>(&h.ref); s && *s) item = EvidenceItem{*s};
    // A hit whose pointer is null, or that refers to some other type, is skipped without using up
    // a place.
    if (!item) continue;
    seen.push_back(&h);
    out.push_back(*item);
  }
  return out;
}

std::map<int, ContextLine> contextLines(const AskContext& context) {
  static const JsRegex tag = JsRegex::literal(kLineTag);
  // Lines that don't match the tag pattern are left out, and if a number occurs twice, emplace
  // keeps the first.
  std::map<int, ContextLine> out;
  for (const auto& c : context.cards)
    for (const auto& line : splitLines(c.text))
      if (auto m = tag.exec(line)) out.emplace(std::stoi(m->u8(1)), ContextLine{c.id, m->u8(2)});
  return out;
}

std::string askContextJson(const AskContext& context) {
  std::string out = "{\"cards\":[";
  for (size_t i = 0; i < context.cards.size(); ++i) {
    const auto& c = context.cards[i];
    out += (i ? "," : "") + std::string("{\"id\":") + json::quote(c.id) + ",\"title\":" + json::quote(c.title) +
           ",\"text\":" + json::quote(c.text) + ",\"sources\":[";
    for (size_t j = 0; j < c.sources.size(); ++j) out += (j ? "," : "") + json::quote(c.sources[j]);
    out += "]}";
  }
  out += "]";
  if (context.patient) {
    std::string p;
    if (context.patient->ageMonths) p += "\"ageMonths\":" + json::number(*context.patient->ageMonths);
    // The comma depends on whether an age was written, so a weight on its own still gives valid
    // JSON.
    if (context.patient->weightKg) p += (p.empty() ? "" : ",") + std::string("\"weightKg\":") + json::number(*context.patient->weightKg);
    out += ",\"patient\":{" + p + "}";
  }
  return out + "}";
}

}  // namespace tivra
