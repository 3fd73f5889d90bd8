// Label views of the drug screen (see label_views.h).
#include "app/label_views.h"

#include <algorithm>

#include "app/appfmt.h"
#include "lib/dict/dict.h"
#include "ui/html.h"

namespace tivra {

using ui::esc;

namespace {

// Renders a drug's official label text as HTML for the drug screen. labelProduct finds the label
// record for the chosen product, the record's references are resolved to text blocks through
// c.labels, and blocksHtml renders them with the entered age and weight. The views differ in how
// much they show and in what replaces a missing text: a link, a notice or nothing. While the
// labels are only partly loaded, the views built on labelProduct stop before looking anything up,
// since a miss would prove nothing yet.
const char* kLoading = "허가사항 원문 불러오는 중…";

std::string extLink(const std::string& url, const std::string& text) {
  return "<a href=\"" + esc(url) + "\" target=\"_blank\" rel=\"noopener\">" + esc(text) + "</a>";
}

// Only the title is escaped here; noteHtml and body go in as they are, so callers must escape any
// plain text in them.
std::string panel(const std::string& title, const std::string& noteHtml, const std::string& body) {
  return "<div class=\"panel\"><h3>" + esc(title) + (noteHtml.empty() ? "" : " <small>" + noteHtml + "</small>") + "</h3>" +
         body + "</div>";
}

std::string labelLinks(const LabelProduct& lp) {
  return "<p class=\"muted\">출처 식품의약품안전처 의약품 제품 허가정보 · " + extLink(lp.url_mfds, "의약품안전나라") + "</p>";
}

// The representative product's name: its label name without a trailing parenthesised part.
std::string repName(const ScreenCtx& c, std::string_view seq) {
  if (c.labels)
    if (const LabelProduct* p = c.labels->bySeqId(seq)) {
      std::string n(p->name);
      // Cuts at the last opening parenthesis, so "가나정(다라염)" becomes "가나정". A name that starts with
      // its only parenthesis is kept whole, because nothing would be left of it.
      if (!n.empty() && n.back() == ')') {
        size_t open = n.rfind('(');
        if (open != std::string::npos && open > 0) n.resize(open);
      }
      while (!n.empty() && n.back() == ' ') n.pop_back();
      return n.empty() ? std::string(p->name) : n;
    }
  return std::string(seq);
}

// Passes the entered age and weight along with the blocks, so the views in this file hand over the
// same patient values.
std::string blocksHtml(const ScreenCtx& c, const std::vector<Block>& blocks) {
  return "<div class=\"lbl\">" + ui::labelBlocksHtml(blocks, TablePatient{c.entered.ageMonths, c.entered.weightKg}) + "</div>";
}

std::string dates(const LabelProduct& lp) {
  std::string s = " · 허가 " + appfmt::fmtDate(lp.permit_date);
  // The change date is added only when the record has one; the permit date is written in each
  // case.
  if (!lp.change_date.empty()) s += " · 변경 " + appfmt::fmtDate(lp.change_date);
  return s;
}

}  // namespace

// Looks up by the product's item_seq first and by its name within the drug second. Null means no
// labels, no product or no match, and a non-null result therefore proves that both c.labels and
// product are set.
const LabelProduct* labelProduct(const ScreenCtx& c, const Drug& drug, const Product* product) {
  if (!c.labels || !product) return nullptr;
  if (const LabelProduct* p = c.labels->bySeqId(product->item_seq)) return p;
  return c.labels->byName(drug.id, product->name);
}

// The quote shown in place of a prepared dosage: a loading note, the original text, or a hint
// where to read it.
std::string labelInline(const ScreenCtx& c, const Drug& drug, const Product* product) {
  if (c.labelsPartial) return "<p class=\"muted\">" + std::string(kLoading) + "</p>";
  const LabelProduct* lp = labelProduct(c, drug, product);
  // A pointer, so that a missing record and an empty text end in the same fallback. Past that
  // fallback lp is certain to be set.
  const std::vector<Block>* ud = lp && c.labels ? &c.labels->blocks(lp->ud) : nullptr;
  if (!ud || ud->empty())
    return "<p>정리된 용법 없음 — " + (lp ? extLink(lp->url_mfds, "의약품안전나라 허가 원문") : std::string("허가 원문을 보세요")) +
           "</p>";
  std::string small = esc(product ? productDisplayName(*product) : drug.name_ko) + esc(dates(*lp));
  // ud_from names the product the text was taken from, so the reader is told that it isn't this
  // product's own.
  if (lp->ud_from) small += " · 같은 성분 대표 제품(" + esc(repName(c, *lp->ud_from)) + ") 원문";
  return "<blockquote class=\"lbl-quote\"><div class=\"lbl-h\"><b>식약처 허가사항 원문 · 용법 · 용량</b> <small>" + small +
         "</small></div>" + blocksHtml(c, *ud) + "</blockquote>";
}

// The full panel: dosage text first, then indications and precautions in folds, and the source
// link last.
std::string labelFull(const ScreenCtx& c, const Drug& drug, const Product* product) {
  const char* title = "허가사항 · 용법 용량";
  if (c.labelsPartial) return panel(title, "", "<p class=\"muted\">" + std::string(kLoading) + "</p>");
  const LabelProduct* lp = labelProduct(c, drug, product);
  if (!lp) {
    // A drug with no products of its own can't have a label match, so its ingredient is looked up
    // in the dictionary and the panel links there instead.
    if (drug.products.empty() && c.dict)
      if (const DictEntry* e = c.dict->byIngredient(drug.name_en)) {
        // The Korean name is preferred; the English one fills in when it is empty.
        std::string name(e->ko.empty() ? e->en : e->ko);
        return panel(title, "식약처 허가 " + std::to_string(e->products.size()) + "품목",
                     "<button type=\"button\" class=\"link\" data-open=\"dict:" + esc(e->id) + "\">" + esc(name) +
                         " — 제품 · 허가 원문 보기 ›</button>");
      }
    // Without any labels the section is left out altogether; with labels but no match, a heading
    // alone says that this product has no text.
    if (c.labels) return panel("이 제품의 허가사항 원문이 없습니다.", "", "");
    return {};
  }
  std::string display = product ? productDisplayName(*product) : std::string(lp->name);
  // No test of c.labels is needed, because labelProduct gave a record.
  const std::vector<Block>& ud = c.labels->blocks(lp->ud);
  if (ud.empty())
    return panel(title, esc(display), "<p>이 제품의 허가사항 원문은 아직 앱에 없습니다.</p>" + labelLinks(*lp));
  std::string body;
  if (lp->ud_from)
    body += "<p class=\"muted\">아래 원문은 같은 성분·제형 대표 제품(" + esc(repName(c, *lp->ud_from)) +
            ")의 것입니다. 이 제품 원문은 의약품안전나라에서 확인하세요.</p>";
  body += blocksHtml(c, ud);
  const std::vector<Block>& ee = c.labels->blocks(lp->ee);
  if (!ee.empty()) body += "<details data-key=\"lbl:ee\"><summary>효능 · 효과</summary>" + blocksHtml(c, ee) + "</details>";
  const std::vector<Block>& nb = c.labels->blocks(lp->nb);
  // Missing indications are simply left out above, but missing precautions are replaced by a link,
  // so the reader still gets to them.
  if (!nb.empty())
    body += "<details data-key=\"lbl:nb\"><summary>사용상 주의사항 (금기 · 경고)</summary>" + blocksHtml(c, nb) + "</details>";
  else
    body += "<p>주의사항 원문: " + extLink(lp->url_mfds, "의약품안전나라에서 보기") + "</p>";
  body += labelLinks(*lp);
  return panel(title, esc(display + dates(*lp)), body);
}

// The view for combination products. It shows no label text itself but says which family the
// product belongs to and links to the original.
std::string comboLabel(const ScreenCtx& c, const Drug& drug, const Product* product) {
  std::string body;
  const Family* family = nullptr;
  if (product)
    for (const Family& f : drug.families) {
      // Either the item_seq or the exact name makes a match. The loop runs to the end, so with
      // several matches the last family is the one shown.
      bool bySeq = std::find(f.item_seqs.begin(), f.item_seqs.end(), product->item_seq) != f.item_seqs.end();
      bool byName = std::find(f.names.begin(), f.names.end(), product->name) != f.names.end();
      if (bySeq || byName) family = &f;
    }
  if (family)
    body += "<p>같은 원문 묶음: " + esc(family->label) + " · 품목별 용법용량 원문이 같은 제품만 묶었습니다.</p>";
  else
    body += "<p>이 제품은 원문이 다른 함량 · 제형이라 한 줄 처방 묶음에 넣지 않았습니다 — 원문을 확인하세요.</p>";
  if (product) {
    // The dictionary is asked only with a non-empty item_seq. Without an entry the public page is
    // linked, and without an item_seq there is no link.
    const DictEntry* e = c.dict && !product->item_seq.empty() ? c.dict->entryOfSeq(product->item_seq) : nullptr;
    if (e)
      body += "<button type=\"button\" class=\"link\" data-open=\"dict:" + esc(e->id) + ":" + esc(product->item_seq) +
              "\">사전에서 " + esc(productDisplayName(*product)) + " 허가 원문 보기</button>";
    else if (!product->item_seq.empty())
      body += "<p>" + extLink(urlMfds(product->item_seq), "의약품안전나라에서 허가 원문 보기") + "</p>";
  }
  return panel("허가사항 원문", "복합제 — 용량은 허가 원문의 1회 양 그대로", body);
}

// The short form returns an empty string where the other views show a notice, so the caller can
// add it without a test.
std::string labelCompact(const ScreenCtx& c, const Drug& drug, const Product* product) {
  if (c.labelsPartial) return {};
  const LabelProduct* lp = labelProduct(c, drug, product);
  if (!lp || !lp->ud) return {};
  const auto& blocks = c.labels->blocks(lp->ud);
  if (blocks.empty()) return {};
  // A ud_from equal to the product's own item_seq counts as its own text, so the product's name is
  // shown without the remark about a representative.
  std::string who = lp->ud_from && *lp->ud_from != lp->item_seq ? repName(c, *lp->ud_from) + " (같은 성분 대표 제품)"
                                                                : productDisplayName(*product);
  // The output of labelHitHtml stays visible, while the whole text sits in the fold below it.
  return ui::labelHitHtml(blocks, TablePatient{c.entered.ageMonths, c.entered.weightKg}) +
         "<details class=\"lbl-fold\" data-key=\"lbl:" + esc(product->item_seq) + "\"><summary>허가사항 용법·용량 원문 <small>" +
         esc(who) + " · 식약처</small></summary>" + blocksHtml(c, blocks) + labelLinks(*lp) + "</details>";
}

}  // namespace tivra
