// The dictionary screens and the no-result chips (see dict_screen.h).
#include "app/dict_screen.h"

#include <algorithm>
#include <set>

#include "app/appfmt.h"
#include "app/rx_answer.h"
#include "app/safety.h"
#include "lib/calc/renal.h"
#include "lib/dur/recall.h"
#include "lib/rx/line.h"
#include "ui/doc.h"
#include "ui/dur.h"
#include "ui/html.h"
#include "ui/icons.h"
#include "ui/renal.h"

namespace tivra {

using ui::esc;

namespace {
// Also the limit for the show-all button: 8 products are listed without one, 9 show 8 rows and the
// button.
constexpr size_t kRowsShown = 8;

std::string sv(std::string_view s) { return std::string(s); }
// Title and note are escaped here, but the body goes in as it is, so callers must pass finished
// HTML with its own texts already escaped.
std::string panel(const std::string& title, const std::string& note, const std::string& body) {
  return "<div class=\"panel\"><h3>" + esc(title) + (note.empty() ? "" : " <small>" + esc(note) + "</small>") + "</h3>" + body +
         "</div>";
}
std::string dictLinks(const DictProduct& p) {
  return "<p class=\"muted\">출처 식품의약품안전처 의약품 제품 허가정보 · <a href=\"" + esc(urlMfds(p.seq)) +
         "\" target=\"_blank\" rel=\"noopener\">의약품안전나라</a></p>";
}
// The patient's entered age and weight go along to the block renderer; either may be unset.
std::string blocksHtml(const ScreenCtx& c, const std::vector<Block>& blocks) {
  return "<div class=\"lbl\">" + ui::labelBlocksHtml(blocks, TablePatient{c.entered.ageMonths, c.entered.weightKg}) + "</div>";
}
bool isAsciiUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool isAsciiLetter(char ch) { return isAsciiUpper(ch) || (ch >= 'a' && ch <= 'z'); }
}  // namespace

// Gives an empty string without DUR data, so the caller can append the result unchecked. The tags
// come from every product of the entry, not just the chosen one, and `shown` needs to live only as
// long as this call.
std::string dictDur(const ScreenCtx& c, const DictEntry& entry, const std::optional<DictProduct>& product) {
  if (!c.safety || !c.safety->dur()) return {};
  std::vector<std::string> seqs;
  for (auto& r : entry.products) seqs.push_back(sv(r.seq));
  Product shown;
  if (product) shown.item_seq = sv(product->seq);
  return durPanelOf(*c.safety, seqs, product ? &shown : nullptr, c.safety->dur()->codesOf("dict", sv(entry.id)),
                    c.entered.ageMonths);
}

// Tells an id that the loaded dictionary lacks from a dictionary that has not arrived yet, so that
// a late download is not taken for a missing entry.
std::string dictMissing(bool dictLoaded) {
  return "<article class=\"doc v4\" data-kind=\"dict\"><div class=\"back-bar\"><button type=\"button\" class=\"link\" "
         "data-home=\"\">" +
         ui::icon("back", 16) + " 처음으로</button></div><p class=\"muted\">" +
         (dictLoaded ? "사전에 없는 항목입니다." : "전체 의약품 사전을 아직 받지 못했습니다.") + "</p></article>";
}

// The product is settled first because the DUR panel, the renal panel, the licensed text and the
// highlighted row all depend on it. The panels are then appended in screen order, each left out or
// replaced by a note when its data is lacking. c.dict must be set, as it is dereferenced
// unchecked.
std::string renderDictEntry(const ScreenCtx& c, const DictEntry& entry, const std::optional<std::string>& seq) {
  const Dict& dict = *c.dict;
  // May come back empty; the licensed-text panel is then skipped and no row is highlighted, but
  // the product table is still drawn.
  std::optional<DictProduct> product = dict.product(entry, seq ? std::optional<std::string_view>(*seq) : std::nullopt);
  const DictTextSet* texts = dict.textOf(entry, product);
  std::string h = "<article class=\"doc v4\" data-kind=\"dict\">";
  ui::Head head;
  DictDisplay disp = dictDisplay(entry);
  if (disp.isLong) {
    head.title = disp.title;
    head.small = disp.subtitle;
  } else {
    head.title = !entry.ko.empty() ? sv(entry.ko) : sv(entry.en);
    if (!entry.ko.empty() && !entry.en.empty()) head.small = sv(entry.en);
  }
  h += ui::headHtml(head);
  std::vector<std::string> sub;
  if (!entry.cls.empty()) sub.push_back(sv(entry.cls));
  if (!entry.spclty.empty()) sub.push_back(sv(entry.spclty));
  if (!entry.atc.empty()) sub.push_back("ATC " + sv(entry.atc));
  std::string subLine;
  for (size_t i = 0; i < sub.size(); ++i) subLine += (i ? " · " : "") + sub[i];
  h += "<p class=\"muted dict-sub\">" + esc(subLine) + " <span class=\"badge\">허가 원문만</span></p>";
  // The link is drawn only if the referenced id is found among the app's own drugs, so the button
  // cannot point to a drug that is not there.
  if (entry.see)
    if (const Drug* d = findDrug(c.data, sv(*entry.see)))
      h += "<div class=\"panel accent\"><p><b>" + esc(d->name_ko) +
           "</b> 의 한 줄 처방이 있습니다 — 이 항목은 같은 성분의 다른 제형 · 염 제품입니다.</p><button type=\"button\" "
           "class=\"btn sm\" data-open=\"drug:" +
           esc(d->id) + "\">" + esc(d->name_ko) + " 열기 " + ui::icon("chevron", 14) + "</button></div>";
  h += "<p class=\"dict-note\">식약처 허가 원문을 그대로 보여 줍니다. 이 화면은 체중 · 나이 계산을 하지 않습니다 — "
       "<b>용량은 원문에서 직접 확인</b>하세요.</p>";
  h += dictDur(c, entry, product);
  if (c.renal)
    if (auto re = c.renal->get(sv(entry.id))) {
      RenalOptions o;
      o.mode = "rx";
      if (product) o.product = sv(product->display);
      // The result is handed to the panel only when it applies to this patient; otherwise the
      // panel is drawn from the renal entry alone.
      RenalResult r = renalFor(*re, renalPatientOf(c.rx), o);
      auto links = [&](const std::vector<std::string>& ids) { return ui::supLinks(ids, c.srcOrder); };
      h += ui::renalPanelHtml(*re, r.applies ? std::optional<RenalResult>(r) : std::nullopt, links);
    }
  if (product) {
    std::string name = sv(product->display);
    // Without texts the same lookups are made with nullopt, so both branches have one type and the
    // code below can test for emptiness alone.
    const auto& ud = texts ? dict.blocks(texts->ud) : dict.blocks(std::nullopt);
    const auto& ee = texts ? dict.blocks(texts->ee) : dict.blocks(std::nullopt);
    const auto& sp = texts ? dict.special(texts->sp) : dict.special(std::nullopt);
    // The !texts test comes first and also protects the else branch, which reads texts->from.
    if (!texts || (ud.empty() && ee.empty() && sp.empty())) {
      h += panel("허가사항", name,
                 "<p class=\"muted\">이 제품(같은 함량 · 제형)의 용법 · 용량 원문 없음 — 의약품안전나라에서 확인하세요.</p>" +
                     dictLinks(*product));
    } else {
      std::string body = "<p>이 원문: <b>" + esc(dict.nameOf(entry, texts->from)) + "</b>";
      // The text may belong to another product standing in for this one; the reader must be told,
      // since the panel's heading names the chosen product.
      if (texts->from != product->seq) body += " — 같은 성분 · 함량 · 제형 대표 제품 (이 제품 원문은 의약품안전나라)";
      body += "</p>";
      body += ud.empty() ? "<p class=\"muted\">용법 · 용량 원문이 비어 있습니다 — 의약품안전나라에서 확인하세요.</p>" : blocksHtml(c, ud);
      if (!ee.empty()) body += "<details data-key=\"dict:ee\"><summary>효능 · 효과</summary>" + blocksHtml(c, ee) + "</details>";
      // The outer loop runs over the fixed tag list, so sections appear in that order whatever
      // order the entry stores them in, and a tag outside the list is not shown.
      for (const char* tag : SPECIAL_TAGS)
        for (auto& [t, blocks] : sp)
          if (t == tag)
            body += "<details data-key=\"dict:sp:" + t + "\"><summary>" + esc(specialLabel(t)) +
                    " — 사용상 주의사항 원문 중</summary>" + blocksHtml(c, blocks) + "</details>";
      body += dictLinks(*product);
      h += panel("허가사항 · 용법 용량", name, body);
    }
  }
  // The product table: insured first, recalled last (the entry's order).
  size_t n = entry.products.size();
  std::string rows;
  // With 12 products this is 8, or 12 once all are asked for; with 5 it is 5 either way, so the
  // loop never runs past the end.
  size_t limit = c.showAllProducts ? n : std::min(n, kRowsShown);
  for (size_t i = 0; i < limit; ++i) {
    DictProduct p = dictProduct(entry.products[i]);
    bool on = product && p.seq == product->seq;
    std::string meta = sv(p.maker) + (p.form.empty() ? "" : " · " + sv(p.form));
    std::string badges = std::string("<span class=\"badge") + (p.insured ? " ok\">보험" : " plain\">비급여") + "</span>";
    if (p.otc) badges += "<span class=\"badge plain\">일반</span>";
    if (c.safety) badges += ui::recallBadgeHtml(recallOf(c.safety->recallFile(), sv(p.seq)));
    // The button carries the entry id and the product number joined by "|", since a choice is kept
    // per entry.
    rows += std::string("<tr") + (on ? " class=\"hl\" aria-selected=\"true\"" : "") + "><td data-col=\"제품\"><button type=\"button\" "
            "class=\"link\" data-choose=\"" + esc(sv(entry.id) + "|" + sv(p.seq)) + "\"><b>" + esc(sv(p.display)) +
            "</b></button><br><small>" + esc(meta) + "</small></td><td data-col=\"구분\">" + badges + "</td></tr>";
  }
  std::string table = "<div class=\"table-wrap\"><table class=\"wt\" style=\"--wt-n:2\"><thead><tr><th>제품</th><th>구분</th>"
                      "</tr></thead><tbody>" + rows + "</tbody></table></div>";
  if (n > kRowsShown)
    table += "<button type=\"button\" class=\"btn sm ghost\" data-show-all=\"\">" +
             (c.showAllProducts ? std::string("접기") : "전체 " + std::to_string(n) + "개 보기") + "</button>";
  h += "<div class=\"panel\"><h3>허가 제품 " + std::to_string(n) + "개 <small>보험 등재 제품이 위 · 누르면 그 제품의 원문</small></h3>" +
       table + "</div>";
  h += "<p class=\"muted small\">출처 식품의약품안전처 의약품 제품 허가정보 (S15) · 허가 목록 " + esc(dict.file().list_date) +
       " · 원문 " + esc(dict.file().fetched) + "</p>";
  h += c.seams.reportLine("dict:" + sv(entry.id));
  // Runs over the finished page, so the units in every panel above are treated alike.
  return ui::nbUnits(h + "</article>");
}

// Walks each text byte by byte and cuts out unbroken runs of ASCII letters. Bytes of Korean text
// are not ASCII letters and so end a run: "AAP는" yields "AAP". The set removes duplicates and
// sorts.
std::vector<std::string> abbreviations(const std::vector<std::string>& texts) {
  std::set<std::string> out;
  for (auto& t : texts) {
    size_t i = 0;
    while (i < t.size()) {
      if (!isAsciiLetter(t[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < t.size() && isAsciiLetter(t[j])) ++j;
      std::string w = t.substr(i, j - i);
      // One small letter rules out the whole run, so "Tab" gives nothing rather than "T".
      bool caps = std::all_of(w.begin(), w.end(), isAsciiUpper);
      // a word: not glued to other letters or digits on either side
      bool free = (i == 0 || !(static_cast<unsigned char>(t[i - 1]) >= '0' && static_cast<unsigned char>(t[i - 1]) <= '9')) &&
                  (j == t.size() || !(t[j] >= '0' && t[j] <= '9'));
      // The run already reaches as far as letters go, so only digits beside it need checking:
      // "DAP10" is dropped, "DAP 10" gives "DAP".
      if (caps && free && w.size() >= 2 && w.size() <= 5) out.insert(w);
      // Goes on after the whole run, taken or not, so the tail of a rejected word is not read as a
      // word of its own.
      i = j;
    }
  }
  return {out.begin(), out.end()};
}

// The size is in bytes, and one Korean syllable is also three bytes in UTF-8, so the letter test
// is what keeps such a token from counting as a short abbreviation.
std::string abbrChipsHtml(const std::vector<std::string>& tokens, const std::vector<std::string>& words) {
  bool shortAscii = std::any_of(tokens.begin(), tokens.end(), [](const std::string& t) {
    return !t.empty() && t.size() <= 3 && std::all_of(t.begin(), t.end(), isAsciiLetter);
  });
  if (!shortAscii || words.empty()) return {};
  std::string h = "<div class=\"ne-h\">알아듣는 약어</div><div class=\"examples\">";
  for (auto& w : words) h += "<button type=\"button\" class=\"chip sm\" data-example=\"" + esc(w) + "\">" + esc(w) + "</button>";
  return h + "</div>";
}

// data-open holds "kind:id", the same form as the rows of the home screen.
std::string nearChipsHtml(const std::vector<Suggestion>& suggestions) {
  if (suggestions.empty()) return {};
  std::string h = "<div class=\"ne-h\">비슷한 주제</div><div class=\"examples\">";
  for (auto& s : suggestions)
    h += "<button type=\"button\" class=\"chip sm\" data-open=\"" + esc(s.kind + ":" + s.id) + "\">" + esc(s.title) + "</button>";
  return h + "</div>";
}

}  // namespace tivra
