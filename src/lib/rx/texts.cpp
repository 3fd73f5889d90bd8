// The texts of a prescription result (see texts.h).
#include "lib/rx/texts.h"

#include <set>

#include "lib/text/jsnum.h"
#include "lib/text/regex.h"
#include "lib/rx/route.h"
#include "lib/rx/words.h"

namespace tivra {
namespace {

// Same-named left-out entries told apart by the first tag level where all have distinct tags.
std::vector<RxOmitted> cleanOmitted(std::vector<RxOmitted> in) {
  std::vector<RxOmitted> out;
  std::set<std::pair<std::string, std::string>> seen;
  for (auto& o : in)
    if (seen.insert({o.name, o.reason}).second) out.push_back(std::move(o));
  std::vector<std::string> names;
  for (const auto& o : out) names.push_back(o.name);
  for (size_t i = 0; i < out.size(); ++i) {
    std::vector<size_t> group;
    for (size_t j = 0; j < out.size(); ++j)
      if (names[j] == names[i]) group.push_back(j);
    if (group.size() < 2 || group.front() != i) continue;
    size_t levels = 0;
    for (size_t j : group) levels = std::max(levels, out[j].tags.size());
    for (size_t level = 0; level < levels; ++level) {
      std::set<std::string> tags;
      bool all = true;
      for (size_t j : group) {
        if (level >= out[j].tags.size() || !out[j].tags[level] || out[j].tags[level]->empty()) {
          all = false;
          break;
        }
        tags.insert(*out[j].tags[level]);
      }
      if (!all || tags.size() != group.size()) continue;
      for (size_t j : group) out[j].name = names[j] + " — " + *out[j].tags[level];
      break;
    }
  }
  return out;
}

std::string tagsOf(const RxLine& line) {
  std::string s;
  if (line.renal && !line.renalUnapplied) {
    std::string tag = renalTag(*line.renal);
    if (!tag.empty()) s += " [" + tag + "]";
  }
  if (line.renalUnapplied) s += std::string(" [") + RENAL_UNAPPLIED_COPY + "]";
  if (line.intl) s += " [국내 허가 외 · " + *line.intl + "]";
  return s;
}

std::string stopLine(const RxRenalStop& s) {
  std::string where = s.renal.dialysis ? "투석" : s.renal.range.value_or("");
  std::string paren = where.empty() ? "(신기능 · 허가)" : "(신기능 " + where + " · 허가)";
  return "✕ " + s.name + ": " + s.renal.text + " " + paren;
}

}  // namespace

std::string renalTag(const RenalResult& r) {
  if (!r.applies || r.need) return "";
  std::string where;
  if (r.dialysis)
    where = "투석";
  else if (r.value)
    where = std::string(r.kind.value_or("") == "egfr" ? "eGFR" : "CrCl") + " " + jsPlainString(*r.value) +
            (r.substituted ? " (대신 판단)" : "");
  if (r.action == "reduce" || r.action == "interval") return collapseSpaces("신기능 반영 " + where);
  if (r.action == "caution") return collapseSpaces("신기능 주의 " + where);
  if (r.action == "no_data") return "신기능 자료 없음";
  return "";
}

std::string shortText(const RxLine& l) {
  std::string s = l.optional && !contains(l.freq, "필요시") ? "필요시 " : "";
  s += l.product + " " + l.amount + " " + l.freq;
  if (l.days) s += " · " + *l.days;
  if (l.prep) s += " (" + *l.prep + ")";
  return collapseSpaces(s);
}

std::string copyLine(const RxLine& l) {
  std::string s = l.optional ? "(필요시) " : "";
  std::string po = isOralRoute(lineRoute(l)) ? " PO" : "";
  if (l.noLiquid) {
    s += l.noLiquid->name + " " + l.noLiquid->amount + po + " " + l.freq;
    if (l.days) s += ", " + *l.days;
    s += std::string(" (") + NO_LIQUID_COPY + ")";
    return collapseSpaces(s);
  }
  s += l.strength ? l.product + " (" + l.drug + " " + *l.strength + ")" : l.product;
  s += " " + l.amountBare.value_or(l.amount) + po + " " + l.freq;
  if (l.days) s += ", " + *l.days;
  if (l.prep) s += " (" + *l.prep + ")";
  return collapseSpaces(s);
}

RxResult finish(const std::string& title, const std::string& patientText, std::vector<RxLine> lines,
                std::vector<RxAlternative> alternatives, std::vector<RxOmitted> omitted, const std::string& join,
                std::vector<RxRenalStop> renalStops) {
  RxResult r;
  r.patient = patientText;
  r.join = join;
  r.omitted = cleanOmitted(std::move(omitted));
  std::vector<std::string> shorts;
  for (const auto& l : lines) shorts.push_back(shortText(l));
  r.sentence = joinTexts(shorts, " " + join + " ");
  std::vector<std::string> copy{"[" + title + "] " + patientText};
  for (size_t i = 0; i < lines.size(); ++i) {
    const RxLine& l = lines[i];
    std::string head = std::to_string(i + 1) + ") " + (l.context ? *l.context + ": " : "");
    copy.push_back(head + copyLine(l) + tagsOf(l));
    if (l.then) copy.push_back("   이후: " + *l.then);
  }
  for (const auto& a : alternatives) {
    std::string s = altLead(a) + " (" + a.group + "): " + copyLine(a.line);
    if (a.line.intl) s += " [국내 허가 외 · " + *a.line.intl + "]";
    copy.push_back(s);
    if (a.line.then) copy.push_back("   이후: " + *a.line.then);
  }
  for (const auto& s : renalStops) copy.push_back(stopLine(s));
  r.copyText = joinTexts(copy, "\n");
  r.lines = std::move(lines);
  r.alternatives = std::move(alternatives);
  r.renalStops = std::move(renalStops);
  return r;
}

std::string altLead(const RxAlternative& a) { return a.addon ? "추가" : "대신"; }

std::vector<AmountPiece> amountPieces(const std::string& amount) {
  static const JsRegex firstThen = JsRegex::literal("^처음 (.+), 이후 (.+)$");
  static const JsRegex tail = JsRegex::literal("^(.*?) \\(([^()]*)\\)$");
  auto piece = [&](std::optional<std::string> lead, const std::string& text) {
    AmountPiece p;
    p.lead = std::move(lead);
    if (auto m = tail.exec(std::string_view(text))) {
      p.big = m->u8(1);
      p.small = m->u8(2);
    } else {
      p.big = text;
    }
    return p;
  };
  if (auto m = firstThen.exec(std::string_view(amount))) return {piece("처음", m->u8(1)), piece("이후", m->u8(2))};
  return {piece(std::nullopt, amount)};
}

}  // namespace tivra
