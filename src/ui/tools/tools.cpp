// The change list, the supply screen, the no-number skeleton and the small source links.
#include <algorithm>
#include <map>

#include "lib/text/note.h"
#include "ui/doc.h"
#include "ui/html.h"
#include "ui/icons.h"
#include "ui/tools/tools.h"

namespace tivra::ui {
namespace {

// Builds the change list, the supply screen and the no-number screen as complete articles, plus an
// inline fragment of source links. Each article starts with a head made by headHtml, reached
// through toolHead where a title, subtitle and evidence text are enough. The functions keep no
// state, and text from the records is escaped as it is inserted. The change list groups its rows
// by date and caps how many each date shows.
constexpr size_t kPerDate = 40;

// Fields of Head not set here keep their defaults. supplyHtml fills its own Head because it also
// needs the category.
std::string toolHead(std::string_view title, std::string_view sub, std::string_view meta = {}) {
  Head h;
  h.title = std::string(title);
  h.sub = std::string(sub);
  h.meta = std::string(meta);
  return headHtml(h);
}

}  // namespace

std::string srcLinksHtml(const std::vector<std::string>& ids, const std::vector<Source>& sources) {
  std::string h;
  for (const std::string& id : ids) {
    const Source* s = findSource(sources, id);
    // The separator depends on what has been written so far, so it appears only between links.
    h += h.empty() ? "" : " ";
    if (s && !s->url.empty())
      h += "<a class=\"src-a\" href=\"" + esc(s->url) + "\" target=\"_blank\" rel=\"noopener\" title=\"" +
           esc(sourceTitle(s->title)) + "\">" + esc(id) + "</a>";
    else
      h += "<span class=\"src-a\">" + esc(id) + "</span>";
  }
  // With no ids the result is an empty string, not an empty wrapper element.
  return h.empty() ? h : "<small class=\"src-links\">" + h + "</small>";
}

std::string changesHtml(const ChangeScreen& s) {
  std::string h = "<article class=\"doc v4 tool-changes\" data-kind=\"tool\">" +
                  toolHead("바뀐 것", "날짜별 새 세트 · 카드 · 약과 근거 고침 — 데이터의 대조 기록 그대로");
  h += "<p class=\"muted\">식약처 허가정보 갱신 " + esc(s.labelsDate.empty() ? "—" : s.labelsDate) + " · 자료 " +
       esc(s.dataDate.empty() ? "—" : s.dataDate) + "</p>";
  if (s.rows.empty()) return h + "<p class=\"muted\">기록 없음</p></article>";
  // The reversed comparison puts the greatest date string first, so "2026-12-02" comes before
  // "2026-12-01". This is newest first only while dates are written year first with fixed width.
  // The map holds pointers into s.rows, and rows of one date keep their given order.
  std::map<std::string, std::vector<const ChangeRow*>, std::greater<>> byDate;
  for (const ChangeRow& r : s.rows) byDate[r.date].push_back(&r);
  for (const auto& [date, rows] : byDate) {
    h += "<div class=\"panel\"><h3>" + esc(date) + " <small>" + std::to_string(rows.size()) + "건</small></h3>";
    // With 45 rows on a date the heading says 45, the loop draws 40 buttons and the line after it
    // reports the other 5.
    for (size_t i = 0; i < rows.size() && i < kPerDate; ++i)
      h += "<button type=\"button\" class=\"row\" data-open=\"" + esc(rows[i]->open) + "\"><span class=\"row-m\"><span class=\"row-k\">" +
           esc(rows[i]->kind) + "</span> " + esc(rows[i]->title) + "</span><span class=\"row-r\">" + icon("chevron") +
           "</span></button>";
    if (rows.size() > kPerDate) h += "<p class=\"muted\">외 " + std::to_string(rows.size() - kPerDate) + "건</p>";
    h += "</div>";
  }
  return h + "</article>";
}

std::string supplyHtml(const Supply& supply, const SuppliesFile& file, const std::vector<Source>& sources,
                       std::string_view evidence) {
  Head head;
  head.title = supply.name;
  head.cat = supply.group;
  head.meta = std::string(evidence);
  std::string h = "<article class=\"doc v4 tool-supply\" data-kind=\"supply\">" + headHtml(head);
  h += "<div class=\"panel\"><h3>무엇에 · 어떻게</h3><p>" + esc(supply.desc) + "</p>";
  if (supply.sizes) h += "<p>흔한 규격: " + esc(*supply.sizes) + "</p>";
  h += "</div>";
  if (!supply.aliases.empty()) {
    h += "<div class=\"panel\"><h3>흔한 상품명 · 부르는 말 <small>상품명은 병원마다 다르다 — 이 이름들로 검색해도 이 화면</small></h3><div class=\"chips\">";
    for (const std::string& a : supply.aliases) h += "<span class=\"chip sm\">" + esc(a) + "</span>";
    h += "</div></div>";
  }
  // The sources and the review date belong to the supplies file as a whole, so every supply drawn
  // from it ends with the same block. A missing review date is passed as an empty string.
  h += sourcesBlock(file.sources, sources, file.review.date.value_or(""), false);
  return h + "</article>";
}

std::string needHtml(std::string_view name, const std::optional<std::pair<std::string, std::string>>& ref) {
  std::string h = "<article class=\"doc v4 tool-need\" data-kind=\"tool\">" + toolHead(name, "숫자 · 약 없음");
  h += "<section class=\"ans\" aria-label=\"판정\"><div class=\"ans-msg\"><span class=\"row-k\">판정</span> "
       "이 검색어에는 숫자 · 약을 첫 줄에 두지 않았습니다.</div></section>";
  // The first of the pair goes into the button as the address to open and the second is its
  // visible text. Without a reference only the statement above remains.
  if (ref)
    h += "<p class=\"need-ref\"><span class=\"row-k\">참고</span> <button type=\"button\" class=\"link\" data-open=\"" +
         esc(ref->first) + "\">" + esc(ref->second) + " ›</button></p>";
  return h + "</article>";
}

}  // namespace tivra::ui
