// Label text blocks as HTML, and the one-line summary of the dose-table row that fits the patient.
#include "ui/html.h"

namespace tivra::ui {

// Renders label blocks in full or reduces them to one line, with matchRow choosing the table row
// that fits the patient in both cases. Row 0 holds the header cells, so the note and the one-line
// form need an index above 0. A block that is neither "h" nor "table" becomes a paragraph.
std::string labelBlocksHtml(const std::vector<Block>& blocks, const TablePatient& pt) {
  if (blocks.empty()) return "<p class=\"muted\">—</p>";
  std::string h;
  for (const Block& b : blocks) {
    if (b.t == "h") {
      h += "<h5>" + esc(b.text) + "</h5>";
    } else if (b.t == "table") {
      int hit = matchRow(b.rows, pt);
      h += "<div class=\"table-wrap\"><table class=\"lbl-t\">";
      for (size_t r = 0; r < b.rows.size(); ++r) {
        const char* cell = r == 0 ? "th" : "td";
        h += static_cast<int>(r) == hit ? "<tr class=\"hl\">" : "<tr>";
        for (const std::string& c : b.rows[r]) h += std::string("<") + cell + ">" + esc(c) + "</" + cell + ">";
        h += "</tr>";
      }
      h += "</table></div>";
      if (hit > 0) h += "<p class=\"lbl-note\">강조된 줄 = 입력한 체중/나이</p>";
    } else {
      h += "<p>" + esc(b.text) + "</p>";
    }
  }
  return h;
}

std::string labelHitHtml(const std::vector<Block>& blocks, const TablePatient& pt) {
  for (const Block& b : blocks) {
    if (b.t != "table" || b.rows.empty()) continue;
    int hit = matchRow(b.rows, pt);
    // A table without a fitting row is passed over, so a later table can still supply the line.
    if (hit <= 0) continue;
    const auto& head = b.rows[0];
    const auto& row = b.rows[hit];
    std::string pairs;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) pairs += " · ";
      // Rows may be longer than the header; a cell with no header or a blank one is shown without
      // a key.
      if (i < head.size() && !head[i].empty()) pairs += "<span class=\"lbl-k\">" + esc(head[i]) + "</span> ";
      pairs += esc(row[i]);
    }
    return "<p class=\"lbl-hit\"><b>허가 용량표</b> " + pairs + "</p>";
  }
  return {};
}

}  // namespace tivra::ui
