// The row sheet that rises from the bottom with one line's preparation text, and the enlarged view
// for reading a line back aloud; the swipe between lines.
#include <cmath>

#include "lib/sheet/prep_steps.h"
#include "lib/sheet/prep_text.h"
#include "lib/text/format.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra::ui {

namespace {
// Replaces each space with the two-byte UTF-8 no-break space, so that a concentration is not split
// across lines when read aloud. The search resumes two bytes further on, just past the inserted
// character.
std::string nbsp(std::string s) {
  for (size_t at = s.find(' '); at != std::string::npos; at = s.find(' ', at + 2)) s.replace(at, 1, "\xC2\xA0");
  return s;
}
}  // namespace

std::string rowSheetHtml(const PrepLine& l, int index, int total, const RowSheetState& st) {
  auto text = prepText(l);
  // Either condition disables the enlarge and copy buttons. The two differ in what is shown: a
  // blocked line that has a text still displays it, in the blocked style, while a line without one
  // gets BLOCKED_TEXT.
  bool blocked = l.copyBlocked || !text;
  std::string h = std::string("<div class=\"v2-rs\" id=\"") + ROW_SHEET_ID + "\" role=\"dialog\" aria-modal=\"true\" aria-label=\"" +
                  esc(l.item + " 준비 한 줄") + "\" data-v2-rs=\"" + esc(l.rowId) + "\">";
  // index counts from zero and is shown from one, so index 0 of 5 reads "1 / 5".
  h += "<div class=\"v2-rs-grab\" aria-hidden=\"true\"></div><div class=\"v2-rs-h\"><b>" + esc(l.item) +
       "</b> <span class=\"v2-rs-pos\">" + std::to_string(index + 1) + " / " + std::to_string(total) + "</span> " +
       "<button type=\"button\" class=\"v2-rs-more\" data-v2-rs-more aria-label=\"더 보기\">⋯</button>";
  h += std::string("<div class=\"v2-rs-menu\"") + (st.menuOpen ? "" : " hidden") +
       "><button type=\"button\" data-v2-rs-print>A4 인쇄</button></div></div>";
  h += "<p class=\"v2-rs-l\">준비 한 줄</p>";
  if (text) h += "<p class=\"v2-rs-text" + std::string(l.copyBlocked ? " blocked" : "") + "\">" + textLinesHtml(*text) + "</p>";
  else h += std::string("<p class=\"v2-rs-text blocked\">") + BLOCKED_TEXT + "</p>";
  h += "<p class=\"v2-src\">" + esc(std::string(l.status == "reviewed" ? "검토됨" : "검토 전") + " · 출처 " + sourceText(l)) + "</p>";
  // One string feeds both buttons, so enlarging and copying are enabled or disabled together.
  std::string dis = blocked ? " disabled" : "";
  h += "<div class=\"v2-rs-btns\"><button type=\"button\" class=\"btn ghost\" data-v2-rs-big" + dis +
       ">크게 보기</button> <button type=\"button\" class=\"btn\" data-v2-rs-copy" + dis + ">복사</button> ";
  // role="status" lets a screen reader announce the success without moving the focus.
  if (st.copied) h += "<span class=\"v2-rs-ok\" role=\"status\">복사했습니다</span> ";
  h += "<button type=\"button\" class=\"link\" data-v2-rs-odd>이상해요</button></div>";
  return h + "</div>";
}

std::string bigViewHtml(const PrepLine& l) {
  std::string h = "<div class=\"v2-big\" role=\"dialog\" aria-modal=\"true\" aria-label=\"크게 보기\" data-v2-big>";
  if (l.hero)
    h += "<p class=\"v2-big-n\"><span class=\"n\">" + esc(format::num(l.hero->n)) + "</span> <span class=\"u\">" +
         esc(format::unit(l.hero->unit)) + "</span></p>";
  const SheetProduct* p = prep_detail::lineProduct(l);
  // In this mode the syringe holds the mixed solution, so the diluted concentration replaces the
  // one on the product's label. Reading out the label would not match the millilitres above.
  bool amp = l.dilution && l.dilution->mode == "amp";
  if (p) {
    std::string conc = amp ? format::conc(l.dilution->finalConc, p->concUnit)
                           : (p->label ? *p->label : format::conc(p->conc, p->concUnit));
    // The spaces are replaced before escaping, while the text is still plain.
    h += "<p class=\"v2-big-p\">" + esc(p->generic) + " " + esc(nbsp(conc)) + "</p>";
    if (amp) {
      const PrepDilution& d = *l.dilution;
      // A measured portion wins over whole ampoules: a portion of 1 mL reads "1 mL + … 9 mL" when
      // 9 mL is added, and without a portion one ampoule reads "1 A".
      std::string take = d.portionMl ? format::num(*d.portionMl) + " mL" : std::to_string(d.ampCount) + " A";
      h += "<p class=\"v2-big-d\">" + esc("희석액 · " + take + " + " + d.diluent + " " + format::num(d.addMl) + " mL") + "</p>";
    }
  } else {
    h += "<p class=\"v2-big-p\">" + esc(l.item) + "</p>";
  }
  if (auto text = prepText(l)) h += "<p class=\"v2-big-t\">" + textLinesHtml(*text) + "</p>";
  return h + "<button type=\"button\" class=\"btn\" data-v2-big-close aria-label=\"닫기\">닫기</button></div>";
}

// Movement stops at both ends and does not wrap. With three lines, a dx of -60 goes from 0 to 1
// but leaves 2 at 2, and +60 leaves 0 at 0. A distance of exactly 48 already counts as a swipe.
int swipeIndex(int index, int total, double dx) {
  if (std::fabs(dx) < 48) return index;
  if (dx < 0) return index + 1 < total ? index + 1 : index;
  return index > 0 ? index - 1 : index;
}

}  // namespace tivra::ui
