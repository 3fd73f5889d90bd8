// Patient bar and classic red bar HTML.
#include "ui/pbar.h"

#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra::ui {

namespace {
// Builds the patient bar and the classic red bar as HTML strings from values the caller has
// already prepared. pbarHtml writes the first row from the shown tokens and, only when `open` is
// set, a second row with the hidden tokens, the kidney inputs, the sex buttons and the dialysis
// box. token and field render the single pieces of those rows. No state is kept here: each call
// writes the current values back into the markup, and the data- attributes mark the controls.
std::string token(const PbarToken& t) {
  std::string cls = "pill pbar-t";
  if (t.flag == "red") cls += " bad";
  else if (t.flag == "orange") cls += " warnp";
  if (t.estimated) cls += " est";
  return "<span class=\"" + cls + "\" data-tok=\"" + esc(t.kind) + "\">" + esc(t.text) + "</span>";
}
// Only the value passes through esc; the label, attribute, step, aria and unit texts go in as they
// are, so they must be literals. An absent value leaves out the value attribute, which lets the
// dash placeholder show.
std::string field(const char* label, const char* attr, const char* step, const char* aria, const char* unit,
                  const OptNum& value) {
  std::string v = value ? " value=\"" + esc(jsString(*value)) + "\"" : "";
  return std::string("<label class=\"pchip\"><span>") + label + "</span><input type=\"number\" step=\"" + step +
         "\" min=\"0\" " + attr + " placeholder=\"—\" aria-label=\"" + aria + "\"" + v + ">" +
         (unit[0] ? std::string("<span class=\"u\">") + unit + "</span>" : std::string()) + "</label>";
}
}  // namespace

PbarHtml pbarHtml(const PbarTokens& t, const PbarInput& in, bool open, bool child) {
  // An open second row keeps the bar visible even without tokens, so the kidney fields stay
  // reachable.
  if (t.empty() && !open) return {};
  std::string h = "<div class=\"pbar-row pbar-l1\"><span class=\"pbar-k\">환자</span>";
  for (const auto& s : t.shown) h += token(s);
  if (!t.hidden.empty() || open) {
    // Three hidden tokens give "+3". With none, the button exists only because the row is open,
    // and it then names the kidney fields instead of a count.
    std::string label = t.hidden.empty() ? "신기능" : "+" + std::to_string(t.hidden.size());
    h += "<button type=\"button\" class=\"pbar-more\" data-pbar-more title=\"그 밖의 환자 값 · 신기능 칸\" aria-expanded=\"" +
         std::string(open ? "true" : "false") + "\">" + esc(label) + "<span class=\"chev\">›</span></button>";
  }
  if (!t.empty())
    h += "<button type=\"button\" class=\"pbar-new\" data-new-patient title=\"검색어 · 나이 · 체중 · 신기능을 모두 지우고 처음 화면\">"
         "새 환자</button>";
  h += "</div>";
  if (open) {
    h += "<div class=\"pbar-row pbar-l2\">";
    for (const auto& s : t.hidden) h += token(s);
    h += field("Cr", "data-scr-input", "0.01", "혈청 크레아티닌 mg/dL", "mg/dL", in.scr);
    h += field("eGFR", "data-egfr-input", "1", "검사지 eGFR", "", in.egfr);
    if (!child) {
      h += "<span class=\"pbar-sex\" role=\"group\" aria-label=\"성별 (CrCl 계산)\">";
      for (const char* s : {"M", "F"}) {
        bool on = in.sex == s;
        h += std::string("<button type=\"button\" data-sex=\"") + s + "\" aria-pressed=\"" + (on ? "true" : "false") + "\"" +
             (on ? " class=\"on\"" : "") + ">" + (s[0] == 'M' ? "남" : "여") + "</button>";
      }
      h += "</span>";
    }
    h += std::string("<label class=\"pbar-dial\"><input type=\"checkbox\" data-dialysis") + (in.dialysis ? " checked" : "") +
         ">투석</label>";
    if (in.scr || in.egfr) h += "<button type=\"button\" class=\"link\" data-renal-clear>신기능 지우기</button>";
    h += "</div>";
  }
  return {true, h};
}

std::string legacyRedBarHtml(const SheetPatient& p) {
  std::string who;
  if (p.ageLabel) who = *p.ageLabel;
  if (p.weightKg) who += (who.empty() ? "" : " · ") + format::qty(*p.weightKg, "kg");
  // The age reason is the fallback for a weight at or below the limit. The sentence spells out
  // 150, so it has to change together with IMPLAUSIBLE_KG.
  std::string why = p.weightKg && *p.weightKg > IMPLAUSIBLE_KG ? "체중이 150 kg 를 넘습니다" : "나이에 비해 체중이 너무 벗어납니다";
  return "<div class=\"v2-redbar pt-redbar\" role=\"alert\">" + esc(who + " — " + why + ". 숫자를 숨겼습니다.") +
         "<button type=\"button\" class=\"v2-confirm\" data-pt-confirm>체중 맞음</button></div>";
}

}  // namespace tivra::ui
