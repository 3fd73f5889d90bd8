// The document frame every classic screen is assembled from: the head, row buttons and row lists,
// the "더 보기" sections with their table of contents, the per-line citations, the evidence line at
// the bottom and the source list with its superscript links.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cite/cite.h"
#include "lib/data/records.h"

namespace tivra::ui {

// The head: title (with an optional small second name), the card number, a sub line of subtitle,
// category and badges (HTML), and the meta line (HTML).
struct Head {
  std::string title, small, num, sub, cat, badges, meta;
  bool v4 = false;  // the head without sub line
};
std::string headHtml(const Head& h);

// "MM-DD" of a ten-character date; any other date as it is.
std::string reviewDay(std::string_view date);

// Where the evidence links lead and what the foot says; empty parts are left out.
struct EvidenceLinks {
  std::string reviewUrl;   // the review-policy page
  std::string labelsDate;  // the label file's date, when label texts are loaded
};
// The band "근거 MM-DD · 출처 n · 근거 · 출처 › · 식약처 허가정보 <date>" followed by the report HTML
// and the extra HTML.
std::string metaLine(std::string_view review, size_t nSources, const EvidenceLinks& links, std::string_view reportHtml,
                     std::string_view extra);

// A row button: main part, and at the right `right` and a chevron; `open` becomes data-open.
std::string rowBtn(std::string_view open, std::string_view main, std::string_view right = {},
                   std::string_view attrs = {});
std::string rowText(std::string_view main, std::string_view right = {});
// The rows under their title, the first `limit` shown and the rest folded behind "외 <n>" (kept open
// while "rows:<title>" is among the open keys); nothing without rows.
std::string rowsHtml(std::string_view title, const std::vector<std::string>& rows, const std::set<std::string>& open,
                     size_t limit = 3);

// One section of the "더 보기" list.
struct Section {
  std::string id, toc, title;
  std::string body, note;  // HTML
  std::string status;      // HTML: a word at the right instead of the count
  std::optional<size_t> n;
  bool empty = false, danger = false;
};
inline Section section(std::string id, std::string toc, std::string title) {
  Section s;
  s.id = std::move(id);
  s.toc = std::move(toc);
  s.title = std::move(title);
  return s;
}
// The steps HTML first, then one fold per section that is not empty (the source section "src" is
// drawn by the evidence line); nothing when there are neither.
std::string moreHtml(const std::vector<Section>& secs, std::string_view stepsHtml, const std::set<std::string>& open,
                     std::string_view title = "더 보기");
// The table of contents of the sections that are not empty (buttons data-toc).
std::string tocHtml(const std::vector<Section>& secs);

// "줄별 출처" and one item per line (its place in bold, its text cut to 34 characters, its sources).
std::string citeLinesHtml(const std::vector<CiteLine>& lines);
// The source list: position, title linked to its address, and the id; an unknown id as itself.
std::string sourcesBlock(const std::vector<std::string>& ids, const std::vector<Source>& sources,
                         std::string_view review, bool open);
// The source record of an id, or nullptr.
const Source* findSource(const std::vector<Source>& sources, const std::string& id);
// Superscript links numbered by the id's place in the screen's source order.
std::string supLinks(const std::vector<std::string>& ids, const std::vector<std::string>& srcOrder);
// The evidence line at the bottom of a screen (kept open while "sec-src" is among the open keys).
std::string evHtml(const std::vector<std::string>& ids, const std::vector<Source>& sources, std::string_view review,
                   const EvidenceLinks& links, std::string_view extra, const std::vector<CiteLine>& citeLines,
                   const std::set<std::string>& open);

}  // namespace tivra::ui
