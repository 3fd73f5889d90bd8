// The prescription answer of set and drug screens (see rx_answer.h).
#include "app/rx_answer.h"

#include <algorithm>

#include "app/constants.h"
#include "app/set_links.h"
#include "lib/calc/renal.h"
#include "lib/lactation/lactation.h"
#include "lib/pick/childform.h"
#include "lib/pick/pname.h"
#include "lib/rx/build.h"
#include "lib/rx/line.h"
#include "lib/rx/route.h"
#include "lib/rx/texts.h"
#include "lib/rx/words.h"
#include "lib/sheet/epi.h"
#include "lib/text/jsnum.h"
#include "lib/text/utf16.h"
#include "ui/epi.h"
#include "ui/html.h"
#include "ui/renal.h"

namespace tivra {

using ui::esc;

namespace {

// Turns a calculated prescription result into the HTML pieces of the answer area. rxAnswer calls
// answerPieces, which tries the outcomes in a fixed order: input needed, stop, kidney stops, no
// usable line, and finally a full answer from the first line. Each earlier outcome returns at
// once, so later code can rely on a line being there. The helpers look up the line's drug and
// product in the app data and word its name, amount and warnings; text from the data goes through
// esc before it is joined to markup. When no answer card was made, rxAnswer adds the plain text of
// the top piece as the message.
const char* kPregSee = " · 아래 '임신 · 수유'";

std::string danger(const std::string& text) { return "<b class=\"danger\">" + esc(text) + "</b>"; }

bool anyOf(const std::string& s, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (contains(s, w)) return true;
  return false;
}

// Keeps the order of first appearance, since the reasons are shown in that order. With contraOnly,
// only reasons that begin with "금기" are kept.
std::vector<std::string> distinctReasons(const std::vector<RxOmitted>& om, bool contraOnly) {
  std::vector<std::string> out;
  for (const RxOmitted& o : om)
    if ((!contraOnly || startsWith(o.reason, "금기")) && std::find(out.begin(), out.end(), o.reason) == out.end())
      out.push_back(o.reason);
  return out;
}

std::optional<ui::Section> omittedSection(const std::vector<RxOmitted>& om) {
  if (om.empty()) return std::nullopt;
  std::vector<std::string> reasons = distinctReasons(om, false);
  ui::Section s;
  s.id = "om";
  s.toc = "제외";
  s.title = "제외";
  s.n = om.size();
  // The section heading carries a reason only when one covers all the omitted drugs; with several,
  // they are told apart in the body alone.
  if (reasons.size() == 1) s.status = esc(reasons.front());
  for (const std::string& reason : reasons) {
    std::vector<std::string> names;
    // Gathers the names under their shared reason, so two drugs left out for the same reason give
    // one paragraph.
    for (const RxOmitted& o : om)
      if (o.reason == reason) names.push_back(o.name);
    bool contra = startsWith(reason, "금기");
    // Once set, the flag stays: one contraindication marks the whole section, whatever reasons
    // follow.
    s.danger = s.danger || contra;
    s.body += "<p><b" + std::string(contra ? " class=\"danger\"" : "") + ">" + esc(reason) + "</b> " +
              esc(joinTexts(names, " · ")) + "</p>";
  }
  return s;
}

std::string srcLinksOf(const ScreenCtx& c, const std::vector<std::string>& ids) { return ui::supLinks(ids, c.srcOrder); }

std::string nameHtml(const ScreenCtx& c, const RxLine& l, const std::optional<RxNoLiquid>& nl) {
  std::string route = lineRoute(l);  // the route of the product given, not every route of the drug
  // Without a suitable liquid the card names the drug and not a product, so strength and product
  // name are left out.
  if (nl) return "<b>" + esc(nl->name) + "</b>" + (route.empty() ? "" : " · " + esc(route));
  std::string shortName = pshort(c, l);
  std::string h = "<b>" + esc(shortName) + "</b>";
  if (l.strength) {
    h += " · " + esc(l.drug) + " " + esc(*l.strength);
  } else {
    std::string firstWord = before(l.drug, " ");
    // Cuts by UTF-16 units, not bytes, so a Hangul syllable stays whole. For "아세트아미노펜" it looks
    // for "아세" in the short product name and adds the drug name only if that is not found.
    std::string two = u16Slice(firstWord, 0, 2);
    if (!contains(shortName, two)) h += " · " + esc(l.drug);
  }
  if (!route.empty()) h += " · " + esc(route);
  return h;
}

std::string subHtml(const ScreenCtx& c, const RxResult& r, const RxLine& l, const std::optional<RxNoLiquid>& nl,
                    const AmountPiece& first) {
  std::vector<std::string> parts;
  // The patient text is shown only when it contains a weight.
  if (contains(r.patient, "kg")) {
    std::string p = r.patient;
    size_t at = p.find(" (나이로 추정)");
    // Shortens the mark of an estimated weight: "12 kg (나이로 추정)" becomes "12 kg 추정".
    if (at != std::string::npos) p.replace(at, std::string(" (나이로 추정)").size(), " 추정");
    parts.push_back(p);
  }
  if (l.first && l.first->mg) parts.push_back("첫 회 " + *l.first->mg);
  // In the no-liquid case the large amount already comes from the milligrams, so they are not
  // repeated here.
  if (l.mg && !nl) parts.push_back("1회 " + *l.mg);
  else if (first.small) parts.push_back(*first.small);
  if (l.renalUsual) parts.push_back("평소 " + *l.renalUsual);
  // Shown here only beside a context, because the tag in answerPieces then holds the context;
  // without one the tag carries this text itself.
  if (l.intl && l.context) parts.push_back("국내 허가 외 · " + *l.intl);
  (void)c;
  return esc(joinTexts(parts, " · "));
}

}  // namespace

// The pointer refers into data.drugs, so it holds only while that list is unchanged. An unknown id
// gives null, which callers test.
const Drug* findDrug(const AppData& data, const std::string& id) {
  for (const Drug& d : data.drugs)
    if (d.id == id) return &d;
  return nullptr;
}

// Two passes, so a display-name match anywhere in the list beats a raw-name match on an earlier
// product. Null when neither fits.
const Product* lineProduct(const Drug& drug, const RxLine& line) {
  for (const Product& p : drug.products)
    if (productDisplayName(p) == line.product) return &p;
  for (const Product& p : drug.products)
    if (p.name == line.product) return &p;
  return nullptr;
}

std::string pshort(const ScreenCtx& c, const RxLine& line) {
  const Drug* d = findDrug(c.data, line.drugId);
  const Product* p = d ? lineProduct(*d, line) : nullptr;
  // Falls back to the product name written in the line when the drug or product can't be found.
  return p ? shortName(*p, d->name_ko) : line.product;
}

// A decision already stored in the line wins. Otherwise it is worked out for the given patient, or
// the screen's patient when the pointer is null, and needs both a known drug and an amount that
// can be given in milligrams; if either is lacking, the ordinary product is shown.
std::optional<RxNoLiquid> noLiq(const ScreenCtx& c, const RxLine& line, const RxPatient* patient) {
  if (line.noLiquid) return line.noLiquid;
  const Drug* d = findDrug(c.data, line.drugId);
  if (!d) return std::nullopt;
  const Product* p = lineProduct(*d, line);
  if (!childNoLiquid(*d, patient ? *patient : c.rx, p)) return std::nullopt;
  auto amount = mgOnlyAmount(line.mg, line.amount);
  if (!amount) return std::nullopt;
  return RxNoLiquid{before(d->name_ko, "("), *amount};
}

std::optional<GraySlot> needGray(const ScreenCtx& c, const std::vector<std::string>& missing) {
  bool weight = std::find(missing.begin(), missing.end(), "체중") != missing.end();
  // A weight flagged red asks to be checked, even if other values are missing too; the general
  // text of missing values comes after.
  if (c.weightRed && weight) return GraySlot{2, "need", "체중 확인"};
  std::string t = needText(missing);
  if (t.empty()) return std::nullopt;
  return GraySlot{2, "need", t};
}

std::string lineText(const ScreenCtx& c, const RxLine& l) {
  // Name and amount switch together, so a milligram amount does not end up beside a product name.
  auto nl = noLiq(c, l);
  std::string h = "<b>" + esc(nl ? nl->name : pshort(c, l)) + "</b> " + esc(nl ? nl->amount : l.amount) + " " + esc(l.freq);
  if (l.days) h += " · " + esc(*l.days);
  if (l.prep) h += " (" + esc(*l.prep) + ")";
  if (l.then) h += " · 이후 " + esc(*l.then);
  return h;
}

std::string condWarn(const ScreenCtx& c, const RxLine& line) {
  std::vector<std::string> parts;
  const Drug* d = findDrug(c.data, line.drugId);
  if (c.pregnant && d) {
    PregFact f = c.seams.safety.pregnancy(*d);
    // The contraindication needs both loaded data and the tag. Only the first of its texts is
    // quoted.
    if (f.data && f.tagged) {
      parts.push_back(danger("임부금기 (식약처 DUR)") + (f.texts.empty() ? "" : " — " + esc(f.texts.front())));
    } else {
      std::string w = "임신" + (c.gestWeeks ? " " + std::to_string(*c.gestWeeks) + "주" : std::string());
      // Without drug-utilisation data for this drug nothing says it is not contraindicated.
      w += f.data ? std::string(" — 식약처 DUR 임부금기 성분 아님") + kPregSee : std::string(" — DUR 자료 없음") + kPregSee;
      parts.push_back(esc(w));
    }
  }
  if (c.lactating && d) {
    // Three outcomes are kept apart: contraindicated, another level with its label, and no data,
    // which is said openly rather than passed over.
    LactFact l = c.seams.safety.lactation(*d);
    if (l.data && l.level == "contra") parts.push_back(danger("수유 중 금기 (허가 원문)"));
    else if (l.data) parts.push_back(esc("수유 — " + lactLabel(l.level) + kPregSee));
    else parts.push_back(esc(std::string("수유 — 수유 자료 없음") + kPregSee));
  }
  if (line.renal && line.renal->applies && !line.renal->text.empty()) {
    // A rule that was not applied and has no badge adds nothing here. It also doesn't reach the
    // branch below, which would wrongly say that the regimen has no kidney rule.
    if (!(line.renalUnapplied && !line.renal->badge))
      parts.push_back(esc(line.renal->text + (line.renal->range ? " (" + *line.renal->range + ")" : "")));
  } else {
    RenalStatus s = renalStatus(renalPatientOf(c.rx));
    // Speaks up only if a kidney value or dialysis was entered, so an ordinary patient gets no
    // remark. eGFR is preferred, with CrCl used when it is absent.
    if (c.rx.egfr || c.rx.scrMgDl || c.rx.dialysis) {
      std::string w = "신기능";
      if (s.egfr) w += " eGFR " + jsPlainString(*s.egfr);
      else if (s.crcl) w += " CrCl " + jsPlainString(*s.crcl);
      if (c.rx.dialysis) w += " · 투석";
      parts.push_back(esc(w + " — 이 요법에 신기능 규칙 없음 · 아래 '간 · 신기능'"));
    }
  }
  return joinTexts(parts, " · ");
}

namespace {
AnswerPieces answerPieces(const ScreenCtx& c, const RxResult& r, const std::string& kind, const Drug* drug) {
  AnswerPieces out;
  bool isDrug = kind == "drug";
  // False only when there are neither lines nor kidney stops.
  out.keepRx = !r.lines.empty() || (r.lines.empty() && !r.renalStops.empty());
  if (isDrug && !r.lines.empty()) out.heroSteps = r.lines.front().steps;
  out.omSec = omittedSection(r.omitted);

  std::vector<std::string> altRows;
  for (const RxAlternative& a : r.alternatives)
    altRows.push_back(ui::rowBtn("drug:" + a.line.drugId, "<small>" + esc(altLead(a)) + " · " + esc(a.group) + "</small> " +
                                                             lineText(c, a.line)));
  // Built before the branches because each of them places the alternatives in the rest piece.
  std::string alts = ui::rowsHtml("대신", altRows, c.openSecs);

  bool needs = r.needInput || (r.missing && !r.missing->empty());
  // Checked first, so a request for input hides lines, stops and omissions that the result may
  // also hold.
  if (needs) {
    std::string inner = r.missing && !r.missing->empty() ? c.grayLine(needGray(c, *r.missing))
                                                         : ui::alertIcon() + esc(r.needInput.value_or(""));
    out.top = ui::ansMsg("empty", inner);
    // The weight is asked for when no list of missing values came, or when the list names "체중"; a
    // list with only the age does not bring up the weight field.
    bool weight = !r.missing || std::find(r.missing->begin(), r.missing->end(), "체중") != r.missing->end();
    if (weight) {
      out.top += ui::askWeightHtml("체중을 알려 주세요", c.askWeight);
      out.asksWeight = true;
    }
    out.rest = alts;
    return out;
  }
  if (r.stop) {
    out.top = ui::ansMsg("stop", danger(*r.stop) + (r.stopLink ? " " + linkButton(c.data, *r.stopLink) : ""));
    out.rest = alts;
    return out;
  }
  // Kidney stops take over the answer only when no line is left; beside a usable line they don't
  // replace it.
  if (r.lines.empty() && !r.renalStops.empty()) {
    std::vector<ui::RenalStop> stops;
    for (const RxRenalStop& s : r.renalStops) stops.push_back({s.name, s.renal});
    out.top = ui::ansMsg("renal", esc(r.patient) + ui::renalStopsHtml(stops) +
                                      "<div class=\"ans-btns\"><button type=\"button\" class=\"ans-copy\" data-copy-rx=\"\">복사</button></div>");
    out.rest = alts;
    return out;
  }
  if (r.lines.empty()) {
    // A contraindication outranks the age reasons below, and is shown alone even if other drugs
    // were left out for other causes.
    std::vector<std::string> contra = distinctReasons(r.omitted, true);
    if (!contra.empty()) {
      out.top = ui::ansMsg("contra", danger(joinTexts(contra, " · ")));
      out.rest = alts;
      return out;
    }
    std::vector<std::string> reasons = distinctReasons(r.omitted, false);
    // Starts false when nothing was omitted, since the loop would otherwise leave it true and
    // blame the age without a reason to show.
    bool ageOnly = !r.omitted.empty();
    bool childOnly = true;
    for (const RxOmitted& o : r.omitted) {
      // One reason without an age word turns this off for good: "6개월 미만" keeps it, a reason about
      // weight ends it.
      ageOnly = ageOnly && anyOf(o.reason, {"미만", "이상", "이하", "연령", "나이"});
      childOnly = childOnly && anyOf(o.reason, {"소아 용법", "미만 용법", "이하 용법"});
    }
    // An adult for whom only child regimens exist gets a pointer to the cards below instead of
    // being told that the drug has no use at this age.
    bool adultCase = isDrug && ageOnly && childOnly && adultForRx(c.rx);
    std::string sentence;
    if (adultCase) sentence = "성인 용법이 아직 정리되지 않았습니다 — 아래 응급 카드 · 허가 원문을 보세요 (소아 용법만 있음)";
    else if (ageOnly) sentence = isDrug ? "이 나이에 쓰는 용법이 없습니다" : "이 나이에 쓰는 약이 세트에 없습니다";
    else sentence = "이 환자에게 계산되는 약이 없습니다";
    // The adult sentence explains itself, so the reasons are added only to the other sentences.
    if (!adultCase && !reasons.empty()) sentence += " — " + joinTexts(reasons, " · ");
    std::string link;
    // Under 12 months, when the copied text names ibuprofen or dexibuprofen but not acetaminophen,
    // a button to acetaminophen is added. Both Korean names are tested because neither contains
    // the other.
    if (ageOnly && c.rx.ageMonths && *c.rx.ageMonths < 12 &&
        (contains(r.copyText, "이부프로펜") || contains(r.copyText, "덱시부프로펜")) && !contains(r.copyText, "아세트아미노펜"))
      link = " <button type=\"button\" class=\"link\" data-open=\"drug:acetaminophen\">대안: 아세트아미노펜 →</button>";
    out.top = ui::ansMsg("empty", ui::alertIcon() + esc(sentence) + link);
    out.rest = alts;
    return out;
  }

  const RxLine& l = r.lines.front();
  // The no-liquid form of the card is for drug screens; a set's first line keeps its product,
  // though lineText makes its own check for the rows.
  std::optional<RxNoLiquid> nl = isDrug ? noLiq(c, l) : std::nullopt;
  std::vector<AmountPiece> pieces = amountPieces(l.amount);
  ui::Answer a;
  a.amount = nl ? nl->amount : pieces.front().big;
  // An amount stated per dose ("1회 2포") shows the amount large, never the "1" of "1회".
  if (startsWith(a.amount, "1회 ")) a.amount = a.amount.substr(std::string("1회 ").size());
  a.name = nameHtml(c, l, nl);
  std::vector<std::string> how;
  // With several amount pieces only the first is shown large, so the whole amount is repeated here
  // to keep the rest visible.
  if (pieces.size() > 1) how.push_back(l.amount);
  how.push_back(l.freq);
  if (l.days) how.push_back(*l.days);
  if (l.then) how.push_back("이후 " + *l.then);
  // Epinephrine lines leave the preparation out here; their own block is added to extra below.
  if (l.prep && !l.epi) how.push_back(*l.prep);
  a.how = esc(joinTexts(how, " · "));
  a.sub = subHtml(c, r, l, nl, pieces.front());
  bool fixed = false;
  if (c.renal && l.renal)
    if (auto e = c.renal->get(l.drugId)) fixed = ui::renalRxFixed(*e);
  auto links = [&](const std::vector<std::string>& ids) { return srcLinksOf(c, ids); };
  a.top = ui::renalBadgeHtml(l.renal, links, fixed) +
          ui::renalUnappliedHtml(l.renal, l.renalUnapplied, l.renal && l.renal->badge.has_value());
  a.warn = condWarn(c, l);
  std::vector<std::string> notes;
  if (!c.weightNote.empty()) notes.push_back(c.weightNote);
  if (nl) notes.push_back(std::string(NO_LIQUID_NOTE));
  a.note = esc(joinTexts(notes, " · "));
  // One tag at most, in the order context, use outside the domestic licence, guideline.
  a.tag = l.context ? *l.context : l.intl ? "국내 허가 외 · " + *l.intl : l.basis == "guideline" ? "지침" : "";
  if (isDrug) a.emrKey = "drug:" + l.drugId;
  a.more = true;
  // Product blocks and epinephrine lines are skipped when the card names no product.
  if (!nl) {
    // The same milligram value is passed as both ends of the range, because the dose is already
    // fixed.
    if (l.epi) a.extra += epiLinesHtml(epiView(l.epi->kind, {l.epi->mg, l.epi->mg}));
    const Drug* d = findDrug(c.data, l.drugId);
    if (d) {
      std::string block = isDrug ? c.seams.products.prodMl(*d, l) : std::string();
      // A drug screen prefers the volume block and falls back to the product row when it is empty;
      // a set goes straight to the row.
      a.extra += block.empty() ? c.seams.products.sameRow(*d, l) : block;
    }
  }
  // Rendered only after every field of the answer is filled; a later change to it would not reach
  // the HTML.
  out.top = ui::ansHtml(a, c.grayLine(std::nullopt), c.toolsOpen);
  out.answer = a;
  if (isDrug && drug) {
    out.rest = liquidAltHtml(c, drug->id, nullptr);
    std::vector<std::string> rows;
    for (size_t i = 1; i < r.lines.size(); ++i) {
      const RxLine& x = r.lines[i];
      // Stays empty when no regimen label equals the line's context, and the row is still listed.
      std::string regId;
      for (const Regimen& reg : drug->regimens)
        if (x.context && reg.label == *x.context) regId = reg.id;
      std::string attrs = "data-reg=\"" + esc(regId) + "\" title=\"이 적응만\"";
      rows.push_back(ui::rowBtn("", "<small>" + esc(x.context.value_or("")) + "</small> " + lineText(c, x), "", attrs));
    }
    out.rest += ui::rowsHtml("다른 적응", rows, c.openSecs);
  }
  out.rest += alts;
  return out;
}

}  // namespace

AnswerPieces rxAnswer(const ScreenCtx& c, const RxResult& r, const std::string& kind, const Drug* drug) {
  AnswerPieces out = answerPieces(c, r, kind, drug);
  // An answer card carries its own fields, so the plain text is taken only for the outcomes that
  // returned early.
  if (!out.answer) out.message = ui::textOf(out.top);
  return out;
}

}  // namespace tivra
