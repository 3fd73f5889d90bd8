// Kidney-function fragments (see renal.h).
#include "ui/renal.h"

#include <cmath>
#include <map>

#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra::ui {

namespace {

// Turns kidney-function results into HTML fragments and copy text: the status line and input row,
// the lines beside a prescription, one drug's panel, and the check list over many drugs. The
// judging is done before: a RenalResult brings its action and band, or `need` when a value is
// missing, and the functions here decide what may be said from it. kActions gives the wording and
// style of an action code, read through actionRow. bandRow and bandTable draw the rule tables for
// both the panel and the check list. The only lasting data are constant tables.
struct ActionRow {
  const char* action;
  const char* label;
  const char* symbol;
  const char* heading;
  const char* cls;  // the style class of the action
};
// Rows are found by their code, so their order here has no effect on the output; the order of the
// check list comes from RENAL_CHECK_ORDER.
constexpr ActionRow kActions[] = {
    {"avoid", "투여하지 않음", "✕", "중단", "a-avoid"},
    {"no_start", "새로 시작 안 함", "–", "새로 시작 안 함", "a-nostart"},
    {"reduce", "감량", "↓", "감량", "a-reduce"},
    {"interval", "간격 연장", "↓", "간격 연장", "a-interval"},
    {"caution", "주의", "!", "주의", "a-caution"},
    {"no_data", "자료 없음", "?", "자료 없음", "a-nodata"},
    {"usual", "그대로", "·", "그대로", "a-usual"},
};
// Compared exactly with an entry's group; a match moves the drug to the separate acute part of the
// check list.
const char* const kAcuteGroups[] = {"항생제", "항바이러스"};

// Gives null for a code without a row, such as "tdm", so callers need a fallback.
const ActionRow* actionRow(std::string_view a) {
  for (const ActionRow& r : kActions)
    if (a == r.action) return &r;
  return nullptr;
}

std::string num(double v) { return jsPlainString(v); }

// Only "egfr" is named eGFR. Every other kind, an absent one included, reads as CrCl.
std::string measureName(const std::optional<std::string>& kind) { return kind == std::optional<std::string>("egfr") ? "eGFR" : "CrCl"; }

// "투석", "CrCl 45", "eGFR 50", or "".
std::string valueText(const RenalResult& r) {
  // Dialysis wins over a number: a patient on dialysis with a CrCl of 45 gives "투석", not "CrCl
  // 45".
  if (r.dialysis) return "투석";
  if (r.value) return measureName(r.kind) + " " + num(*r.value);
  return {};
}

std::string sexRangeText(Pair p) { return "CrCl " + num(p.first) + "~" + num(p.second) + " (성별 모름)"; }

// A code without a row takes the "usual" style but keeps its own label, so "tdm" still reads
// "혈중농도로 조정".
std::string actTag(std::string_view action) {
  const ActionRow* row = actionRow(action);
  return std::string("<span class=\"act ") + (row ? row->cls : "a-usual") + "\">" + esc(renalActionLabel(action)) + "</span>";
}

std::string badgeLine(const RenalResult& r, const SrcLinks& links) {
  if (!r.badge) return {};
  return "<div class=\"kid-note\">" + esc(r.badge->text) + " " + links(r.badge->sources) + "</div>";
}

// The file's texts are escaped here, while the result of `links` is inserted as markup.
// `startOnly` adds a note that the band counts only when treatment is started.
std::string bandRow(const std::string& range, const std::string& action, const std::string& text, const std::string& quote,
                    const std::vector<std::string>& sources, const SrcLinks& links, bool hl, bool startOnly = false) {
  std::string h = std::string("<tr") + (hl ? " class=\"hl\"" : "") + "><td>" + esc(range) + "</td><td>" + actTag(action) +
                  (startOnly ? " (시작 때)" : "") + "</td><td>" + esc(text);
  if (!quote.empty()) h += " <small>“" + esc(quote) + "”</small>";
  h += links(sources) + "</td></tr>";
  return h;
}

std::string bandTable(const std::vector<RenalBand>& bands, const std::string& kind, const SrcLinks& links,
                      const RenalBand* hit) {
  std::string h;
  for (const RenalBand& b : bands) {
    // The hit comes from the result and need not point into `bands`, so it is matched by value:
    // both limits, action and text. Bands equal in all four would be marked together.
    bool on = hit && hit->min == b.min && hit->max == b.max && hit->action == b.action && hit->text == b.text;
    h += bandRow(renalRangeText(b, kind), b.action, b.text, b.quote, b.sources, links, on,
                 b.when == std::optional<std::string>("start"));
  }
  return h;
}

bool acute(const RenalEntry& e) {
  for (const char* g : kAcuteGroups)
    if (e.group == g) return true;
  return false;
}

std::string checkRowHtml(const RenalCheckRow& row, const SrcLinks& links) {
  const RenalEntry& e = row.entry;
  const RenalResult& r = row.result;
  // The measure only words the ranges. Basis "egfr" settles it; otherwise the kind used by the
  // result counts, and without one "none" falls back to eGFR and the rest to CrCl.
  std::string measure = e.basis == "egfr" ? "egfr" : r.kind.value_or(e.basis == "none" ? "egfr" : "crcl");
  std::string h = "<details class=\"rc-row\"><summary>" + esc(renalActionSymbol(r.action)) + " <b>" + esc(e.nameKo) +
                  "</b> <small>" + esc(e.group) + (e.store == "dict" ? " · 사전" : "") + "</small> ";
  // With `need` set there is no verdict, so the missing value is named in place of the result text
  // and its notes.
  if (r.need) {
    h += "판단 못 함 <small>" + esc(*r.need) + "</small>";
  } else {
    h += esc(r.text.empty() ? renalActionLabel(r.action) : r.text);
    // Dialysis replaces the range, and the near-limit note is dropped with it, because no range is
    // shown for it to refer to.
    std::string small = r.dialysis ? "투석" : r.range.value_or("");
    if (r.substituted) small += " · eGFR로 대신 판단";
    if (r.near && !r.dialysis) small += " · 경계 가까움";
    if (!e.guidelineAlt.empty()) small += " · 지침 다름";
    if (!small.empty()) h += " <small>" + esc(small) + "</small>";
  }
  h += "</summary><table class=\"renal-bands\"><tbody>" +
       bandTable(e.bands, measure, links, r.band ? &*r.band : nullptr) + "</tbody></table>";
  // The guideline's bands are drawn with a null hit: the highlight belongs to the entry's own
  // bands, against which the result is shown.
  for (const RenalGuidelineAlt& g : e.guidelineAlt)
    h += "<p class=\"muted\">지침은 다름: " + esc(g.name) + "</p><table class=\"renal-bands\"><tbody>" +
         bandTable(g.bands, measure, links, nullptr) + "</tbody></table>";
  if (e.store == "dict")
    h += "<button type=\"button\" class=\"link\" data-open=\"dict:" + esc(e.drug) + "\">" + esc(e.nameKo) + " 사전 ›</button>";
  else
    h += "<button type=\"button\" class=\"link\" data-open=\"drug:" + esc(e.drug) + "\">" + esc(e.nameKo) + " 화면 ›</button>";
  return h + "</details>";
}

}  // namespace

std::string renalActionLabel(std::string_view action) {
  if (const ActionRow* r = actionRow(action)) return r->label;
  // "tdm" has a label but no table row. Any other unlisted code is returned as it stands, so it
  // stays visible on the screen.
  if (action == "tdm") return "혈중농도로 조정";
  return std::string(action);
}

std::string renalActionSymbol(std::string_view action) {
  const ActionRow* r = actionRow(action);
  return r ? r->symbol : "";
}

// An action must be listed here to get a section in the check list or a line of its own in the
// copy text. A new code therefore needs a place here as well as a row in kActions.
const std::vector<std::string_view>& RENAL_CHECK_ORDER() {
  static const std::vector<std::string_view> v = {"avoid", "reduce", "interval", "no_start", "caution", "no_data", "usual"};
  return v;
}

std::string renalStatusText(const RenalStatus& s) {
  // An empty result tells renalRowHtml that there is nothing to summarise, so it shows its hint or
  // the plain field names instead. The child case returns before any number is written.
  if (!s.entered) return {};
  if (s.child) return "18세 미만 — 신기능 용량은 허가 원문 확인";
  std::vector<std::string> parts;
  if (s.dialysis) parts.push_back("투석");
  if (s.crcl) {
    parts.push_back("CrCl " + num(*s.crcl));
  } else if (s.crclNeeds) {
    // A list of missing fields is preferred to the general reason. Missing "나이" and "체중" give "필수
    // 칸: 나이 · 체중".
    if (s.missing && !s.missing->empty()) {
      std::string names;
      for (size_t i = 0; i < s.missing->size(); ++i) names += (i ? " · " : "") + (*s.missing)[i];
      parts.push_back("필수 칸: " + names);
    } else {
      parts.push_back("CrCl: " + *s.crclNeeds + " 필요");
    }
  }
  if (s.egfr) parts.push_back("eGFR " + num(*s.egfr));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out;
}

std::string renalRowHtml(const RenalRowOptions& o) {
  std::string summary = renalStatusText(o.status);
  // The row is highlighted only while the hint is asked for and no status exists, so the mark goes
  // away once something is entered.
  std::string h = std::string("<details class=\"renal-row") + (summary.empty() && o.hint ? " hl" : "") +
                  "\" data-renal-row=\"\"" + (o.open ? " open" : "") + "><summary>신기능 ";
  if (!summary.empty()) h += esc(summary);
  else if (o.hint) h += "<b>크레아티닌을 넣으면 신기능 용량으로 바꿔 보여 드립니다</b>";
  else h += "<span class=\"muted\">Cr · eGFR</span>";
  h += "</summary><div class=\"renal-f\">";
  h += "<label>Cr <input type=\"number\" step=\"0.01\" min=\"0\" inputmode=\"decimal\" data-scr-input=\"\" placeholder=\"—\" "
       "aria-label=\"혈청 크레아티닌 mg/dL\"" +
       (o.scr ? " value=\"" + esc(num(*o.scr)) + "\"" : std::string()) + "> mg/dL</label>";
  h += "<label>eGFR <input type=\"number\" step=\"1\" min=\"0\" inputmode=\"numeric\" data-egfr-input=\"\" "
       "aria-label=\"검사지 eGFR\"" +
       (o.egfr ? " value=\"" + esc(num(*o.egfr)) + "\"" : std::string()) + "></label>";
  h += "<span class=\"seg\" role=\"group\" aria-label=\"성별 (CrCl 계산)\">";
  // An unset sex equals neither code, so neither button is marked.
  for (auto [code, word] : {std::pair{"M", "남"}, std::pair{"F", "여"}})
    h += std::string("<button type=\"button\" class=\"chip sm") + (o.sex == std::optional<std::string>(code) ? " on" : "") +
         "\" data-sex=\"" + code + "\">" + word + "</button>";
  h += "</span>";
  h += std::string("<label><input type=\"checkbox\" data-dialysis=\"\"") + (o.dialysis ? " checked" : "") + "> 투석</label>";
  if (o.status.entered) h += "<button type=\"button\" class=\"link\" data-renal-clear=\"\">지우기</button>";
  h += "</div>";
  std::string out;
  // The child case comes first, so a CrCl carried by the status is not shown for a child.
  if (o.status.child) {
    out = "<span class=\"muted\">18세 미만은 신기능 용량을 계산하지 않습니다 — 소아 신기능 용량은 허가 원문 확인</span>";
  } else if (o.status.crcl) {
    out = "CrCl <b>" + esc(num(*o.status.crcl)) + "</b> mL/min";
    // The formula note quotes its inputs, so it needs both the weight and the creatinine; the CrCl
    // itself is shown without them.
    if (o.weightKg && o.scr)
      out += " <small>Cockcroft-Gault · 실측 " + esc(num(*o.weightKg)) + " kg · Cr " + esc(num(*o.scr)) + " (허가 원문의 식)</small>";
  } else if (o.status.crclNeeds) {
    out = "<span class=\"warn-t\">CrCl 계산에 " + esc(*o.status.crclNeeds) + " 필요 (Cockcroft-Gault — 실측 체중만)</span>";
  }
  if (!out.empty()) h += "<div class=\"renal-out\">" + out + "</div>";
  h += "<button type=\"button\" class=\"link\" data-open=\"tool:renal\">GFR로 만성약 점검 ›</button>";
  return h + "</details>";
}

// Tells whether the entry's bands do not drive the prescription line: it has a badge, or every
// band is "tdm". Empty bands must answer false explicitly, since the loop would otherwise fall
// through to true. renalPanelHtml uses this to hold back the promise that entering a value changes
// the line.
bool renalRxFixed(const RenalEntry& e) {
  if (e.badge) return true;
  if (e.bands.empty()) return false;
  for (const RenalBand& b : e.bands)
    if (b.action != "tdm") return false;
  return true;
}

std::string renalBadgeHtml(const std::optional<RenalResult>& r, const SrcLinks& links, bool fixed) {
  if (!r || !r->applies) return {};
  // A missing value normally silences this line. The exception is a badge that comes with a CrCl
  // range, where the label shows both ends: 40 and 52 give "CrCl 40~52 (성별 모름)".
  bool sexBadge = r->badge && r->crclRange;
  if (r->need && !sexBadge) return {};
  std::string label = "신기능 " + (r->crclRange ? sexRangeText(*r->crclRange) : valueText(*r));
  if (r->substituted) label += " (eGFR로 대신 판단)";
  // A badge takes precedence over the general warning, which is left for a `fixed` drug without
  // one.
  if (r->badge) {
    std::string src = links(r->badge->sources);
    return "<div class=\"ans-top\">" + esc(label) + " · 지침 " + (src.empty() ? "" : src + " ") + esc(r->badge->text) + "</div>";
  }
  if (fixed) return "<div class=\"ans-top warn-t\">" + esc(label) + " · 신기능 저하 — 감량 근거 확인 필요</div>";
  return {};
}

// `text` is the switch: without it nothing is drawn. With a badge the notice stays but `text`
// itself is left out.
std::string renalUnappliedHtml(const std::optional<RenalResult>& r, const std::optional<std::string>& text, bool hasBadge) {
  if (!text) return {};
  std::string h = "통상 용량 — 신기능 미반영";
  // The patient's value is added only when the rule could be judged; with `need` set the notice
  // stands without a number.
  if (r && !r->need) {
    std::string v = valueText(*r);
    if (!v.empty()) h += " · " + v;
  }
  if (!hasBadge) h += " " + *text;
  return "<div class=\"ans-top renal-un\">" + esc(h) + "</div>";
}

std::string renalStopsHtml(const std::vector<RenalStop>& stops) {
  if (stops.empty()) return {};
  std::string h = "<ul class=\"rx-renal\">";
  for (const RenalStop& s : stops) {
    // Dialysis stands in for the range, and a result with neither leaves only the "허가" mark after
    // the action.
    std::string where = s.renal.dialysis ? "투석" : s.renal.range.value_or("");
    if (s.renal.substituted) where += " (eGFR로 대신 판단)";
    h += "<li>" + esc(renalActionSymbol(s.renal.action)) + " <b>" + esc(s.name) + "</b> " + esc(renalActionLabel(s.renal.action)) +
         " <small>" + esc(where) + " · 허가</small> " + esc(s.renal.text) + "</li>";
  }
  return h + "</ul>";
}

std::string renalPanelHtml(const RenalEntry& e, const std::optional<RenalResult>& r, const SrcLinks& links,
                           std::string_view extraBadge) {
  // Follows the same order as checkRowHtml, but the result itself may be absent here, so `r` is
  // tested before its kind is read.
  std::string measure = e.basis == "egfr"               ? "egfr"
                        : r && r->kind                   ? *r->kind
                        : e.basis == "none" ? "egfr" : "crcl";
  // A basis outside the four named ones takes the last text, which says the label gives no number.
  const char* note = e.basis == "crcl"     ? "허가 기준 CrCl (Cockcroft-Gault)"
                     : e.basis == "egfr"   ? "허가 기준 eGFR"
                     : e.basis == "either" ? "허가: CrCl 또는 eGFR"
                     : e.basis == "scr"    ? "허가: 혈청 크레아티닌 조건"
                                           : "허가에 숫자 없음 — KDIGO 분류로 대응";
  std::string h = "<div class=\"panel renal\"><h3>신기능 <small>" + std::string(note) + "</small>" + std::string(extraBadge) +
                  "</h3>";
  // The cases run from specific to general: a result lacking a value, a judged result, the entry's
  // own badge, and last the hint to enter a value. A result that does not apply is treated like
  // none at all.
  if (r && r->applies && r->need) {
    std::string w = esc(*r->need);
    // The pair's first number is written as the woman's value and the second as the man's, so
    // whoever fills crclRange must keep that order.
    if (r->crclRange) w += " — 여 " + esc(num(r->crclRange->first)) + " · 남 " + esc(num(r->crclRange->second));
    h += "<p class=\"warn-t\">" + w + "</p>" + badgeLine(*r, links);
  } else if (r && r->applies) {
    std::string v = valueText(*r);
    h += "<p>지금 <b>" + esc(v.empty() ? "—" : v) + "</b>" + (r->substituted ? " (eGFR로 대신 판단)" : "") + " → <b>" +
         esc(renalActionLabel(r->action)) + "</b> · " + esc(r->text) + (r->boundary ? " <small>(경계값)</small>" : "") + "</p>" +
         badgeLine(*r, links);
  } else if (e.badge) {
    // A badge with a limit of 30 that also covers dialysis reads "CrCl <30 · 투석 → " followed by
    // its text.
    std::string limit = e.badge->below ? " <" + num(*e.badge->below) : "";
    h += "<p class=\"muted\">" + esc(measureName(measure) + limit + (e.badge->dialysis ? " · 투석" : "") + " → " + e.badge->text) +
         " " + links(e.badge->sources) + "</p>";
  } else if (!renalRxFixed(e)) {
    h += "<p class=\"muted\">환자 칸 '신기능'에 Cr 또는 eGFR 을 넣으면 이 구간으로 한 줄 처방이 바뀝니다</p>";
  }
  // On dialysis no clearance band is marked; the dialysis row below takes the highlight, so the
  // panel does not point at two answers.
  const RenalBand* hit = r && r->applies && r->band && !r->dialysis ? &*r->band : nullptr;
  h += "<table class=\"renal-bands\"><tbody>" + bandTable(e.bands, measure, links, hit);
  if (e.dialysis)
    h += bandRow("투석", e.dialysis->action, e.dialysis->text, e.dialysis->quote, e.dialysis->sources, links,
                 r && r->applies && r->dialysis);
  for (const RenalCriterion& c : e.criteria) {
    // Criteria are matched by text and action, and apart from the bands, so several of them can be
    // marked beside one band.
    bool on = false;
    if (r)
      for (const RenalCriterion& x : r->criteria) on = on || (x.text == c.text && x.action == c.action);
    h += bandRow("조건", c.action, c.text, c.quote, c.sources, links, on);
  }
  h += "</tbody></table>";
  // Product variants are for reading only: the null hit keeps them unmarked, whatever the result.
  for (const RenalVariant& v : e.variants)
    h += "<details><summary>제품마다 다름 — " + esc(v.note) + "</summary><table class=\"renal-bands\"><tbody>" +
         bandTable(v.bands, measure, links, nullptr) + "</tbody></table></details>";
  for (const RenalGuidelineAlt& g : e.guidelineAlt)
    h += "<details><summary>지침은 다름: " + esc(g.name) + "</summary><table class=\"renal-bands\"><tbody>" +
         bandTable(g.bands, measure, links, nullptr) + "</tbody></table></details>";
  // One mapped band is enough for the footnote. Only the entry's own bands are looked at, not
  // those of variants or guidelines.
  bool mapped = false;
  for (const RenalBand& b : e.bands) mapped = mapped || b.mappedFrom.has_value();
  if (mapped) h += "<p class=\"muted\"><small>* 허가에 숫자 없음 — KDIGO 2024 G4(15–29) 경계로 대응</small></p>";
  return h + "</div>";
}

std::string renalCheckListHtml(const std::vector<RenalCheckRow>& rows, const SrcLinks& links, bool filtered) {
  if (rows.empty()) return "<p class=\"muted\">이 이름의 약은 신기능 규칙이 없습니다 — 약 화면의 허가 원문을 보세요</p>";
  // Runs once for the long-term drugs and once for the acute ones. For each action in
  // RENAL_CHECK_ORDER it gathers the matching rows, which keep the caller's order, and skips
  // actions without rows.
  auto part = [&](bool acutePart) {
    std::string h;
    for (std::string_view action : RENAL_CHECK_ORDER()) {
      std::string items;
      size_t n = 0;
      for (const RenalCheckRow& row : rows)
        if (acute(row.entry) == acutePart && row.result.action == action) {
          items += checkRowHtml(row, links);
          ++n;
        }
      if (!n) continue;
      const ActionRow* a = actionRow(action);
      // The temporary string behind c_str() lives until the end of this statement, long enough for
      // the outer std::string to copy it.
      std::string head = std::string(a ? a->heading : std::string(action).c_str()) + " " + std::to_string(n);
      // Unchanged drugs are folded away in the full list. In a filtered list they stay open, since
      // the drug searched for may be among them.
      if (action == "usual" && !filtered)
        h += "<details class=\"rc-sec\"><summary>" + esc(head) + "</summary>" + items + "</details>";
      else
        h += "<section class=\"rc-sec\"><h4>" + esc(head) + "</h4>" + items + "</section>";
    }
    return h;
  };
  std::string h = part(false);
  size_t nAcute = 0;
  // acute gives a bool, which adds 0 or 1. A total of zero leaves out the whole acute part.
  for (const RenalCheckRow& row : rows) nAcute += acute(row.entry);
  if (nAcute) {
    std::string title = "급성 처방 약 (항생제 · 항바이러스) " + std::to_string(nAcute);
    h += std::string("<details class=\"rc-acute\"") + (filtered ? " open" : "") + "><summary>" + esc(title) + "</summary>" +
         part(true) + "</details>";
  }
  return h;
}

std::string renalCheckCopy(const RenalStatus& status, const std::vector<RenalCheckRow>& rows) {
  std::string out = renalStatusText(status) + " 점검";
  for (std::string_view action : RENAL_CHECK_ORDER()) {
    // Drugs that stay at the usual dose get no line, so the copy lists only what needs attention.
    if (action == "usual") continue;
    for (const RenalCheckRow& row : rows) {
      const RenalResult& r = row.result;
      // A line is written only for a real verdict: no value missing, and a band or dialysis behind
      // it. The origin in brackets tells a mapped KDIGO limit from one in the label text.
      if (r.action != action || r.need || !(r.band || r.dialysis)) continue;
      std::string where = r.dialysis ? "투석" : r.range.value_or("");
      out += "\n" + row.entry.nameKo + " " + renalActionLabel(action) + "(" + where + " · " + (r.mapped ? "KDIGO 대응" : "허가") +
             (r.near ? " — 경계" : "") + "): " + r.text;
    }
  }
  // The drugs the check could not judge (a value missing, or a rule without a band for this patient)
  // are named,
  // so the copy never reads as if they had been checked.
  std::string unjudged;
  for (const RenalCheckRow& row : rows) {
    const RenalResult& r = row.result;
    // A "usual" result counts as judged even without a band, so such a drug appears neither above
    // nor here. A missing value overrides that and puts the drug on this list.
    if (!r.need && (r.band || r.dialysis || r.action == "usual")) continue;
    unjudged += (unjudged.empty() ? "" : " · ") + row.entry.nameKo;
  }
  if (!unjudged.empty()) out += "\n판단 못 함: " + unjudged;
  return out;
}

}  // namespace tivra::ui
