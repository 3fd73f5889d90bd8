// The HTML helpers every screen uses: escaping inserted values, and keeping numbers together with
// their units (no-break spaces and word joiners) so a line never wraps between them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/label/table.h"
#include "lib/label/text.h"

namespace tivra::ui {

// Text to HTML text: & < > " ' become entities; invalid UTF-8 becomes U+FFFD.
std::string esc(std::string_view s);
inline std::string escOpt(const std::optional<std::string>& s) { return s ? esc(*s) : std::string(); }
// The text of an HTML fragment: tags dropped, the five entities of esc decoded.
std::string textOf(std::string_view html);
// The fragment without its tags, entities left as they are.
std::string withoutTags(std::string_view html);
// Escaped text with its line breaks made visible ("\n" -> "<br>").
std::string nl2br(std::string_view escaped);

// A digit, one space and a unit get a no-break space; a digit, an en dash and a digit get word
// joiners around the dash. Tags, text areas and table cells marked data-nb-skip pass unchanged.
std::string nbUnits(std::string_view html);

// A selection copied from the page with its no-break spaces turned back into spaces and its word
// joiners removed; nullopt when the text holds neither (the browser's own copy then stands).
std::optional<std::string> plainCopy(std::string_view selection);

// Label text blocks as HTML: headings, paragraphs and tables, the table row that fits the patient
// highlighted with its note; a muted "—" without blocks.
std::string labelBlocksHtml(const std::vector<Block>& blocks, const TablePatient& pt);
// The first table with a row that fits the patient as one line headed "허가 용량표" (each header cell
// with that row's cell); empty when no table has such a row.
std::string labelHitHtml(const std::vector<Block>& blocks, const TablePatient& pt);

}  // namespace tivra::ui
