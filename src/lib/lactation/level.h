// The lactation level of a drug from its licensed label's sentences about breast-feeding (by words
// only), and the lactation file that holds those sentences per drug.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

// "contra", "caution", "transfer" or "info".
std::string sentenceLevel(std::string_view sentence);
// The strongest level of the sentences (contra, caution, transfer, info); "none" for no sentences.
std::string lactationLevel(const std::vector<std::string>& sentences);

struct LactationEntry {
  std::optional<std::string> from;  // the product whose label the sentences come from
  std::string name;
  std::vector<std::string> sentences;
};
struct LactationFile {
  std::string fetched;
  std::map<std::string, LactationEntry> drugs;
};
// None when the text is not a JSON object; entries that are not records are skipped.
std::optional<LactationFile> readLactationFile(std::string_view text);

}  // namespace tivra
