// The document frame's pieces: head, rows, sections, citations, evidence line and sources.
#include "ui/doc.h"

#include <algorithm>

#include "lib/text/note.h"
#include "lib/text/utf16.h"
#include "ui/html.h"

namespace tivra::ui {

namespace {

// Assembles the HTML pieces of a document page from prepared strings. The folds in rowsHtml(),
// moreHtml() and evHtml() look up their own key in the set of open keys, so a redraw with the same
// set keeps them as they were. Citation numbers are positions: sourcesBlock() numbers its ids from
// 1 and gives each an anchor, and supLinks() points at these anchors, so both need the same ids in
// the same order.
constexpr const char* kChev = "<span class=\"chev\" aria-hidden=\"true\">›</span>";
constexpr size_t kCiteTextMax = 34;

bool isOpen(const std::set<std::string>& open, const std::string& key) { return open.count(key) > 0; }

std::string reviewLink(const EvidenceLinks& links) {
  if (links.reviewUrl.empty()) return {};
  return "<a href=\"" + esc(links.reviewUrl) +
         "\" target=\"_blank\" rel=\"noopener\" title=\"숫자는 계산식 · 데이터만 · 출처 S번호와 식약처 허가 · 지침 원문 대조일\">"
         "근거 · 출처 ›</a>";
}

}  // namespace

// Returns a pointer into sources, valid only while that vector is unchanged; null for an unknown
// id, and the first match if an id occurs twice.
const Source* findSource(const std::vector<Source>& sources, const std::string& id) {
  for (const Source& s : sources)
    if (s.id == id) return &s;
  return nullptr;
}

std::string headHtml(const Head& h) {
  std::string out = std::string("<div class=\"d-head") + (h.v4 ? " v4" : "") + "\"><div class=\"d-title\"><h1>";
  if (!h.num.empty()) out += "<span class=\"d-num\">" + esc(h.num) + "</span>";
  out += "<span class=\"d-h\">" + esc(h.title) + "</span>";
  if (!h.small.empty()) out += " <small>" + esc(h.small) + "</small>";
  out += "</h1></div>";
  // The v4 head leaves out sub, cat and badges even when they are set. badges and meta are
  // inserted as HTML; the other texts are escaped.
  if (!h.v4 && (!h.sub.empty() || !h.cat.empty() || !h.badges.empty())) {
    out += "<div class=\"d-sub\">";
    if (!h.sub.empty()) out += "<span>" + esc(h.sub) + "</span>";
    if (!h.cat.empty()) out += "<span class=\"d-cat\">" + esc(h.cat) + "</span>";
    out += h.badges + "</div>";
  }
  return out + h.meta + "</div>";
}

std::string reviewDay(std::string_view date) {
  // Only the length is checked: ten units are taken as YYYY-MM-DD and cut to MM-DD, anything else
  // is shown whole.
  if (u16Length(date) == 10) return u16Slice(date, 5);
  return std::string(date);
}

std::string metaLine(std::string_view review, size_t nSources, const EvidenceLinks& links, std::string_view reportHtml,
                     std::string_view extra) {
  // Collecting the parts first puts " · " only between those present. The link, the label date and
  // the report form one part, joined among themselves the same way.
  std::vector<std::string> parts;
  if (!review.empty())
    parts.push_back("<span title=\"식약처 허가 · 지침 원문과 대조한 날\">근거 " + esc(reviewDay(review)) + "</span>");
  if (nSources) parts.push_back("<span>출처 " + std::to_string(nSources) + "</span>");
  std::string link = reviewLink(links);
  if (!links.labelsDate.empty()) link += (link.empty() ? "" : " · ") + std::string("식약처 허가정보 ") + esc(links.labelsDate);
  if (!reportHtml.empty()) link += (link.empty() ? "" : " · ") + std::string(reportHtml);
  if (!link.empty()) parts.push_back("<span>" + link + "</span>");
  std::string out = "<div class=\"d-meta band\">";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out + std::string(extra) + "</div>";
}

// Only open is escaped; main, right and attrs go in as markup. The right span is written even when
// right is empty, because it holds the chevron.
std::string rowBtn(std::string_view open, std::string_view main, std::string_view right, std::string_view attrs) {
  std::string out = "<button type=\"button\" class=\"row\"";
  if (!open.empty()) out += " data-open=\"" + esc(open) + "\"";
  if (!attrs.empty()) out += " " + std::string(attrs);
  return out + "><span class=\"row-m\">" + std::string(main) + "</span><span class=\"row-r\">" + std::string(right) + kChev +
         "</span></button>";
}

std::string rowText(std::string_view main, std::string_view right) {
  std::string out = "<div class=\"row\"><span class=\"row-m\">" + std::string(main) + "</span>";
  if (!right.empty()) out += "<span class=\"row-r\">" + std::string(right) + "</span>";
  return out + "</div>";
}

std::string rowsHtml(std::string_view title, const std::vector<std::string>& rows, const std::set<std::string>& open,
                     size_t limit) {
  if (rows.empty()) return {};
  std::string out = "<div class=\"rows\" data-rows=\"" + esc(title) + "\"><h2>" + esc(title) + "</h2>";
  for (size_t i = 0; i < rows.size() && i < limit; ++i) out += rows[i];
  // With 7 rows and a limit of 5, five stand in the open and the fold reads "외 2". The key comes
  // from the title, so two groups with the same title share one open state.
  if (rows.size() > limit) {
    std::string key = "rows:" + std::string(title);
    out += std::string("<details class=\"rows-more\" data-key=\"") + esc(key) + "\"" + (isOpen(open, key) ? " open" : "") +
           "><summary>외 " + std::to_string(rows.size() - limit) + "</summary>";
    for (size_t i = limit; i < rows.size(); ++i) out += rows[i];
    out += "</details>";
  }
  return out + "</div>";
}

std::string moreHtml(const std::vector<Section>& secs, std::string_view stepsHtml, const std::set<std::string>& open,
                     std::string_view title) {
  std::string body(stepsHtml);
  for (size_t i = 0; i < secs.size(); ++i) {
    const Section& s = secs[i];
    // "src" is drawn by evHtml() under the id sec-src; drawing it here too would duplicate that
    // id.
    if (s.empty || s.id == "src") continue;
    std::string id = "sec-" + s.id;
    // A status replaces the count. n is tested for presence, not for value, so a count of 0 shows
    // as "0".
    std::string right = !s.status.empty() ? s.status : s.n ? std::to_string(*s.n) : std::string();
    // data-sec counts skipped sections too: if the second of three is empty, the others get 1 and
    // 3.
    body += std::string("<details class=\"mrow") + (s.danger ? " danger" : "") + "\" id=\"" + esc(id) + "\" data-sec=\"" +
            std::to_string(i + 1) + "\"" + (isOpen(open, id) ? " open" : "") + "><summary><span>" + esc(s.title) +
            "</span><span class=\"row-r\">" + right + kChev + "</span></summary><div class=\"mrow-b\">" + s.note +
            s.body + "</div></details>";
  }
  if (body.empty()) return {};
  return "<div class=\"v4more\"><h2>" + esc(title) + "</h2>" + body + "</div>";
}

// Skips the same sections as moreHtml(), so with the same list no button lacks its target.
// data-toc holds the bare id, without the "sec-" prefix used there.
std::string tocHtml(const std::vector<Section>& secs) {
  std::string out;
  for (const Section& s : secs)
    if (!s.empty && s.id != "src")
      out += "<button type=\"button\" data-toc=\"" + esc(s.id) + "\">" + esc(s.toc.empty() ? s.title : s.toc) + "</button>";
  if (out.empty()) return {};
  return "<nav class=\"toc\" aria-label=\"목차\">" + out + "</nav>";
}

std::string citeLinesHtml(const std::vector<CiteLine>& lines) {
  if (lines.empty()) return {};
  std::string out = "<p>줄별 출처</p><ul class=\"ev-lines\">";
  for (const CiteLine& l : lines) {
    // A text of 34 units stays whole; one of 35 becomes its first 33 plus "…", 34 again. The cut
    // comes before escaping, so it cannot split an entity.
    std::string text = u16Length(l.text) > kCiteTextMax ? u16Slice(l.text, 0, kCiteTextMax - 1) + "…" : l.text;
    std::string cites;
    for (size_t i = 0; i < l.cites.size(); ++i) cites += (i ? " · " : "") + esc(l.cites[i]);
    out += l.where.empty() ? "<li class=\"nw\">" : "<li><b>" + esc(l.where) + "</b> ";
    out += esc(text) + " — " + cites + "</li>";
  }
  return out + "</ul>";
}

std::string sourcesBlock(const std::vector<std::string>& ids, const std::vector<Source>& sources,
                         std::string_view review, bool open) {
  if (ids.empty()) return {};
  std::string out = std::string("<footer class=\"src\"><details") + (open ? " open" : "") + "><summary>출처 " +
                    std::to_string(ids.size());
  if (!review.empty()) out += " · 대조 " + esc(review);
  out += "</summary><ol>";
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    out += "<li id=\"src-" + esc(id) + "\"><span title=\"" + esc(id) + "\">" + std::to_string(i + 1) + ".</span> ";
    const Source* s = findSource(sources, id);
    // An id without a record keeps its place in the list, so the numbers after it still agree with
    // supLinks().
    if (!s) {
      out += esc(id) + "</li>";
      continue;
    }
    std::string title = sourceTitle(s->title);
    if (!s->url.empty())
      out += "<a href=\"" + esc(s->url) + "\" target=\"_blank\" rel=\"noopener\">" + esc(title) + "</a>";
    else
      out += esc(title);
    out += " <small class=\"sid\">" + esc(id) + "</small></li>";
  }
  return out + "</ol></details></footer>";
}

std::string supLinks(const std::vector<std::string>& ids, const std::vector<std::string>& srcOrder) {
  std::string out;
  for (const std::string& id : ids) {
    auto it = std::find(srcOrder.begin(), srcOrder.end(), id);
    // For the third id in srcOrder the offset is 2, so the link reads 3; an id not in the list is
    // shown by itself.
    std::string n = it == srcOrder.end() ? id : std::to_string(it - srcOrder.begin() + 1);
    out += "<sup class=\"sref\"><a href=\"#src-" + esc(id) + "\" data-src-ref=\"" + esc(id) + "\" title=\"" + esc(id) + "\">" +
           esc(n) + "</a></sup>";
  }
  return out;
}

std::string evHtml(const std::vector<std::string>& ids, const std::vector<Source>& sources, std::string_view review,
                   const EvidenceLinks& links, std::string_view extra, const std::vector<CiteLine>& citeLines,
                   const std::set<std::string>& open) {
  // Stays plain text until the single esc() below; escaping the date here as well would show
  // entities to the reader.
  std::string summary = "근거";
  if (!ids.empty()) summary += " · 출처 " + std::to_string(ids.size());
  if (!review.empty()) summary += " · " + reviewDay(review) + " 대조";
  std::string out = std::string("<details class=\"ev\" id=\"sec-src\"") + (isOpen(open, "sec-src") ? " open" : "") +
                    "><summary>" + esc(summary) + "</summary><div class=\"ev-b\">";
  out += citeLinesHtml(citeLines);
  // Passed as open, so unfolding the outer block shows the source list at once.
  out += sourcesBlock(ids, sources, review, true);
  std::string foot = reviewLink(links);
  if (!links.labelsDate.empty()) foot += (foot.empty() ? "" : " · ") + std::string("식약처 허가정보 ") + esc(links.labelsDate);
  if (!extra.empty()) foot += (foot.empty() ? "" : " · ") + std::string(extra);
  if (!foot.empty()) out += "<div class=\"ev-foot\">" + foot + "</div>";
  return out + "</div></details>";
}

}  // namespace tivra::ui
