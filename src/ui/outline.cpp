// The three-column layout's outline, read off the open document's HTML.
#include "ui/outline.h"

#include <optional>
#include <vector>

#include "ui/html.h"
#include "ui/icons.h"

namespace tivra::ui {

namespace {

// The value of attribute `name` inside the tag text `tag` (between "<" and ">"), or none.
std::optional<std::string_view> attrOf(std::string_view tag, std::string_view name) {
  std::string key = " " + std::string(name) + "=\"";
  size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  at += key.size();
  size_t end = tag.find('"', at);
  if (end == std::string_view::npos) return std::nullopt;
  return tag.substr(at, end - at);
}

bool hasClass(std::string_view classes, std::string_view cls) {
  size_t at = 0;
  while (at <= classes.size()) {
    size_t end = classes.find(' ', at);
    if (end == std::string_view::npos) end = classes.size();
    if (classes.substr(at, end - at) == cls) return true;
    at = end + 1;
  }
  return false;
}

// The text of one of our HTML fragments without its tags, trimmed (entities stay: it goes back into HTML).
std::string trimmedText(std::string_view html) {
  std::string out = withoutTags(html);
  size_t b = out.find_first_not_of(' '), e = out.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

std::string withoutTrailingDigits(std::string text) {
  while (!text.empty() && ((text.back() >= '0' && text.back() <= '9') || text.back() == ' ')) text.pop_back();
  return text;
}

struct Entry {
  std::string attr, value, label, cls;
};

// One entry per data-toc button inside the document's table of contents.
std::vector<Entry> tocEntries(std::string_view doc) {
  std::vector<Entry> out;
  size_t nav = doc.find("<nav class=\"toc\"");
  if (nav == std::string_view::npos) return out;
  size_t end = doc.find("</nav>", nav);
  std::string_view toc = doc.substr(nav, end == std::string_view::npos ? std::string_view::npos : end - nav);
  for (size_t at = toc.find("<button"); at != std::string_view::npos; at = toc.find("<button", at + 1)) {
    size_t close = toc.find('>', at);
    size_t stop = toc.find("</button>", close);
    if (close == std::string_view::npos || stop == std::string_view::npos) break;
    std::string_view tag = toc.substr(at, close - at);
    auto id = attrOf(tag, "data-toc");
    if (!id) continue;
    std::string cls;
    if (auto c = attrOf(tag, "class"))
      for (std::string_view keep : {"nil", "on"})
        if (hasClass(*c, keep)) cls += (cls.empty() ? "" : " ") + std::string(keep);
    out.push_back({"data-outline", std::string(*id), withoutTrailingDigits(trimmedText(toc.substr(close + 1, stop - close - 1))), cls});
  }
  return out;
}

// One entry per section fold (id "sec-<id>"), labelled by its summary's title.
std::vector<Entry> sectionEntries(std::string_view doc) {
  std::vector<Entry> out;
  for (size_t at = doc.find("<details"); at != std::string_view::npos; at = doc.find("<details", at + 1)) {
    size_t close = doc.find('>', at);
    if (close == std::string_view::npos) break;
    auto id = attrOf(doc.substr(at, close - at), "id");
    if (!id || id->substr(0, 4) != "sec-" || id->size() == 4) continue;
    size_t span = doc.find("<summary><span>", close);
    if (span != close + 1) continue;
    span += 15;
    size_t stop = doc.find("</span>", span);
    if (stop == std::string_view::npos) break;
    out.push_back({"data-outline", std::string(id->substr(4)), trimmedText(doc.substr(span, stop - span)), ""});
  }
  return out;
}

// One entry per panel whose first child is an h3 title, numbered in document order.
std::vector<Entry> panelEntries(std::string_view doc) {
  std::vector<Entry> out;
  for (size_t at = doc.find("<div class=\""); at != std::string_view::npos; at = doc.find("<div class=\"", at + 1)) {
    size_t close = doc.find('>', at);
    if (close == std::string_view::npos) break;
    auto cls = attrOf(doc.substr(at, close - at), "class");
    if (!cls || !hasClass(*cls, "panel") || doc.substr(close + 1, 3) != "<h3") continue;
    size_t h = doc.find('>', close + 1);
    size_t stop = doc.find("</h3>", h);
    if (h == std::string_view::npos || stop == std::string_view::npos) break;
    // The title without its small print.
    std::string_view title = doc.substr(h + 1, stop - h - 1);
    if (size_t small = title.find("<small"); small != std::string_view::npos) title = title.substr(0, small);
    out.push_back({"data-outline-i", std::to_string(out.size()), trimmedText(title), ""});
  }
  return out;
}

}  // namespace

std::string outlineHtml(std::string_view title, std::string_view docHtml) {
  std::vector<Entry> items = tocEntries(docHtml);
  if (items.empty()) items = sectionEntries(docHtml);
  if (items.empty()) items = panelEntries(docHtml);
  std::string h = "<nav class=\"outline\" aria-label=\"목차\"><button type=\"button\" class=\"ol-back\" data-side-list>" +
                  icon("back") + "목록</button>";
  if (!title.empty()) h += "<h3 class=\"ol-t\">" + esc(title) + "</h3>";
  if (items.empty()) return h + "<p class=\"muted ol-none\">목차 없음</p></nav>";
  for (const Entry& e : items) {
    h += "<button type=\"button\"";
    if (!e.cls.empty()) h += " class=\"" + e.cls + "\"";
    // Values and labels are taken from this program's own document HTML, already escaped there.
    h += " " + e.attr + "=\"" + e.value + "\">" + e.label + "</button>";
  }
  return h + "</nav>";
}

}  // namespace tivra::ui
