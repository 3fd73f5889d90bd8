// The card screen's order: title, notices, answer, steps, calculator, next steps, the "더 보기"
// sections, the evidence line with the per-line sources, the report line and the AI box.
#include "app/card/card_screen.h"

#include <algorithm>

#include "lib/links/links.h"
#include "lib/calc/patient.h"
#include "lib/card/card.h"
#include "lib/childview/childview.h"
#include "lib/cite/cite.h"
#include "lib/text/jsnum.h"
#include "lib/text/regex.h"
#include "ui/doc.h"
#include "ui/html.h"
#include "ui/supply.h"
#include "ui/vitals.h"

namespace tivra {

using ui::esc;

namespace {

bool has(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }

// Ids of the cards that get the step panel; stepPanel returns nothing for a card not listed here.
// The list is built once, on the first call.
const std::vector<std::string>& stepCards() {
  static const std::vector<std::string> ids = {"cardiac_arrest", "tachy_unstable", "tachy_svt", "tachy_wide",
                                               "tachy_af_rvr",   "bradycardia",    "seizure",   "neonatal_resus"};
  return ids;
}
// Ids of the cards that may link to the paediatric sheet. renderCard also requires the sheet data
// to be loaded and the patient to count as a child.
const std::vector<std::string>& pedsCards() {
  static const std::vector<std::string> ids = {"cardiac_arrest", "tachy_unstable", "tachy_svt", "bradycardia", "shock",
                                               "seizure", "hypoglycemia", "anaphylaxis", "rsi", "sedation", "acute_pain",
                                               "maintenance_fluids", "peds_dka", "neonatal_resus", "burns"};
  return ids;
}
bool in(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// True for rows whose label marks them for children: it holds "소아" or an age span in years such as
// "6 ~ 12세". renderCard drops these rows when the patient is an adult. A span written in months
// does not match.
bool adultOnlyRow(const WeightDose& r) {
  static const JsRegex ageSpan = JsRegex::literal(R"(\d+\s*~\s*\d+\s*세)", "u");
  return has(r.label, "소아") || ageSpan.test(r.label);
}

// Gives at most one notice. A child card warns only an adult patient; another card needs the child
// view on and at least one adult fixed amount in its primary, alternative or caution lines. The
// paediatric lines are not scanned.
std::string kidNoteLine(const CardCtx& c, const Card& card, const KidView& kid) {
  if (card.population == std::optional<std::string>("child")) {
    if (isAdultPt(c.pt.ageMonths, c.pt.weightKg)) return "<p class=\"notice\">소아 기준 카드 — 성인 용량이 아닙니다</p>";
    return {};
  }
  if (!kid.on) return {};
  bool any = false;
  for (const auto* list : {&card.primary, &card.alternatives, &card.cautions})
    for (const std::string& l : *list) any = any || hasAdultFixed(l);
  if (!any) return {};
  // The weight is added only when known, so the text opens with "소아 12 kg" or with plain "소아".
  std::string w = c.pt.weightKg ? " " + cardNum(*c.pt.weightKg) + " kg" : "";
  return "<p class=\"notice\">" + esc("소아" + w + " — 성인 고정 용량은 가리고, 소아 줄이 있으면 체중으로 계산해 보입니다") + "</p>";
}

// Applies only to cards marked "adult"; a card with no population set gets no line. A child-like
// query is enough to show it, even when the patient's age and weight do not say child.
std::string adultCardLine(const CardCtx& c, const Card& card) {
  if (card.population != std::optional<std::string>("adult")) return {};
  if (!isPedsPatient(c.pt.ageMonths, c.pt.weightKg) && !c.queryChild) return {};
  // One paediatric line free of all four "no dose" phrases makes this true, and the notice then
  // points to that section. An empty list leaves it false, so the notice says the card has no
  // paediatric dose.
  bool real = false;
  for (const std::string& l : card.pediatric)
    real = real || !(has(l, "대상 아님") || has(l, "범위 밖") || has(l, "소아 용량 없") || has(l, "성인 기준"));
  return std::string("<p class=\"notice\">") +
         (real ? "성인 기준 카드 — 소아는 아래 '소아' 칸을 보세요" : "성인 기준 카드 — 이 카드에 소아 용량은 없습니다") + "</p>";
}

// Draws one primary line at a time. A card with fewer than two primary lines has nothing to step
// through and gets no panel.
std::string stepPanel(const CardCtx& c, const Card& card, const KidView& kid) {
  if (!in(stepCards(), card.id) || card.primary.size() < 2) return {};
  int n = int(card.primary.size());
  int k = 0;
  // The saved index is clamped to the lines the card has: a stored 7 on a card with 4 lines shows
  // index 3. A card without a stored step starts at 0.
  if (c.steps)
    if (auto it = c.steps->find(card.id); it != c.steps->end()) k = std::clamp(it->second, 0, n - 1);
  // The button carries "<card id>:<target index>", which App::onCardClick splits at the last
  // colon. Keep both sides in step when changing this format.
  auto btn = [&](int to, const char* text, bool off) {
    return "<button type=\"button\" class=\"btn sm\" data-step=\"" + esc(card.id) + ":" + std::to_string(to) + "\"" +
           (off ? " disabled" : "") + ">" + text + "</button>";
  };
  // The index is zero-based but shown from one. With 4 lines and k = 0 the panel reads "1 / 4",
  // the first two buttons are disabled and the last one leads to index 1.
  return "<section class=\"step-panel\"><p><span class=\"tag\">단계형</span> <b>" + std::to_string(k + 1) + " / " +
         std::to_string(n) + "</b></p><p class=\"step-line\">" + kid.show(card.primary[k], true) + "</p><div class=\"step-btns\">" +
         btn(0, "처음으로", k == 0) + btn(std::max(0, k - 1), "‹ 이전", k == 0) + btn(std::min(n - 1, k + 1), "다음 단계 ›", k == n - 1) +
         "</div></section>";
}

std::string primarySteps(const CardCtx& c, const Card& card, const KidView& kid, std::set<std::string>& seen) {
  std::string h;
  std::vector<std::string> folded;
  // 780 months is 65 years (65 × 12). The age is tested for presence first, so an unknown age
  // never takes the elderly path.
  bool elderly = card.id == "agitation" && c.pt.ageMonths && *c.pt.ageMonths >= 780;
  if (elderly) {
    // The card is looked up by its printed number so that the link uses its real id and title. If
    // no card has that number, the alert falls back to plain text without a link.
    const Card* d31 = nullptr;
    for (const Card& x : c.sc.data.cards)
      if (x.number == "31") d31 = &x;
    h += "<p class=\"alert\">고령 환자 — 섬망은 " +
         (d31 ? "<button type=\"button\" class=\"link\" data-open=\"card:" + esc(d31->id) + "\">31. " + esc(d31->title) + "</button>"
              : std::string("31번 카드")) +
         " 를 먼저 보세요</p>";
  }
  h += "<ol class=\"steps\">";
  for (const std::string& l : card.primary) {
    // For an elderly patient the lorazepam lines leave the numbered list and are drawn folded
    // below it. They are tagged after the visible lines, so a visible line comes first in claiming
    // a supply note through `seen`.
    if (elderly && has(l, "로라제팜")) {
      folded.push_back(l);
      continue;
    }
    h += "<li>" + kid.tagged(l, true, seen) + "</li>";
  }
  h += "</ol>";
  if (!folded.empty()) {
    h += "<details><summary>로라제팜 줄 " + std::to_string(folded.size()) + " (고령은 접음)</summary><ul>";
    for (const std::string& l : folded) h += "<li>" + kid.tagged(l, true, seen) + "</li>";
    h += "</ul></details>";
  }
  return h;
}

std::string listHtml(const std::vector<std::string>& lines, const KidView& kid, std::set<std::string>& seen) {
  std::string h = "<ul>";
  for (const std::string& l : lines) h += "<li>" + kid.tagged(l, false, seen) + "</li>";
  return h + "</ul>";
}

// Returns nothing without a label reference, a loading line while the labels are incomplete, an
// outside link when the product or its text is absent, and otherwise the quotation.
std::string cardKrLabel(const CardCtx& c, const Card& card) {
  if (!card.kr_label) return {};
  // Partly loaded labels count as still loading; otherwise a product that has not arrived yet
  // would be taken for one without text.
  if (!c.sc.labels || c.sc.labelsPartial) return "<p class=\"muted\">허가사항 원문 불러오는 중…</p>";
  const LabelProduct* lp = c.sc.labels->bySeqId(card.kr_label->item_seq);
  // With no product the lookup is made for no text, and the next test returns before its result is
  // read.
  const auto& blocks = lp ? c.sc.labels->blocks(lp->ud) : c.sc.labels->blocks(std::nullopt);
  if (!lp || blocks.empty()) {
    std::string url = lp && !lp->url_mfds.empty()
                          ? lp->url_mfds
                          : "https://nedrug.mfds.go.kr/pbp/CCBBB01/getItemDetail?itemSeq=" + card.kr_label->item_seq;
    return "<p>허가 원문 — <a href=\"" + esc(url) + "\" target=\"_blank\" rel=\"noopener\">의약품안전나라</a></p>";
  }
  // Splits an eight-character date into YYYY-MM-DD. Text of another length is passed through
  // unchanged.
  auto date = [](std::string_view d) {
    return d.size() == 8 ? std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" + std::string(d.substr(6, 2))
                         : std::string(d);
  };
  // The card may limit how many blocks are quoted. Without a limit all are taken, a negative limit
  // becomes 0, and the min below keeps the end iterator inside the list: a limit of 3 on 10 blocks
  // quotes 3, a limit of 20 quotes 10.
  size_t n = size_t(std::max(0.0, card.kr_label->blocks.value_or(double(blocks.size()))));
  std::vector<Block> first(blocks.begin(), blocks.begin() + std::min(n, blocks.size()));
  std::string h = "<blockquote class=\"kr-label\"><p><b>식약처 허가사항 원문 · 용법 · 용량</b></p><p class=\"muted\">" +
                  esc(std::string(lp->name) + " · 허가 " + date(lp->permit_date)) +
                  (lp->change_date.empty() ? "" : esc(" · 변경 " + date(lp->change_date))) + "</p>";
  h += ui::labelBlocksHtml(first, TablePatient{c.pt.ageMonths, c.pt.weightKg});
  return h + "</blockquote>";
}

}  // namespace

// Parts are computed in the order they depend on each other, not the order they are drawn: rows
// decide whether a table exists, and the answer decides where the next steps begin. The body is
// joined in screen order afterwards, and the same facts are returned as plain fields beside the
// HTML.
CardOut renderCard(const CardCtx& c, const Card& card) {
  CardOut out;
  std::optional<double> w = c.pt.weightKg;
  // 2. Columns.
  std::vector<double> cols;
  // A child card has a column only for the patient's own weight, so without a weight it has no
  // weight columns at all.
  if (card.population == std::optional<std::string>("child")) {
    if (w) cols.push_back(*w);
  } else {
    // The patient's weight comes first unless it equals a standard column, which would draw it
    // twice: 62 kg gives 62, 50, 70, while 70 kg gives 50, 70.
    if (w && *w != 50 && *w != 70) cols.push_back(*w);
    cols.push_back(50);
    cols.push_back(70);
  }
  out.columns = cols;
  // 3. Linked drugs and their preferred concentrations.
  std::map<std::string, double> concs = preferredConcs(card);
  // Holds pointers into the loaded drug list and compares addresses, so several rows naming one
  // drug give a single product line.
  std::vector<const Drug*> linked;
  for (const WeightDose& r : card.weight_doses)
    for (const Drug& d : c.sc.data.drugs)
      if (r.drug == d.id && std::find(linked.begin(), linked.end(), &d) == linked.end()) linked.push_back(&d);
  std::string chips;
  for (const Drug* d : linked) {
    std::optional<double> pref;
    if (auto it = concs.find(d->id); it != concs.end()) pref = it->second;
    const Product* p = cardProduct(c, *d, pref);
    // Cuts the name before " 주사". When that text is absent, find returns npos and substr keeps the
    // whole name.
    std::string name = d->name_ko.substr(0, d->name_ko.find(" 주사"));
    chips += "<p class=\"prod-line\"><b>" + esc(name) + "</b> " + (p ? c.sc.seams.products.chip(*d, *p) : std::string()) + "</p>";
  }
  bool adult = isAdultPt(c.pt.ageMonths, w);
  KidView kid = kidView(c, card);

  // 5–7. The weight table.
  std::string rows;
  for (const WeightDose& r : card.weight_doses) {
    // Rows for the other age group are removed here, before any cell is made, so they appear
    // neither in the table nor in out.rows.
    if (adult && adultOnlyRow(r)) continue;
    if (kid.on && has(r.label, "성인")) continue;
    std::optional<double> pref;
    if (r.drug)
      if (auto it = concs.find(*r.drug); it != concs.end()) pref = it->second;
    CardRowOut ro;
    if (kid.on && isFixedRow(r) && !isChildRow(r)) {
      // An adult fixed amount is never shown as a child's dose.
      ro.label = r.label;
      std::string cells;
      // The masked text goes into the row data as well as the HTML, one cell per column, so
      // readers of out.rows do not see the adult number either.
      for (double k : cols) {
        ro.cells.push_back({k, "(성인 숫자 가림)"});
        cells += weightCell(k, w && k == *w, "<span class=\"kid-mask\" title=\"성인 고정 용량 — 소아는 체중으로 계산\">(성인 숫자 가림)</span>");
      }
      rows += "<tr><td data-col=\"약물\"><b>" + esc(r.label) + "</b></td><td data-col=\"기준\">고정 용량</td>" + cells + "</tr>";
    } else {
      // weightRow returns the HTML and fills `ro` through the pointer, so this call has to finish
      // before `ro` is moved into out.rows.
      WeightRowArgs args;
      args.row = &r;
      args.cols = cols;
      args.weight = w;
      args.preferConc = pref;
      args.mineKey = "card:" + card.id + ":" + r.label;
      args.v2Key = v2Key("card", card.id, r.label);
      rows += weightRow(c, args, &ro);
    }
    out.rows.push_back(std::move(ro));
  }
  // Explains an empty table only when the card has weight rows and the filters removed all of
  // them. A card without weight rows stays silent.
  std::string noFit;
  if (!card.weight_doses.empty() && out.rows.empty())
    noFit = std::string("<p class=\"muted\">") +
            (adult ? "이 카드의 체중 줄은 소아용입니다 — 성인은 1차 처치의 고정 용량" : "이 환자에 맞는 체중 줄이 없습니다") + "</p>";
  std::string table;
  if (!out.rows.empty()) {
    bool childCard = card.population == std::optional<std::string>("child");
    std::string note = std::string(c.pt.weightEstimated ? "추정 체중 · " : "") +
                       (childCard ? (w ? "입력 체중" : "체중을 넣으면 계산") : "표준체중 50 · 70 kg") +
                       (linked.empty() ? "" : " · mL는 선택한 제품 농도 기준");
    ui::VitalRow v;
    v.measuredKg = c.pt.measuredKg;
    // The estimate is passed only when there is no measured weight, so the two fields are never
    // both set.
    v.estimatedKg = c.pt.measuredKg ? std::nullopt : w;
    v.estimated = c.pt.weightEstimated;
    // The class attribute is left open here and closed by either branch of the layout choice. The
    // wide layout counts the two text columns as well: three weights give --wt-n:5. The compact
    // one uses a fixed 2.
    table = "<section class=\"wt-table\"><h3>체중별 용량 <small class=\"muted\">" + esc(note) + "</small></h3>" +
            ui::vitalInHtml(v, false) + chips + "<div class=\"table-wrap\"><table class=\"wt dose-table" +
            (c.compact ? " blocks\" style=\"--wt-n:2\"" : "\" style=\"--wt-n:" + std::to_string(cols.size() + 2) + "\"") +
            "><thead><tr><th>약물</th><th>기준</th>";
    for (double k : cols)
      table += std::string("<th") + (w && k == *w ? " class=\"hl\"" : "") + ">" + esc(cardNum(k)) + " kg</th>";
    table += "</tr></thead><tbody>" + rows + "</tbody></table></div>";
    if (card.dilution) table += "<p><b>희석</b> " + esc(*card.dilution) + "</p>";
    table += "</section>";
  }

  // 8. The answer.
  CardAnswerOut ans = cardAnswer(c, card, concs);
  out.answer = ans.answer;
  out.answerText = ans.text;
  out.heroSteps = ans.heroSteps;
  out.skip = ans.skip;
  // Ingredients whose "없으면 →" line the answer already shows are not explained again below.
  std::set<std::string> seen;
  // Must run before the first kid.tagged call below, because the lists share this one set, and a
  // late start would repeat what the answer has said.
  if (kid.supply) ui::noteExplained(ui::textOf(ans.html), *kid.supply, seen);

  // 9. The calculator panel.
  std::string panel;
  // This card alone also returns a potassium rate. App::drawCard stores it so that the check
  // starts from the value drawn in the box.
  if (card.id == "maintenance_fluids") {
    panel = fluidPanel(c);
    out.kclRate = kclDefaultRate(c);
  }
  else if (card.id == "burns") panel = burnPanel(c);
  else if (card.id == "ventilator_initial") panel = ventPanel(c);
  out.panel = ui::textOf(panel);

  // 10. Next steps.
  std::vector<std::string> next;
  // Starts after the primary lines the answer has used: with 5 lines and skip 2, indexes 2 to 4
  // are listed. A negative skip counts as 0, and a skip past the end gives an empty list.
  for (size_t i = size_t(std::max(0, ans.skip)); i < card.primary.size(); ++i)
    next.push_back(ui::rowText(kid.tagged(card.primary[i], true, seen)));

  // 11. Sections.
  std::vector<ui::Section> secs;
  // A section is empty only when its count and its body are both empty. The "no fitting row"
  // message has a count of 0 but still has a body, so it is kept as content.
  auto add = [&](std::string id, std::string title, std::string body, size_t n, bool danger = false, std::string status = {}) {
    ui::Section s = ui::section(std::move(id), "", std::move(title));
    s.body = std::move(body);
    s.n = n;
    s.empty = n == 0 && s.body.empty();
    s.danger = danger;
    s.status = std::move(status);
    secs.push_back(std::move(s));
  };
  add("primary", "1차 처치 전체", card.primary.empty() ? "" : primarySteps(c, card, kid, seen), card.primary.size());
  if (!out.rows.empty() || card.dilution || !noFit.empty()) {
    // The table HTML already ends with the dilution line, so that line is added here only when
    // there is no table.
    std::string body = table.empty() ? noFit + (card.dilution ? "<p><b>희석</b> " + esc(*card.dilution) + "</p>" : "") : table;
    add("table", "체중별 용량 표", body, out.rows.size());
  }
  // The licensed-label quotation keeps its text as written: it goes in after the source names are folded.
  const std::string krMark = "\x01kr-label\x01";
  if (card.kr_label) add("kr", "국내 허가 용량", krMark, 1, false, "식약처 원문");
  if (!card.alternatives.empty()) add("alt", "불응 · 2차", listHtml(card.alternatives, kid, seen), card.alternatives.size());
  if (!card.pediatric.empty()) add("peds", "소아", listHtml(card.pediatric, kid, seen), card.pediatric.size());
  if (!card.cautions.empty()) add("caut", "금기 · 주의", listHtml(card.cautions, kid, seen), card.cautions.size(), true);
  if (!card.why.empty()) add("why", "기전", "<p>" + esc(card.why) + "</p>", 1);

  // 12. The body.
  std::string body;
  ui::Head head;
  head.title = card.title;
  head.num = card.number;
  head.v4 = true;
  body += ui::headHtml(head);
  body += adultCardLine(c, card);
  body += kidNoteLine(c, card, kid);
  body += ans.html;
  body += stepPanel(c, card, kid);
  body += panel;
  body += pbwLine(c, card);
  // The link appears only if the ventilator card is in the loaded data, so it never points to a
  // card that is not there.
  if (card.id == "rsi")
    for (const Card& v : c.sc.data.cards)
      if (v.id == "ventilator_initial")
        body += "<p>삽관 뒤 → <button type=\"button\" class=\"link\" data-open=\"card:ventilator_initial\">" + esc(v.number) + " " +
                esc(v.title) + " ›</button></p>";
  if (in(pedsCards(), card.id) && c.pedsLoaded && isPedsPatient(c.pt.ageMonths, w))
    body += "<p><button type=\"button\" class=\"link\" data-open=\"tool:peds\">소아 응급 한 장 — 이 체중으로 약 · 전기충격 · 튜브 한 화면 ›</button></p>";
  body += ui::rowsHtml("다음 단계", next, c.sc.openSecs);
  body += ui::tocHtml(secs);
  body += ui::moreHtml(secs, ui::stepsHtml(out.heroSteps), c.sc.openSecs);
  // Runs while the label section is still only a marker. Swapping this line with the next would
  // send the quoted licence text through the folding too.
  body = stripCitesHtml(body);
  if (size_t at = body.find(krMark); at != std::string::npos) body.replace(at, krMark.size(), cardKrLabel(c, card));

  // 13. Evidence, report line and AI box.
  std::string link = "<button type=\"button\" class=\"link\" data-copy-link=\"\" title=\"" + std::string(SHARE_TITLE_CARD) + "\">링크 복사</button>";
  std::string h = "<article class=\"doc v4\" data-kind=\"card\" data-card=\"" + esc(card.id) + "\">" + body;
  // The evidence block is added after the folding step, so the source names it lists are not
  // folded away. A card without a review date passes an empty string.
  h += ui::evHtml(card.sources, c.sc.data.sources, card.review.date.value_or(""), c.sc.links, link, cardCiteLines(card),
                  c.sc.openSecs);
  h += c.sc.seams.reportLine("card:" + card.id);
  h += c.sc.seams.aiBox("card:" + card.id);
  out.html = h + "</article>";
  return out;
}

}  // namespace tivra
