// Cleaning of licensed label texts: HTML entities, leftover markup and raw blocks decoded
// into plain-text headings, paragraphs and tables (the caller escapes before display).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace tivra {

// One decoded block: t "h" (heading) or "p" (paragraph) with `text`, or t "table" with `rows`
// (row 0 is the header; rows may differ in length).
struct Block {
  std::string t;
  std::string text;
  std::vector<std::vector<std::string>> rows;
};

// Numeric entities and 22 named ones, one layer only; others stay as written.
std::string decodeEntities(std::string_view s);
// Merges sup/sub runs into script characters or "(…)", then drops real HTML tags.
std::string cleanMarkup(std::string_view s);
// decodeEntities, then cleanMarkup.
std::string decodeText(std::string_view s);
// A raw block list to decoded blocks; anything but a list gives an empty list.
std::vector<Block> decodeBlocks(const rapidjson::Value& raw);

}  // namespace tivra
