// The card's answer block: a volume lead, a raised or topic line, a fixed dose, a sentence, or a
// dose computed from the card's weight row; then its chip and condition warning. No copy buttons.
#include <algorithm>

#include "app/card/card_screen.h"
#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "lib/calc/rates.h"
#include "lib/calc/round.h"
#include "lib/calc/weight_row.h"
#include "lib/card/card.h"
#include "lib/childview/childview.h"
#include "lib/rules/rules.h"
#include "lib/search/grayline.h"
#include "lib/sheet/card_map.h"
#include "lib/sheet/epi.h"
#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "lib/text/note.h"
#include "ui/answer.h"
#include "ui/epi.h"
#include "ui/html.h"
#include "ui/supply.h"

namespace tivra {

using ui::esc;

namespace {

bool has(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }

std::string askBox(const CardCtx& c, const std::string& text) { return ui::askWeightHtml(text, c.sc.askWeight); }

std::optional<GraySlot> weightGray(const CardCtx& c) {
  // The wording matters beyond display: cardAnswer compares the gray text with the plain form to
  // recognise an answer waiting for a weight. The red form does not match there.
  return GraySlot{2, "need", c.sc.weightRed ? "필수 칸: 체중 확인" : "필수 칸: 체중"};
}

// A sentence as the answer: its amount large when it has one (a daily total split into one dose).
struct Sentence {
  // An empty amount means that no usable number was found and the sentence itself has to carry the
  // answer.
  std::string amount, how;
};
// Looks for an amount from byte offset from onward. A percentage is not taken as a dose. When the
// line gives a daily total split into more than one dose, the single dose becomes the amount and
// the division moves to the line below it.
Sentence sentenceOf(const std::string& line, size_t from) {
  Sentence s;
  s.how = clipClause(line, HERO_MAX);
  auto a = amountInText(line, from);
  if (!a || a->unit == "%") return s;
  if (auto pd = perDoseInText(line, from); pd && pd->n > 1) {
    s.amount = pd->big + " " + pd->unit;
    s.how = "1회 · " + pd->freq + " (" + pd->daily + " ÷ " + std::to_string(pd->n) + ")";
    return s;
  }
  s.amount = a->big + " " + a->unit;
  return s;
}

// Working state that baseAnswer fills and cardAnswer completes with the chip and supply lines. The
// strings in it are HTML, so plain card text must be escaped before it is stored here.
struct Built {
  ui::Answer a;
  std::optional<GraySlot> gray;
  std::string text;  // a text answer's step line (HTML)
  bool textAnswer = false;
  // Position in card.primary that moves past the leading lines the answer has used; 0 means none
  // were used.
  int skip = 0;
  std::vector<CalcStep> steps;
  std::string after;  // rows under the block
  std::optional<int> mentionLine;
  std::string mentionName;
};

// Builds the text layout when the answer is marked as text or has no amount, and otherwise the
// large number layout. It changes only noCopy in b, so cardAnswer can call it twice without adding
// anything double.
std::string finish(const CardCtx& c, Built& b) {
  std::string gray = c.sc.grayLine(b.gray);
  if (b.textAnswer || b.a.amount.empty()) {
    std::string h = "<section class=\"ans ans-text\" aria-label=\"답\">" + gray;
    if (!b.a.top.empty()) h += "<div class=\"ans-top\">" + b.a.top + "</div>";
    if (!b.a.name.empty()) h += "<p class=\"ans-name\">" + b.a.name + "</p>";
    std::string step = b.text.empty() ? b.a.how : b.text;
    if (!step.empty()) h += "<p class=\"ans-step\">" + step + "</p>";
    if (!b.a.warn.empty()) h += "<p class=\"ans-warn\">● " + b.a.warn + "</p>";
    if (!b.a.note.empty()) h += "<p class=\"ans-note\">▲ " + b.a.note + "</p>";
    h += b.a.extra;
    return h + "</section>";
  }
  b.a.noCopy = true;
  return ui::ansHtml(b.a, gray, false);
}

bool isEpiText(const Card& card, const std::string& name, const std::string& line) {
  return epiKindOf(std::nullopt, card.id + " " + card.title + " " + name + " " + line).has_value();
}

}  // namespace

// Collects the drugs that must not supply the card's answer. The same set has to reach the row,
// mention and chip choices, or a drug refused in one place could come back in another.
Exclusion heroExclude(const CardCtx& c, const std::string& kind, const std::string& id) {
  Exclusion ex = c.zeroFor ? c.zeroFor(kind + ":" + id) : Exclusion{};
  if (c.sc.pregnant)
    for (const std::string& d : pregnancyNsaidIds(c.sc.data.drugs)) ex.drugs.insert(d);
  if (kind != "card") return ex;
  bool kidney = c.renal.dialysis || c.renal.egfr || c.renal.scr || c.renal.crcl;
  // 780 months is 65 years. From that age, any kidney value that is present excludes ketorolac,
  // whatever the number is; the value itself is not compared with a limit.
  if (c.pt.ageMonths && *c.pt.ageMonths >= 780 && kidney) ex.drugs.insert({"inj_ketorolac", "ketorolac"});
  for (const Card& card : c.sc.data.cards)
    if (card.id == id) {
      // Each step receives the set gathered so far and returns the next one, so the card rules see
      // the earlier exclusions and the toxicology rules run last.
      ex = cardExclude(card, c.sc.data.drugs, c.query, ex);
      if (c.toxExclude) ex = c.toxExclude(card, ex);
    }
  return ex;
}

// Warns that the card has no data for the patient's condition. The pregnancy and lactation parts
// are left out when the card's title or an alias already has an obstetric word.
std::string cardCondNote(const CardCtx& c, const Card& card) {
  static const std::vector<std::string> ob = {"임신", "임부", "임산부", "산과", "자간", "분만", "산후", "수유", "모유"};
  auto obText = [&](const std::string& t) { return std::any_of(ob.begin(), ob.end(), [&](auto& w) { return has(t, w); }); };
  bool obstetric = obText(card.title) || std::any_of(card.aliases.begin(), card.aliases.end(), obText);
  std::vector<std::string> conds;
  if (c.sc.pregnant && !obstetric) conds.push_back("임신");
  if (c.sc.lactating && !obstetric) conds.push_back("수유");
  // Only one kidney entry is added, with dialysis before eGFR and eGFR before creatinine, so one
  // kidney problem does not count twice.
  if (c.renal.dialysis) conds.push_back("투석");
  else if (c.renal.egfr) conds.push_back("eGFR " + jsPlainString(*c.renal.egfr));
  else if (c.renal.scr) conds.push_back("Cr " + jsPlainString(*c.renal.scr));
  if (conds.empty()) return {};
  std::string t = conds.front();
  // Only the first condition is named and the rest are counted: pregnancy, lactation and dialysis
  // together show the first word followed by a count of 2.
  if (conds.size() > 1) t += " 외 " + std::to_string(conds.size() - 1);
  return t + " — 카드 자료 없음 · 약 화면";
}

namespace {

// The answer from the situation-sheet line of the hero row (the same calculation as the sheet).
void v2Answer(const CardCtx& c, Built& b, const WeightDose& row, const PrepLine& l, double w) {
  using format::num;
  using format::qty;
  b.steps = prepSteps(l);
  auto epi = epiKindOf(row.drug, row.label + " " + row.note.value_or("") + " " + row.route.value_or(""), row.unit);
  std::optional<EpiView> ev = epi ? prepEpiView(l, *epi) : std::nullopt;
  OptNum ml = prepMl(l);
  bool volumeBig = false;
  if (l.hidden) {
    // A hidden line shows a dash. The exception is a line that only lacks a product choice: its
    // dose is known and can still be shown.
    b.a.amount = *l.hidden == "needProduct" && l.dose ? qty(*l.dose, l.doseUnit) : "—";
  } else if (ev) {
    b.a.amount = ev->big;
    b.a.extra += epiLinesHtml(*ev);
  } else if (ml && *ml > 0 && !l.dilutionSuggestion) {
    b.a.amount = num(*ml) + " mL";
    // Remembers that a volume took the large place, so the dose behind it is repeated in the small
    // line below. Fluids are left out because their volume needs no such repeat.
    volumeBig = l.kind != "fluid";
  } else if (l.dose) {
    b.a.amount = qty(*l.dose, l.doseUnit);
  } else {
    b.a.amount = "—";
  }
  // Without a chosen product, the first choice is named only when the line has a dilution.
  const SheetProduct* p = l.product ? l.product : (l.dilution && !l.productChoices.empty() ? l.productChoices[0] : nullptr);
  std::string name = p ? "<b>" + esc(p->name) + "</b> · " : std::string();
  name += esc(row.label);
  if (row.route && !has(row.label, *row.route)) name += " · " + esc(*row.route);
  b.a.name = name;
  std::vector<std::string> how;
  if (l.hidden) how.push_back(hiddenText(l));
  if (l.dilutionSuggestion) how.push_back("희석 필요: " + prepSuggestText(l));
  if (l.dilution && !epi) how.push_back(prepDilText(l));
  if (l.repeat) how.push_back(*l.repeat);
  if (l.max) how.push_back("최대 " + qty(*l.max, l.doseUnit));
  for (const std::string& h : how)
    if (!h.empty()) b.a.how += (b.a.how.empty() ? "" : " · ") + esc(h);
  std::string rule = prepRuleText(l);
  // Keeps the rule text up to its first separator. With no separator find returns npos, and substr
  // then keeps the whole text.
  rule = rule.substr(0, rule.find(" · "));
  std::string sub;
  // When the dose rests on a weight other than the actual one, the line shows both that weight
  // with its basis and the actual weight, so the calculation can be followed.
  if (l.dosingWeight && !l.dosingWeight->basis.empty() && l.dosingWeight->basis != "TBW")
    sub = rule + " × " + l.dosingWeight->basis + " " + num(l.dosingWeight->kg) + " kg (실체중 " + cardNum(w) + " kg)";
  else
    sub = cardNum(w) + " kg" + (c.pt.weightEstimated ? " 추정" : "") + " · " + rule;
  if (volumeBig && !ev && l.dose) sub += " · " + qty(*l.dose, l.doseUnit);
  if (l.hasFlag("maxApplied")) sub += " · 상한 적용";
  b.a.sub = esc(sub);
  if (c.pt.weightEstimated) b.a.note = esc("나이로 추정한 체중 " + cardNum(w) + " kg — 실측 체중을 넣으세요");
}

// Tries the kinds of answer in a fixed order and returns at the first that applies, so moving a
// block changes which answer wins. Volume leads, raised lines and topic lines come before any
// calculation; weight calculation comes last, when a row and a weight are both known.
Built baseAnswer(const CardCtx& c, const Card& card, const std::map<std::string, double>& concs, const KidView& kid) {
  Built b;
  const auto& drugs = c.sc.data.drugs;
  std::string warn = esc(cardCondNote(c, card));
  std::optional<double> w = c.pt.weightKg;
  Exclusion ex = heroExclude(c, "card", card.id);
  auto line = [&](const std::string& t, bool link) { return kid.show(t, link); };

  // Ages in a line: only the patient's segment; without an age the whole line and no number.
  auto ageLine = [&](const std::string& t, bool& noNumber) {
    std::string out = t;
    if (auto pick = pickAgeBandSegment(t, c.pt.ageMonths)) {
      if (pick->segment) out = *pick->segment;
      if (!pick->missing.empty()) {
        noNumber = true;
        // The line depends on an age that is not known, so the gray line asks for it and no number
        // is taken from the text.
        b.gray = GraySlot{2, "need", needText(pick->missing)};
      }
    }
    // Under the child view an adult fixed dose in the remaining text also blocks the number, even
    // if the age segment was found.
    if (kid.on && hasAdultFixed(out)) noNumber = true;
    return out;
  };
  // Shows a card line as an answer: with a large amount if one may be shown, otherwise as text. It
  // sets name, warning and amount together, so callers must make later changes after this call.
  auto sentenceAnswer = [&](const std::string& name, const std::string& t, size_t from) {
    bool noNumber = false;
    std::string shown = ageLine(t, noNumber);
    b.a.name = name;
    b.a.warn = warn;
    // The offset belongs to the original line. If the age step shortened the text, that offset no
    // longer fits and the search starts at 0.
    Sentence s = sentenceOf(shown, shown == t ? from : 0);
    if (!noNumber && !s.amount.empty()) {
      b.a.amount = s.amount;
      b.a.how = esc(s.how);
    } else {
      b.textAnswer = true;
      b.text = kid.on && hasAdultFixed(shown) ? kid.line(shown, true) : esc(clipClause(shown, HERO_MAX));
    }
  };

  // 1. Volume lead.
  if (auto lead = volumeLead(card, drugs)) {
    // 216 months is 18 years, counted as a child here. Weight decides only when the age is
    // unknown: 35 kg without an age takes the child part, while 240 months at 35 kg takes the
    // adult part.
    bool child = lead->child && ((c.pt.ageMonths && *c.pt.ageMonths <= 216) || (!c.pt.ageMonths && w && *w < 40));
    const VolumeLead::Part& p = child ? *lead->child : lead->adult;
    b.a.name = std::string("<b>수액량</b> · ") + (child ? "소아 Holliday–Segar" : "성인");
    b.a.amount = p.big + " mL/kg/일";
    // The index may be negative or beyond the list, so it is checked before the line is read; the
    // amount still stands without that line.
    if (p.idx >= 0 && size_t(p.idx) < card.primary.size()) b.a.how = esc(clipClause(card.primary[p.idx], HERO_MAX));
    b.a.warn = warn;
    // Only the very first line can be skipped here. Skipping up to a later index would also drop
    // the lines before it.
    b.skip = p.idx == 0 ? 1 : 0;
    return b;
  }
  // 2. A raised line.
  if (c.raise)
    if (auto target = c.raise(card))
      if (auto r = raisedLine(card, target, ex)) {
        // The skip count stays 0, so the raised line does not mark any line of the card as used.
        sentenceAnswer("<b>검색어에 맞는 줄</b>", r->line, 0);
        return b;
      }
  // 3. A topic line that replaces the answer.
  if (auto a = anchorLine(card, drugs, c.query, c.labs, c.termWords); a && a->replace) {
    std::string why = a->why == "lab" ? "검사 값 구간" : a->why == "neg" ? "검색어에 맞는 줄" : "검색어 주제";
    // Positions count from 0 but the screen counts from 1, so index 2 is shown as step 3.
    std::string where = a->field == "primary" ? std::to_string(a->idx + 1) + "단계" : "대안";
    sentenceAnswer("<b>" + why + "</b> · " + where, a->line, 0);
    return b;
  }

  // 4. The first drug mention and the big-number row.
  auto mention = firstDrugMention(card, drugs, ex);
  const WeightDose* row = heroRowOf(card, drugs, CardPatient{c.pt.ageMonths, w}, ex);
  // The big number comes from the line that answers: a child line never takes an adult row, and
  // under the child view no adult fixed row gives a number.
  if (row && mention && isChildLine(mention->line) && !isChildRow(*row)) {
    // The missing age and the 10 kg serve only to select a child row. The patient's own weight is
    // still used for the dose, and a result that is not a child row is refused.
    const WeightDose* child = heroRowOf(card, drugs, CardPatient{std::nullopt, 10}, ex);
    row = child && isChildRow(*child) ? child : nullptr;
  }
  if (row && kid.on && !isChildRow(*row) && (isFixedRow(*row) || has(row->label, "성인"))) row = nullptr;
  bool childCard = card.population == std::optional<std::string>("child");
  // A child row or a child card gives no number before the weight is known. An adult fixed row on
  // another card does not wait.
  bool waits = row && !w && (childCard || isChildRow(*row));
  int top = topLineIdx(card, ex);
  // The drug mention comes from a line other than the top one, so the top line is shown above the
  // answer to keep the card's first step in sight.
  bool leadShown = mention && mention->lineIdx != top && top >= 0;
  if (leadShown) {
    const std::string& t = card.primary[top];
    b.a.top = "<span class=\"tag\">1순위</span> " +
              (kid.on && hasAdultFixed(t) ? kid.line(t, false) : esc(clipClause(t, LEAD_MAX)));
  }
  // The weight is also asked for when no row was selected but the card has a child row that a
  // weight could bring into use.
  bool ask = !w && (row || hasChildRow(card, drugs));
  std::string askText = (waits || (!row && childCard)) ? "체중을 알려 주세요" : "소아면 체중을 알려 주세요";
  b.skip = top < 0 ? 0 : leadShown ? top + 1 : top;
  if (mention) {
    b.mentionLine = mention->lineIdx;
    b.mentionName = mention->name;
  }
  auto skipMention = [&] {
    // Moves on only when the mention is exactly the next line, so no unread line between them is
    // passed over.
    if (mention && mention->lineIdx == b.skip) b.skip = mention->lineIdx + 1;
  };
  const Drug* drug = row ? cardDrug(c, row->drug) : nullptr;
  std::optional<double> pref;
  if (drug)
    if (auto it = concs.find(drug->id); it != concs.end()) pref = it->second;
  const Product* product = drug ? cardProduct(c, *drug, pref) : nullptr;
  auto nameOf = [&](const WeightDose& r) {
    std::string n;
    if (product) {
      std::string pn = product->display ? *product->display : product->name;
      n = "<b>" + esc(pn) + "</b> · ";
    }
    n += esc(r.label);
    if (r.route && !has(r.label, *r.route)) n += " · " + esc(*r.route);  // not twice when the label says it
    if (leadShown) n += " · " + std::to_string(mention->lineIdx + 1) + "단계";
    return n;
  };

  // 5. A fixed dose.
  if (mention && row && !waits && isFixedRow(*row)) {
    WeightDose r = rowWithConc(c, *row, concs);
    WeightRowResult res = computeWeightDose(r, 70);
    b.a.name = nameOf(*row);
    b.a.how = esc(clipClause(mention->line, HERO_MAX));
    std::vector<std::string> sub;
    // When a volume is known it becomes the large number and the dose moves to the small line, so
    // both stay readable.
    if (res.ml) {
      b.a.amount = rangeText(*res.ml) + " mL";
      sub.push_back(rangeText(res.amount) + " " + res.unit);
    } else {
      b.a.amount = rangeText(res.amount) + " " + res.unit;
    }
    sub.push_back("고정 용량");
    if (product && drug)
      if (auto uc = concForUnit(row->unit, product, drug->id); uc && *uc > 0) {
        std::vector<Container> cs;
        for (const Ampule& a : product->ampules)
          if (a.ml && *a.ml > 0) cs.push_back({*a.ml, a.unit});
        // The containers must cover the upper end of the dose. With an upper dose of 100 mg and 50
        // mg per mL, the volume to cover is 2 mL.
        if (auto need = containerFor(res.amount.second / *uc, cs)) sub.push_back(std::to_string(need->n) + need->unit);
      }
    for (size_t i = 0; i < sub.size(); ++i) b.a.sub += (i ? " · " : "") + esc(sub[i]);
    b.a.warn = warn;
    std::vector<std::string> next;
    for (const WeightDose& o : card.weight_doses) {
      // The address comparison leaves out the answering row itself. The list then holds only
      // further fixed rows of the same drug that are not child rows.
      if (&o == row || o.drug != row->drug || !isFixedRow(o) || isChildRow(o)) continue;
      WeightRowResult on = computeWeightDose(rowWithConc(c, o, concs), 70);
      std::string n = doseNote(o.note);
      std::string t = (n.empty() ? "" : "<small>" + esc(n) + "</small><br>") + esc(o.label + " " + rangeText(on.amount) + " " + on.unit);
      if (on.ml) t += " → " + esc(rangeText(*on.ml)) + " mL";
      next.push_back(ui::rowText(t));
    }
    if (!next.empty()) b.after = ui::rowsHtml("다음 용량", next, c.sc.openSecs);
    skipMention();
    return b;
  }

  // 6. No computed number.
  if (!row || waits || !w) {
    // The gray line is set before the sentence is built, because its presence is what removes the
    // sentence's number further down.
    if (!w && row) b.gray = weightGray(c);
    if (mention) {
      std::string name = "<b>" + esc(mention->name) + "</b> · " +
                         (leadShown ? std::to_string(mention->lineIdx + 1) + "단계" : std::string("1순위"));
      sentenceAnswer(name, mention->line, mention->pos);
      if (b.gray) {  // a missing value suppresses the sentence's number
        b.a.amount.clear();
        b.textAnswer = true;
        // sentenceAnswer leaves the text empty when it found an amount. Once that amount is
        // cleared, the line has to be filled in here or the answer would have no step.
        if (b.text.empty()) b.text = kid.on ? kid.line(mention->line, true) : esc(clipClause(mention->line, HERO_MAX));
      } else if (!b.a.amount.empty() && isEpiText(card, mention->name, mention->line)) {
        ui::AmountSplit sp = ui::splitAmount(b.a.amount);
        if (sp.unit == "mg")
          if (auto kind = epiKindOf(std::nullopt, card.title + " " + mention->line)) {
            // One figure is passed as both ends of the range. Text that does not convert to a
            // number gives NaN, which fails the comparison below, so no extra lines are added.
            double mg = jsNumber(sp.big);
            if (mg > 0) b.a.extra += epiLinesHtml(epiView(*kind, {mg, mg}));
          }
      }
      skipMention();
    } else if (top >= 0) {
      b.textAnswer = true;
      b.text = line(card.primary[top], true);
      // Outside the child view the linked text is replaced by the clipped and escaped line.
      if (!kid.on) b.text = esc(clipClause(card.primary[top], HERO_MAX));
      b.a.warn = warn;
      b.skip = top + 1;
    } else {
      b.textAnswer = true;
      b.a.name = "약 · 숫자는 첫 줄에 두지 않음";
      b.text = "아래 카드 전체 · 전원 기준을 보세요";
      b.skip = 0;
    }
    if (ask) b.a.extra += askBox(c, askText);
    return b;
  }

  // 7. A dose computed from the row at the weight.
  skipMention();
  // The line from the situation sheet has priority, so the card and the sheet show the same dose.
  // The row calculation below runs only when the sheet has no line for this row.
  if (auto l = v2LineOf(c, v2Key("card", card.id, row->label), *w, true)) {
    v2Answer(c, b, *row, *l, *w);
    b.a.warn = warn;
    return b;
  }
  WeightDose r = rowWithConc(c, *row, concs);
  WeightRowResult res = computeWeightDose(r, *w);
  auto epi = epiKindOf(row->drug, row->label + " " + row->note.value_or("") + " " + row->route.value_or(""), row->unit);
  bool out = res.outOfBand.value_or(false);
  auto daily = dailyRowSplit(*row);
  // Steps are kept only for a plain per-weight row within its range. A banded row takes its dose
  // from a weight band, so there is no multiplication to list.
  if (row->bands.empty() && !out) {
    CalcResult cr = calc(r, *w);
    b.steps = cr.steps;
  }
  b.a.name = nameOf(*row);
  // The order of these cases matters: an out-of-range or blocked result must show a dash before
  // any other case can print its amount.
  if (out || res.blocked) {
    b.a.amount = "—";
  } else if (epi && res.amount.second > 0) {
    EpiView v = epiView(*epi, res.amount);
    b.a.amount = v.big;
    b.a.extra += epiLinesHtml(v);
  } else if (isDailyRow(*row)) {
    // A daily row shows one dose when the number of doses is known: 600 mg a day in 3 doses reads
    // as 200 mg. Without that number the daily total is shown and marked as per day.
    if (daily && *daily > 0) b.a.amount = rangeText(splitDaily(res.amount, *daily)) + " " + unitPerDose(row->unit);
    else b.a.amount = rangeText(res.amount) + " " + unitPerDose(row->unit) + "/일";
  } else if (res.ml) {
    b.a.amount = rangeText(*res.ml) + " mL";
  } else {
    b.a.amount = rangeText(res.amount) + " " + res.unit;
  }
  std::vector<std::string> how;
  if (isDailyRow(*row)) {
    if (daily) how.push_back(splitFreqText(*daily));
    std::string rest = dailyNoteRest(row->note.value_or(""));
    if (!rest.empty()) how.push_back(rest);
    if (row->max) how.push_back("1일 최대 " + cardNum(*row->max) + " " + unitPerDose(row->unit));
  } else {
    std::string note = doseNote(row->note);
    size_t at = 0;
    while (!note.empty()) {
      size_t sep = note.find(" · ", at);
      std::string part = note.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
      // Parts of the note about concentrations or containers are dropped, and the other parts are
      // kept in their order.
      if (!part.empty() && !has(part, "mg/mL") && !has(part, "mcg/mL") && !has(part, "앰플") && !has(part, "바이알") &&
          !has(part, "시린지"))
        how.push_back(part);
      if (sep == std::string::npos) break;
      // The separator is 4 bytes in UTF-8: a space, the two-byte middle dot and a space. Another
      // separator would need another step here.
      at = sep + 4;
    }
    if (row->max) how.push_back("최대 " + cardNum(*row->max) + " " + row->unit);
  }
  for (size_t i = 0; i < how.size(); ++i) b.a.how += (i ? " · " : "") + esc(how[i]);
  std::string sub = cardNum(*w) + " kg" + (c.pt.weightEstimated ? " 추정" : "") + " · ";
  if (isDailyRow(*row)) {
    sub += perKgText(*row);
    // Adds the divisor and the daily total, so the reader can get from the per-kilogram rule to
    // the single dose shown above.
    if (daily && *daily > 1) sub += " ÷ " + std::to_string(*daily) + " · 1일 " + rangeText(res.amount) + " " + unitPerDose(row->unit);
  } else {
    sub += row->bands.empty() ? perKgText(*row) : "체중 구간 고정 용량";
    if (res.ml && !epi) sub += " · " + rangeText(res.amount) + " " + res.unit;
  }
  if (res.capped) sub += " · 상한 적용";
  b.a.sub = esc(sub);
  b.a.warn = warn;
  if (c.pt.weightEstimated) b.a.note = esc("나이로 추정한 체중 " + cardNum(*w) + " kg — 실측 체중을 넣으세요");
  // Infusion rows in mcg/min under the block.
  std::vector<std::string> inf;
  for (const WeightDose& o : card.weight_doses) {
    if (&o == row || !o.infusion || o.unit != "mcg/min") continue;
    // The child view drops rows labelled for adults, and the ordinary view drops child rows.
    if (kid.on ? has(o.label, "성인") : isChildRow(o)) continue;
    WeightRowResult ro = computeWeightDose(o, *w);
    std::string t = o.label + " " + perKgText(o) + " × " + cardNum(*w) + " kg = " + rangeText(ro.amount) + " mcg/min";
    // Nicardipine gets a second figure in mg/h: 50 mcg/min is 50 × 60 ÷ 1000 = 3 mg/h.
    if (o.drug == std::optional<std::string>("inj_nicardipine"))
      t += " (= " + rangeText({mcgMinToMgH(ro.amount.first), mcgMinToMgH(ro.amount.second)}) + " mg/h)";
    if (ro.mlPerHour) t += " → " + rangeText(*ro.mlPerHour) + " mL/h";
    std::string right = cardNum(o.infusion->drug_mg.value_or(0)) + " mg → 총 " + cardNum(o.infusion->diluent_ml.value_or(0)) + " mL";
    inf.push_back(ui::rowText(esc(t), "<span class=\"row-dil\">" + esc(right) + "</span>"));  // one line, never split
  }
  if (!inf.empty()) b.after = ui::rowsHtml("지속주입", inf, c.sc.openSecs);
  return b;
}

}  // namespace

// Chooses the answer first, then adds the chip and the supply lines, and only then renders the
// final HTML. The chip and supply steps read what the answer already shows, so they cannot run
// before it.
CardAnswerOut cardAnswer(const CardCtx& c, const Card& card, const std::map<std::string, double>& concs) {
  KidView kid = kidView(c, card);
  Built b = baseAnswer(c, card, concs, kid);
  // A lab band under another answer: the lab values and that line as the chip.
  std::string chip;
  auto anchor = anchorLine(card, c.sc.data.drugs, c.query, c.labs, c.termWords);
  // A topic line that does not replace the answer becomes the chip, with the lab values in front.
  // Only without such a line is a dose chip looked for.
  if (anchor && !anchor->replace) {
    std::string labs;
    for (const LabValue& l : c.labs) labs += (labs.empty() ? "" : " · ") + l.name + " " + jsPlainString(l.value);
    chip = "<b>" + esc(labs) + "</b> · " + esc(anchor->line);
  } else {
    DoseChipShown shown;
    // The visible text is passed on without markup, so the chip choice can take account of what
    // the answer already shows.
    shown.text = ui::textOf(b.a.name + " " + b.a.amount + " " + b.a.how + " " + b.text);
    shown.hasDose = !b.a.amount.empty() && !b.textAnswer;
    shown.lineIdx = b.mentionLine;
    // Names the drug whose number is waiting for a weight. This is an exact text match, so a
    // change to the wording in weightGray must be made here too.
    if (b.gray && b.gray->text == "필수 칸: 체중" && !b.mentionName.empty()) shown.pendingHero = b.mentionName;
    if (auto ch = doseChip(card, c.sc.data.drugs, c.tokens, shown, heroExclude(c, "card", card.id))) {
      std::string computed;
      if (ch->by == "query" && c.pt.weightKg) {
        const WeightDose* pick = nullptr;
        bool child = isChildPt(c.pt.ageMonths, c.pt.weightKg);
        for (const WeightDose& r : card.weight_doses) {
          // Rows labelled as an upper limit are passed over, because they hold a ceiling and not a
          // dose to give.
          if (has(r.label, "상한")) continue;
          const Drug* d = cardDrug(c, r.drug);
          if (!has(r.label, ch->name) && !(d && d->name_ko.rfind(ch->name, 0) == 0)) continue;
          // The first matching row of the patient's age group ends the search. Otherwise the first
          // matching row of the other group is kept as a fallback.
          if (isChildRow(r) == child) {
            pick = &r;
            break;
          }
          if (!pick) pick = &r;
        }
        if (pick) {
          WeightRowResult res = computeWeightDose(*pick, *c.pt.weightKg);
          // A result outside its range or blocked adds no computed part, and the chip keeps its
          // line alone.
          if (!res.outOfBand.value_or(false) && !res.blocked)
            computed = " <b>" + esc(cardNum(*c.pt.weightKg) + " kg → " + rangeText(res.amount) + " " + res.unit) + "</b>";
        }
      }
      chip = "<b>" + esc(ch->name) + "</b>" + computed + " · " + kid.show(ch->line, false);
    }
  }
  if (!chip.empty()) b.a.extra += "<p class=\"ans-chip\">" + chip + "</p>";
  // Last, a line per ingredient of the answer without a licensed Korean product.
  if (kid.supply) b.a.extra += ui::supplyAnswerHtml(ui::textOf(finish(c, b)), *kid.supply);
  CardAnswerOut out;
  out.html = finish(c, b) + b.after;
  out.skip = b.skip;
  out.heroSteps = b.steps;
  // The structured answer is handed out only when a number is shown; a text answer leaves it
  // empty, and its line goes out through text.
  if (!b.textAnswer && !b.a.amount.empty()) out.answer = b.a;
  out.text = ui::textOf(b.text);
  return out;
}

}  // namespace tivra
