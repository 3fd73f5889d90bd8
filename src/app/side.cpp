// The side region: the result screen of a typed query (hints, gray line, rows, dictionary fold),
// the no-result screen, and the browse list of an empty query.
#include "app/app.h"
#include "ui/aichat/band.h"

#include <algorithm>

#include "app/appfmt.h"
#include "app/constants.h"
#include "lib/rx/integrity.h"
#include "lib/text/jstrim.h"
#include "lib/text/kocollate.h"
#include "lib/text/utf16.h"
#include "lib/parse/group.h"
#include "lib/rx/words.h"
#include "ui/html.h"

namespace tivra {

namespace P = protocol;
using ui::esc;

namespace {

const char* kKeyHint = "<span class=\"side-keys\"><kbd>↑</kbd><kbd>↓</kbd> 이동 <kbd>Enter</kbd> 열기</span>";

// The result joins kind, id and, for a hit on one product, its sequence, so a drug hit with id
// "abc" and productSeq "123" gives "drug:abc:123". The form chips in sideListHtml build the same
// three-part shape, and everything here that opens a screen carries such a key in data-open.
std::string openKey(const Hit& h) { return h.kind + ":" + h.id + (h.productSeq ? ":" + *h.productSeq : ""); }

// The "need~" prefix on the id is the only thing that sets these rows apart from other tools; it
// changes their tag label, while the tag's class still comes from the kind.
bool isNeed(const Hit& h) { return h.kind == "tool" && h.id.rfind("need~", 0) == 0; }

// Rows for which this is true get the "two" class and show their subtitle in a second, small line,
// so the class and the subtitle must be decided by the same test.
bool twoLine(const Hit& h) { return h.productSeq || h.kind == "drug" || h.kind == "dict"; }

// Ward-call cards: the number of the card.
bool containsAny(const std::string& s, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (s.find(w) != std::string::npos) return true;
  return false;
}

// One line per matched colloquial word that has a gloss: the word's first phrase and the gloss.
std::string glossLines(const std::vector<TermMatch>& terms) {
  // Matches without a term or with an empty gloss add nothing, so an empty result means there is
  // nothing to explain. noResultHtml relies on that to choose its screen.
  std::string h;
  for (const TermMatch& m : terms) {
    if (!m.term || m.term->gloss.empty()) continue;
    std::string word = m.term->words.empty() ? m.word : m.term->words.front();
    h += "<p class=\"term-gloss\"><b>" + esc(word) + "</b> " + esc(m.term->gloss) + "</p>";
  }
  return h;
}

std::string cardNumTitle(const Card& c) {
  return c.number.empty() ? c.title : c.number + ". " + c.title;
}
}  // namespace

// Candidates are gathered here and pickGray picks the one shown. Several entries may be empty
// optionals, which stand for "nothing to say" from that source.
std::optional<GraySlot> App::graySlot(const std::optional<GraySlot>& extra) const {
  std::vector<std::optional<GraySlot>> c;
  c.push_back(typoGray(state_.fixed));
  c.push_back(unitPending_);
  // The blocked-field and tie messages belong to a typed query, so they are held back while the
  // query is blank, even if state_ still carries a block or tie.
  bool typed = !blank(state_.query);
  if (typed && state_.block) c.push_back(GraySlot{2, "need", "필수 칸: " + blockFixText(*state_.block)});
  c.push_back(extra);
  if (typed && !state_.tie.empty()) {
    // Purpose choices replace the list of tied titles, so at most one "tie" candidate is pushed.
    if (!state_.purposeChoices.empty()) {
      c.push_back(GraySlot{3, "tie", "목적 선택 ⇥ " + joinTexts(state_.purposeChoices, " · ") + " — Tab 으로 고름"});
    } else {
      std::vector<std::string> names;
      for (const Hit& h : state_.tie) names.push_back(h.title);
      c.push_back(GraySlot{3, "tie", tieText(names)});
    }
  }
  return pickGray(c);
}

std::string App::grayLineHtml(const std::optional<GraySlot>& extra) const {
  auto g = graySlot(extra);
  if (!g) return {};
  return "<div class=\"gray-line\" data-gray=\"" + esc(g->kind) + "\">" + esc(g->text) + "</div>";
}

// Each branch settles the whole region and returns: command list first, then the three-column
// case, then the sheets, and only then results or the browse list. sideEmpty_ is cleared up front
// so that no early return leaves the value of an earlier query behind.
void App::renderSide() {
  sideEmpty_ = false;
  if (cmdMode_) {
    region("side", cmdHtml());
    effect(P::scroll("#side .nav-item.sel", "nearest"));
    return;
  }
  if (wide3Now() && !sideList_) return;  // the three-column layout draws its outline there
  std::string html;
  // handleQuery stands last in the condition because it does work and not just a test: it must run
  // only for a typed query in the compact one-screen layout. When it answers true, nothing more is
  // drawn here.
  bool wide = v2Wide();
  // The sheets draw here only in the one-screen layout; elsewhere they take the middle column.
  if (!wide && !blank(state_.query) && v2view_ && compact() && v2view_->handleQuery(state_.query)) return;
  if (!blank(state_.query) && !wide) {
    html = state_.hits.empty() ? noResultHtml() : sideListHtml();
    // A query that matched only a colloquial term has no hits but still gets its gloss, so it does
    // not count as empty.
    sideEmpty_ = state_.hits.empty() && state_.terms.empty();
  } else {
    // The browse list is the same for every screen: drawn once, the open screen's row marked by an
    // effect, so that opening a screen does not send and lay out the whole list again.
    bool drawn = region("side", browseHtml());
    // The key has the kind:id form of the rows' data-open, which is how the open row is found; it
    // is empty when no screen is open. The cached list carries no mark of its own, so a fresh draw
    // needs the effect again even when the key is the same as last time.
    std::string key = state_.view ? state_.view->kind + ":" + state_.view->id : "";
    if (drawn || key != sideMarked_) {
      effect(P::mark("#side .nav-item", {"open"}, key, "sel"));
      if (!key.empty()) effect(P::scroll("#side .nav-item.sel", "nearest"));
    }
    sideMarked_ = key;
    return;
  }
  // The unit pass is applied here for the results and the no-result screen; browseHtml does it
  // before caching, so its text goes to the region as it is.
  if (region("side", ui::nbUnits(html))) effect(P::scroll("#side .nav-item.sel", "nearest"));
}

// Needs at least one hit, since it reads state_.hits.front() unguarded; renderSide calls it only
// when the hits are not empty.
std::string App::sideListHtml() {
  const ParsedQuery& pq = state_.parsed;
  std::string h;
  // Length is counted in UTF-16 units: two Korean initials are 2 units but 6 bytes of UTF-8, so
  // t.size() would not do. The loop stops at the first such token, which keeps the hint to one
  // line.
  for (const std::string& t : pq.tokens)
    if (bareInitials(t) && toU16(t).size() == 2) {
      h += "<p class=\"conv-hint\">초성 2자는 여러 뜻 — <b>한 글자 더</b> 치면 좁혀집니다</p>";
      break;
    }
  if (pq.ageEstimated) h += "<p class=\"conv-hint\">65세로 추정해 계산 · 나이를 넣으세요</p>";
  if (state_.converted)
    h += "<p class=\"conv-hint\">한/영 전환 없이 친 검색어를 <b>" + esc(*state_.converted) + "</b>(으)로 찾았습니다</p>";
  h += grayLineHtml();
  h += glossLines(state_.terms);
  // The age-gap line.
  auto group = patientGroup(pq);
  if (group == std::optional<std::string>("child") || group == std::optional<std::string>("adult")) {
    // Only sets and cards among the first three hits count. With a drug, a noted set and a noted
    // card the line appears; if one of the two has no age note it does not, and with no set or
    // card at all `any` stays false and keeps it away.
    bool any = false, allNoted = true;
    for (size_t i = 0; i < state_.hits.size() && i < 3; ++i) {
      const Hit& r = state_.hits[i];
      if (r.kind != "set" && r.kind != "card") continue;
      any = true;
      allNoted = allNoted && r.ageNote.has_value();
    }
    if (any && allNoted)
      h += *group == "child" ? "<p class=\"conv-hint age-gap\">소아용 세트 · 카드 없음 — 아래는 성인 기준입니다.</p>"
                             : "<p class=\"conv-hint age-gap\">성인용 세트 · 카드 없음 — 아래는 소아 기준입니다.</p>";
  }
  // A preview is shown only for a clear winner: the top hit must be a set, and there must be no
  // tie waiting for a choice.
  if (state_.hits.front().kind == "set" && state_.tie.empty())
    if (auto preview = seams_.setPreview(state_.hits.front())) h += *preview;
  h += "<div class=\"side-h\">검색 결과 " + std::to_string(state_.hits.size()) + " " + kKeyHint + "</div>";

  // The dictionary fold: the first dictionary row after at least one other row.
  size_t fold = state_.hits.size();
  for (size_t i = 1; i < state_.hits.size(); ++i)
    if (state_.hits[i].kind == "dict") {
      bool other = false;
      for (size_t j = 0; j < i; ++j) other = other || state_.hits[j].kind != "dict";
      if (other) {
        fold = i;
        break;
      }
    }
  h += "<div class=\"nav\">";
  if (seams_.isQuestionLike(state_.query)) h += ui::aichat::aiEntryHtml(state_.query, aiEntrySel_);
  for (size_t i = 0; i < state_.hits.size(); ++i) {
    if (i == fold) {
      // The fold opens by itself when the selection lies inside it, otherwise the selected row
      // would be hidden: with fold 4, selected 5 opens it. The cast keeps the comparison signed,
      // as a negative selection would turn into a huge unsigned number. The state drawn is kept in
      // dictFoldDrawnOpen_.
      bool open = dictOpen_ || state_.selected >= static_cast<int>(fold);
      dictFoldDrawnOpen_ = open;
      h += std::string("<details class=\"dict-fold\" data-dict-fold") + (open ? " open" : "") +
           "><summary>사전 " + std::to_string(state_.hits.size() - fold) +
           "개 ›<small>한 줄 처방 없음 — 허가 원문만</small></summary>";
    }
    const Hit& r = state_.hits[i];
    // While the AI entry holds the selection no row is marked, so the list shows one selection at
    // a time.
    bool sel = static_cast<int>(i) == state_.selected && !aiEntrySel_;
    std::string cls = "nav-item";
    if (twoLine(r)) cls += " two";
    if (r.old) cls += " old";
    if (sel) cls += " sel";
    // The weak mark holds only while the query is exactly the one it was set for; any further
    // typing drops it.
    if (sel && !weakHint_.empty() && weakHint_ == state_.query) cls += " weak-hint";
    // The order of the tests is the priority: an old name wins over a product, and a product over
    // the plain kind label. The comma joins both assignments into the one statement of each
    // branch.
    std::string tag, tagCls;
    if (r.old) tag = "옛 이름", tagCls = "t-old";
    else if (r.productSeq) tag = "제품", tagCls = "t-product";
    else if (isNeed(r)) tag = "판정", tagCls = "t-" + r.kind;
    else tag = appfmt::kindLabel(r.kind), tagCls = "t-" + r.kind;
    std::string hover = twoLine(r) && !r.subtitle.empty() ? r.title + " " + r.subtitle : r.title;
    h += "<button type=\"button\" class=\"" + cls + "\" data-open=\"" + esc(openKey(r)) + "\" data-hit=\"" +
         std::to_string(i) + "\" title=\"" + esc(hover) + "\"><span class=\"tag " + tagCls + "\">" + esc(tag) +
         "</span><span class=\"nav-t\">" + esc(r.title);
    if (twoLine(r) && !r.subtitle.empty()) h += "<small>" + esc(r.subtitle) + "</small>";
    h += "</span>";
    if (r.ageNote) h += "<span class=\"age-note\">" + esc(*r.ageNote) + "</span>";
    h += "</button>";
    // The form chips follow the row's closing tag because HTML does not allow a button inside a
    // button.
    if (r.kind == "drug" && !r.forms.empty()) {
      h += "<div class=\"nav-forms\" role=\"group\" aria-label=\"" + esc(r.title + " 제형") + "\">";
      for (const FormChip& f : r.forms)
        h += "<button type=\"button\" class=\"chip sm\" data-open=\"" + esc("drug:" + r.id + ":" + f.seq) + "\">" +
             esc(f.label) + "</button>";
      h += "</div>";
    }
  }
  // The same test decides whether the fold was opened in the loop, so the details element is
  // closed exactly when it exists.
  if (fold < state_.hits.size()) h += "</details>";
  h += "</div>";
  h += seams_.wrongResultHtml();
  return h;
}

std::string App::noResultHtml() const {
  std::string h = glossLines(state_.terms);
  // A gloss alone answers the query, so the suggestions and examples below are left out.
  if (!h.empty()) return h + "<p class=\"muted\">처방 화면 없음 — 위 한 줄을 보세요.</p>";
  std::string q = jsTrim(state_.query);
  h += "<div class=\"side-empty\"><p class=\"ne-t\">‘<b class=\"ne-q\">" + esc(q) + "</b>’ 에 일치하는 항목이 없습니다.</p>"
       "<p class=\"muted\">약 이름(한/영) · 상품명 · 상황(빈맥, 경련…) · 세트(감기, 열, 장염…)</p>";
  if (!dict_)
    h += flags_.file ? "<p class=\"muted\">전체 의약품 사전(식약처 허가 의약품 전부)은 설치형 · 웹에서 찾을 수 있습니다</p>"
                     : "<p class=\"muted\">전체 의약품 사전을 받는 중입니다 — 잠시 뒤 다시 쳐 보세요</p>";
  if (containsAny(q, {"병동", "콜", "입원", "요양병원", "당직"})) {
    h += "<div class=\"ne-h\">병동 당직 카드</div><div class=\"examples\">";
    for (const Card& c : data_->cards) {
      if (!isWardCard(c)) continue;
      // The title is cut at the first spaced dash: "A — B" becomes "A". Without a dash find gives
      // npos and substr keeps the whole title.
      std::string title = c.title.substr(0, c.title.find(" — "));
      h += "<button type=\"button\" class=\"chip\" data-open=\"card:" + esc(c.id) + "\">" + esc(c.number + ". " + title) +
           "</button>";
    }
    h += "</div>";
  }
  h += seams_.noResultChips(state_.query);
  h += seams_.missingItemHtml(state_.query);
  h += "<div class=\"ne-h\">이렇게 찾아 보세요</div><div class=\"examples\">";
  for (std::string_view ex : EXAMPLES)
    h += "<button type=\"button\" class=\"chip\" data-example=\"" + esc(ex) + "\">" + esc(ex) + "</button>";
  h += "</div></div>";
  return h;
}

// Built on the first call and then served from browseCache_, so it must hold nothing that depends
// on the patient, the query or the open screen. Nothing in this function refreshes the cache once
// it is filled.
const std::string& App::browseHtml() const {
  if (!browseCache_.empty()) return browseCache_;
  // key and full are escaped here, but label and extra go in as markup, so callers must escape any
  // data they put into those two.
  auto item = [&](const std::string& key, const std::string& label, const std::string& full, const std::string& extra) {
    return "<button type=\"button\" class=\"nav-item\" data-open=\"" + esc(key) + "\" title=\"" + esc(full) + "\">" +
           label + extra + "</button>";
  };
  std::string h = "<div class=\"side-h\">응급 약물 카드</div><div class=\"nav\">";
  for (const Card& c : data_->cards) {
    std::string num = c.number.empty() ? "" : "<span class=\"d-num\">" + esc(c.number) + "</span> ";
    h += item("card:" + c.id, num + esc(c.title), cardNumTitle(c), "");
  }
  h += "</div>";
  std::vector<const Set*> adult, child;
  // Whatever setPopulation does not call "child" is listed with the adults, so no set is lost.
  for (const Set& s : data_->sets) (std::string(setPopulation(s)) == "child" ? child : adult).push_back(&s);
  auto byName = [](const Set* a, const Set* b) { return koCompare(a->name, b->name) < 0; };
  if (!adult.empty()) {
    std::map<std::string, std::vector<const Set*>> groups;
    for (const Set* s : adult) groups[s->category ? jsTrim(*s->category) : std::string("기타")].push_back(s);
    std::vector<std::string> cats;
    for (auto& [c, _] : groups) cats.push_back(c);
    // A category missing from CATEGORY_ORDER gets the rank one past the last entry, so unlisted
    // ones come after all listed ones and are sorted among themselves by Korean collation.
    auto rank = [&](const std::string& c) {
      auto it = std::find(CATEGORY_ORDER.begin(), CATEGORY_ORDER.end(), c);
      return static_cast<size_t>(it - CATEGORY_ORDER.begin());
    };
    std::sort(cats.begin(), cats.end(), [&](const std::string& a, const std::string& b) {
      size_t ra = rank(a), rb = rank(b);
      if (ra != rb) return ra < rb;
      return koCompare(a, b) < 0;
    });
    h += "<div class=\"side-h\">일차의료</div><div class=\"nav\">";
    for (const std::string& c : cats) {
      auto& sets = groups[c];
      std::sort(sets.begin(), sets.end(), byName);
      h += "<div class=\"side-h sub\">" + esc(c) + "</div>";
      for (const Set* s : sets) h += item("set:" + s->id, esc(s->name), s->name, "");
    }
    h += "</div>";
  }
  if (!child.empty()) {
    h += "<div class=\"side-h\">소아 처방 세트</div><div class=\"nav\">";
    for (const Set* s : child) h += item("set:" + s->id, esc(s->name), s->name, "");
    h += "</div>";
  }
  std::vector<const Drug*> drugs;
  for (const Drug& d : data_->drugs) drugs.push_back(&d);
  // Ids beginning with "inj_" go after all the others, and each half is ordered by name. The
  // stable sort keeps drugs with equal names in data order.
  std::stable_sort(drugs.begin(), drugs.end(), [](const Drug* a, const Drug* b) {
    bool ia = a->id.rfind("inj_", 0) == 0, ib = b->id.rfind("inj_", 0) == 0;
    if (ia != ib) return !ia;
    return koCompare(a->name_ko, b->name_ko) < 0;
  });
  h += "<div class=\"side-h\">약물 " + std::to_string(drugs.size()) + "</div><div class=\"nav\">";
  for (const Drug* d : drugs)
    h += item("drug:" + d->id, esc(d->name_ko), d->name_ko,
              " <small>" + std::to_string(d->products.size()) + "</small>");
  h += "</div>";
  browseCache_ = ui::nbUnits(h);
  return browseCache_;
}

}  // namespace tivra
