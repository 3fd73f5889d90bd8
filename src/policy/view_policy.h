// policy/: the policy documents shipped with the build and their small Markdown renderer.
// The documents as HTML: the draft line first, the privacy notice's consent summary in front, and a
// Markdown subset where every text is escaped and no inline syntax is read.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// policyHtml: a document key (terms, privacy, rules) as HTML; "문서를 찾지 못했습니다." for another key.
std::string policyHtml(std::string_view doc);
// policyMarkdownHtml: headings (three levels, each two lower), paragraphs, lists with one nested
// level and continuation lines, and pipe tables.
std::string policyMarkdownHtml(std::string_view text);

}  // namespace tivra
