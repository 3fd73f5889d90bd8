// The policy documents' renderer.
#include "policy/view_policy.h"

#include <optional>
#include <vector>

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "policy/policy_text.h"
#include "ui/html.h"

namespace tivra {
namespace {

using ui::esc;

struct Item {
  std::string text;
  std::vector<std::string> kids;
};
// childOrdered is one flag for the nested lists of all items here, so they are all drawn as the
// same kind.
struct List {
  bool ordered = false;
  long start = 1;
  std::vector<Item> items;
  bool childOrdered = false;
};

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CRLF and a lone CR each count as one line end, so "a\r\nb" gives two lines with no empty one
    // between.
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      c = '\n';
    }
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else cur += c;
  }
  // The last line is added even without a line end; empty text therefore gives one empty line.
  out.push_back(cur);
  for (std::string& l : out)
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.pop_back();
  return out;
}

// Escaping comes before nl2br; the other way round, the break tags would be escaped too.
std::string itemHtml(const Item& it, bool childOrdered) {
  std::string h = "<li>" + ui::nl2br(esc(it.text));
  if (!it.kids.empty()) {
    h += childOrdered ? "<ol>" : "<ul>";
    for (const std::string& k : it.kids) h += "<li>" + ui::nl2br(esc(k)) + "</li>";
    h += childOrdered ? "</ol>" : "</ul>";
  }
  return h + "</li>";
}

}  // namespace

// Goes through the text line by line, gathering a paragraph, a list or a table and writing it to h
// when another kind of block or an empty line follows. At most one of para, list and table holds
// content at a time, because each branch closes the others before adding its own. The final flush
// writes a block that runs to the end of the text.
std::string policyMarkdownHtml(std::string_view text) {
  static const JsRegex heading = JsRegex::literal("^(#{1,3})\\s+(.*)$");
  static const JsRegex listItem = JsRegex::literal("^( *)(-|(\\d+)\\.)\\s+(.*)$");
  static const JsRegex separator = JsRegex::literal("^\\|?\\s*:?-{2,}");
  std::string h;
  std::string para;
  std::optional<List> list;
  std::vector<std::vector<std::string>> table;
  auto endPara = [&] {
    if (!para.empty()) h += "<p>" + ui::nl2br(esc(para)) + "</p>";
    para.clear();
  };
  auto endList = [&] {
    if (!list) return;
    std::string tag = list->ordered ? "ol" : "ul";
    // A list that begins with "3." gets start="3"; one beginning at 1 needs no attribute.
    h += "<" + tag + (list->ordered && list->start > 1 ? " start=\"" + std::to_string(list->start) + "\"" : "") + ">";
    for (const Item& it : list->items) h += itemHtml(it, list->childOrdered);
    h += "</" + tag + ">";
    list.reset();
  };
  auto endTable = [&] {
    if (table.empty()) return;
    h += "<div class=\"tbl-wrap\"><table class=\"policy-t\"><thead><tr>";
    // The first row gathered is the header; the dashed line under it is skipped while gathering
    // and makes no row.
    for (const std::string& c : table[0]) h += "<th>" + esc(c) + "</th>";
    h += "</tr></thead><tbody>";
    for (size_t r = 1; r < table.size(); ++r) {
      h += "<tr>";
      for (const std::string& c : table[r]) h += "<td>" + esc(c) + "</td>";
      h += "</tr>";
    }
    h += "</tbody></table></div>";
    table.clear();
  };
  for (const std::string& line : lines(text)) {
    std::string trimmed = jsTrim(line);
    if (trimmed.empty()) {
      endPara(), endList(), endTable();
      continue;
    }
    if (trimmed[0] == '|') {
      endPara(), endList();
      if (separator.test(trimmed)) continue;
      // "| a | b |" loses its outer bars and splits into "a" and "b"; with the last bar left on,
      // an empty third cell would follow.
      std::string row = trimmed.substr(1);
      if (!row.empty() && row.back() == '|') row.pop_back();
      std::vector<std::string> cells;
      size_t at = 0;
      while (true) {
        size_t bar = row.find('|', at);
        cells.push_back(jsTrim(row.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
      table.push_back(std::move(cells));
      continue;
    }
    endTable();
    // Matched on line, not on trimmed, because leading spaces matter: an indented "#" is no
    // heading, and the list pattern measures the indent.
    if (auto m = heading.exec(line)) {
      endPara(), endList();
      // One to three "#" become h3 to h5.
      int level = static_cast<int>(m->u8(1).size()) + 2;
      h += "<h" + std::to_string(level) + ">" + esc(jsTrim(m->u8(2))) + "</h" + std::to_string(level) + ">";
      continue;
    }
    if (auto m = listItem.exec(line)) {
      endPara();
      bool ordered = !m->u8(3).empty();
      // Two spaces of indent nest an item only under an open list; otherwise it becomes a
      // top-level item.
      bool nested = m->u8(1).size() >= 2 && list && !list->items.empty();
      if (nested) {
        // The first child of an item sets the kind, so a later item with children can change it
        // for the whole list.
        if (list->items.back().kids.empty()) list->childOrdered = ordered;
        list->items.back().kids.push_back(jsTrim(m->u8(4)));
        continue;
      }
      if (list && list->ordered != ordered) endList();
      // Only the first item's number is kept: "3." followed by "7." shows as 3 and 4.
      if (!list) list = List{ordered, ordered ? std::stol(m->u8(3)) : 1, {}, false};
      list->items.push_back({jsTrim(m->u8(4)), {}});
      continue;
    }
    // An indented line without a marker continues the latest entry, the last nested one if there
    // is any, and its newline becomes a line break in itemHtml.
    if (list && line.rfind("  ", 0) == 0 && !list->items.empty()) {
      Item& last = list->items.back();
      if (!last.kids.empty()) last.kids.back() += "\n" + trimmed;
      else last.text += "\n" + trimmed;
      continue;
    }
    endList();
    para += (para.empty() ? "" : "\n") + trimmed;
  }
  endPara(), endList(), endTable();
  return h;
}

// Takes the draft notice off the top, moves the privacy appendix to the front as a summary box,
// and renders what is left.
std::string policyHtml(std::string_view doc) {
  auto text = policyText(doc);
  if (!text) return "<p>문서를 찾지 못했습니다.</p>";
  std::string rest(*text);
  std::string h = "<div class=\"policy\">";
  if (rest.rfind("변호사 확인 전 초안", 0) == 0) {
    // When the notice is the whole text, nl is npos: substr takes all of it and rest becomes
    // empty.
    size_t nl = rest.find('\n');
    h += "<p class=\"policy-draft\">" + esc(rest.substr(0, nl)) + "</p>";
    rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
  }
  if (doc == "privacy") {
    size_t at = rest.rfind("## 부록", 0) == 0 ? 0 : rest.find("\n## 부록");
    // The search finds the newline before the heading, so at moves on by one to stand on "##". A
    // heading at the very start has no newline before it and keeps 0.
    if (at != std::string::npos && at > 0) ++at;
    if (at != std::string::npos) {
      std::string appendix = rest.substr(at);
      // Everything from the appendix heading to the end of the document leaves the body, so it is
      // shown once, in the summary.
      rest = rest.substr(0, at);
      appendix = "###" + appendix.substr(2);  // its heading one level lower
      h += "<section class=\"policy-sum\" aria-label=\"가입 동의 요약\">" + policyMarkdownHtml(appendix) + "</section>";
    }
  }
  return h + policyMarkdownHtml(rest) + "</div>";
}

}  // namespace tivra
