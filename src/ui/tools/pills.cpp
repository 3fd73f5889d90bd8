// The pill finder's fragments: the imprint form and chips, the candidates with their drawings, the
// carried-medication panel and its copy text.
#include <algorithm>

#include "lib/dict/dict.h"
#include "lib/text/format.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/tools/tools.h"

namespace tivra::ui {
namespace {

// Draws the pill finder from a PillScreen. pillFinderHtml returns a short notice when the finder
// cannot run or has no data yet; otherwise it adds the form, the results from pillResultsHtml, the
// carried list and the source note. pillResultsHtml can also be called alone, and runs the search
// itself on every call. The add and remove buttons name a pill by its index in the file's rows,
// worked out by pointer subtraction, so hits and carried rows must point into that same vector.
constexpr size_t kLimit = 60;

// Draws one button per value, and each button carries the key and its value joined by "|", so key
// "line" with value v sends "line|v". The value serves as both label and payload.
std::string chipRow(const char* title, const char* key, const char* const* values, size_t n,
                    const std::optional<std::string>& chosen, bool dots) {
  std::string h = "<div class=\"pill-chips\"><span class=\"row-k\">" + esc(title) + "</span>";
  for (size_t i = 0; i < n; ++i) {
    // An unset choice equals none of the values, so with no filter every chip is drawn as not
    // pressed.
    bool on = chosen == std::optional<std::string>(values[i]);
    h += std::string("<button type=\"button\" class=\"chip sm") + (on ? " on" : "") + "\" aria-pressed=\"" +
         (on ? "true" : "false") + "\" data-pill-set=\"" + esc(std::string(key) + "|" + values[i]) + "\">";
    if (dots) h += "<span class=\"pill-dot\" style=\"--c1:" + esc(pillHex(values[i])) + "\"></span>";
    h += esc(values[i]) + "</button>";
  }
  return h + "</div>";
}

// A pill without a back colour is drawn in its front colour on both sides. The text is the front
// imprint, or the mark readings when that is empty; a back imprint is not drawn.
std::string drawing(const PillRow& r) {
  std::string front = pillHex(r.colorFront);
  std::string back = r.colorBack.empty() ? front : pillHex(r.colorBack);
  std::string text(r.printFront.empty() ? r.marks : r.printFront);
  return "<span class=\"pill-draw p-" + esc(pillShapeClass(r)) + "\" style=\"--c1:" + esc(front) + ";--c2:" + esc(back) +
         "\" aria-hidden=\"true\"><span>" + esc(text) + "</span></span>";
}

// Without a length the result is empty even when a width is known, and the caller then leaves the
// size out.
std::string size(const PillRow& r) {
  if (!r.length) return {};
  std::string s = format::num(*r.length);
  if (r.width) s += " × " + format::num(*r.width);
  return s + " mm";
}

// Maker and size are dropped when missing, while colour with shape and the imprint are always
// listed. Each fact is escaped before the " · " separators are put between them.
std::string resultRow(const PillRow& r, size_t index, std::string_view siteHost) {
  std::vector<std::string> facts;
  if (!r.maker.empty()) facts.emplace_back(r.maker);
  facts.push_back(std::string(r.colorFront) + " " + std::string(r.shape));
  if (std::string s = size(r); !s.empty()) facts.push_back(s);
  facts.push_back("각인 " + pillPrints(r, true));
  std::string small;
  for (const std::string& f : facts) small += (small.empty() ? "" : " · ") + esc(f);
  std::string seq(r.seq);
  std::string site = std::string(siteHost) + "/pbp/CCBBB01/getItemDetail?itemSeq=" + seq;
  return "<div class=\"pill-row\">" + drawing(r) + "<div class=\"pill-m\"><b>" + esc(pillName(r.name)) +
         "</b><br><small>" + small + "</small></div><div class=\"pill-b\"><button type=\"button\" class=\"btn sm\" data-pill-open=\"" +
         esc(seq) + "\">열기</button><a class=\"btn sm ghost\" href=\"" + esc(site) +
         "\" target=\"_blank\" rel=\"noopener\">사진</a><button type=\"button\" class=\"btn sm ghost\" title=\"지참약 목록에\" data-pill-add=\"" +
         std::to_string(index) + "\">+</button></div></div>";
}

}  // namespace

// Without a bracket the search yields npos and substr keeps the whole name. Trimming removes a
// blank left before the bracket, so "A (B)" becomes "A", and a name that starts with the bracket
// becomes empty.
std::string pillName(std::string_view name) {
  size_t cut = name.find('(');
  return jsTrim(name.substr(0, cut));
}

// Front "ATV" and back "10" give "ATV / 10", and a single side stands without the slash. The marks
// are used only when both sides are empty.
std::string pillPrints(const PillRow& row, bool withMarks) {
  std::string out;
  for (std::string_view p : {row.printFront, row.printBack})
    if (!p.empty()) out += (out.empty() ? "" : " / ") + std::string(p);
  if (out.empty() && withMarks && !row.marks.empty()) out = row.marks;
  return out.empty() ? "없음" : out;
}

std::string pillResultsHtml(const PillScreen& s) {
  std::vector<PillHit> hits = searchPills(s.file, s.query, kLimit);
  if (hits.empty()) {
    // Decides between "nothing matches" and "enter more". A non-blank imprint counts as a try, and
    // so do colour and shape together; a colour alone, a shape alone or a score line alone does
    // not.
    bool tried = !jsTrim(s.query.print).empty() || (s.query.color && s.query.shape);
    return std::string("<p class=\"muted pill-none\">") +
           (tried ? "맞는 알약이 없습니다 — 각인을 줄이거나 색 · 모양을 풀어 보세요."
                  : "각인 글자를 넣거나 색과 모양을 함께 고르세요.") +
           "</p>";
  }
  // A full result may have been cut at the limit, so 59 hits show "59" but exactly 60 show "60+".
  // The text is written out by hand and must change together with kLimit.
  std::string n = hits.size() >= kLimit ? "60+" : std::to_string(hits.size());
  std::string h = "<h3 class=\"sec-t\">후보 " + n + "</h3>";
  for (const PillHit& hit : hits) h += resultRow(*hit.row, static_cast<size_t>(hit.row - s.file->rows.data()), s.siteHost);
  return h;
}

std::string pillFinderHtml(const PillScreen& s) {
  std::string h = "<article class=\"doc v4 tool-pills\" data-kind=\"tool\"><div class=\"d-head\"><div class=\"d-title\"><h1>"
                  "<span class=\"d-h\">알약 찾기</span></h1></div><div class=\"d-sub\"><span>각인 · 색 · 모양 → 후보 — 식약처 의약품 낱알식별 정보</span></div></div>";
  if (s.localFile)
    return h + "<p class=\"muted\">알약 찾기는 설치형 · 웹(" + esc(s.webAddress) + ")에서 됩니다.</p></article>";
  // This return has to stay ahead of the form, because the carried list and the source note below
  // dereference the file.
  if (!s.file) {
    // Any state other than "error", "idle" included, shows the loading message.
    std::string msg = s.loadState == "error" ? "낱알 자료를 받지 못했습니다 — 인터넷 연결을 확인하세요."
                                             : "낱알 자료 불러오는 중… (약 1 MB, 처음 한 번)";
    return h + "<p class=\"muted\">" + msg + "</p></article>";
  }
  h += "<div class=\"panel pill-form\"><label class=\"field\"><span>각인</span><input type=\"text\" data-pill-print=\"\" "
       "value=\"" + esc(s.query.print) + "\" placeholder=\"앞 · 뒤 아무거나 (예: ATV 10)\" spellcheck=\"false\" autocomplete=\"off\"></label>";
  h += chipRow("색", "color", PILL_COLORS, std::size(PILL_COLORS), s.query.color, true);
  h += chipRow("모양", "shape", PILL_SHAPES, std::size(PILL_SHAPES), s.query.shape, false);
  h += chipRow("분할선", "line", PILL_LINES, std::size(PILL_LINES), s.query.line, false);
  // The wrapper with its id is written here and not in pillResultsHtml, so the inner part can be
  // replaced without nesting a second wrapper.
  h += "</div><div id=\"pill-results\" class=\"pill-results\">" + pillResultsHtml(s) + "</div>";
  if (!s.list.empty()) {
    h += "<div class=\"panel accent pill-list\"><h3>지참약 목록 " + std::to_string(s.list.size()) +
         " <small>EMR 붙여넣기용 · 환자 정보 없음 · 저장하지 않음</small></h3>";
    for (const PillRow* r : s.list)
      h += "<div class=\"pill-row\"><div class=\"pill-m\"><b>" + esc(pillName(r->name)) + "</b> <small>" + esc(r->maker) +
           "</small></div><button type=\"button\" class=\"btn sm ghost\" data-pill-del=\"" +
           std::to_string(r - s.file->rows.data()) + "\">빼기</button></div>";
    h += "<div class=\"btn-row\"><button type=\"button\" class=\"btn sm\" data-pill-copy=\"\">복사</button>"
         "<button type=\"button\" class=\"btn sm ghost\" data-pill-clear=\"\">비우기</button></div></div>";
  }
  h += "<p class=\"muted foot\">출처: 식품의약품안전처 의약품 낱알식별 정보 (" + esc(s.file->fetched) + ") · 사진은 의약품안전나라에서</p>";
  return h + "</article>";
}

// Marks are not used here, so a pill that has only mark readings is copied with "없음" although its
// result row shows them. An empty list gives the heading alone.
std::string pillListCopy(const std::vector<const PillRow*>& list) {
  std::string out = "지참약 (알약 찾기 — 식약처 낱알식별)";
  for (size_t i = 0; i < list.size(); ++i)
    out += "\n" + std::to_string(i + 1) + ") " + pillName(list[i]->name) + " — " + std::string(list[i]->maker) + " · 각인 " +
           pillPrints(*list[i], false);
  return out;
}

}  // namespace tivra::ui
