// dur/: the drug-utilisation-review facts of the Korean drug agency: tags of products, contraindicated
// ingredient pairs, the age rule of the age contraindication texts, and recalls (recall.h).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

// The elderly limit of the DUR caution (65 years), distinct from every other age limit.
inline constexpr double ELDERLY_MONTHS = 780;
inline constexpr const char* TAG_AGE = "연령금기";
inline constexpr const char* TAG_PREG = "임부금기";
inline constexpr const char* TAG_ELDERLY = "노인주의";
inline constexpr const char* TAG_NO_SPLIT = "서방형 분할주의";
inline constexpr const char* TAG_PAIR = "병용금기";

// The six tags in display order.
const std::vector<std::string>& DUR_TAGS();
// The tag's bit (연령금기 2, 임부금기 1, 노인주의 4, 용량주의 8, 투여기간주의 16, 서방형 분할주의 32,
// 병용금기 64); 0 for another text.
int TAG_BIT(std::string_view tag);
// 연령금기 and 임부금기 are contraindications; the others cautions.
bool isContraTag(std::string_view tag);

struct DurTag {
  std::string tag;
  std::vector<std::string> texts;  // the agency's texts, distinct, first seen first
  bool hot = false;                // applies to this patient's age
};
struct DurPair {
  std::string code, name, why;  // the other ingredient; reasons joined by " / "
};
struct SetPairItem {
  std::string name;
  std::vector<std::string> codes;
  std::optional<std::string> only;  // the choose-one group
};
struct SetPairWarning {
  std::string a, b, why;
};

// dur.json read into plain records. Pair lists are symmetric: a pair stored under one ingredient only
// is also listed under the other, and the reasons of both directions are merged.
struct DurFile {
  std::string fetched;
  struct Names {
    std::string ko, en;
  };
  std::map<std::string, Names> ingr;
  std::vector<std::string> txt;
  std::map<std::string, std::map<std::string, std::vector<int>>> itext;  // product -> tag -> text indexes
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> pair;  // code -> [other, why]
  std::map<std::string, int> mask;
  std::map<std::string, std::vector<std::string>> drug, dict;
};
// None when the text is not a JSON object; every member that is absent or of the wrong type reads empty.
std::optional<DurFile> readDurFile(std::string_view text);

// The same reading in two pieces (the text parsed, then its records read), for work done between
// other work. The text must outlive the reading.
class DurRead {
 public:
  explicit DurRead(std::string_view text);
  ~DurRead();
  // Does the next piece; true once the reading is done.
  bool step();
  // What readDurFile answers (after step() answered true).
  std::optional<DurFile> take() { return std::move(file_); }

 private:
  struct Doc;
  std::string_view text_;
  std::unique_ptr<Doc> doc_;
  std::optional<DurFile> file_;
};

// Reasons joined by " / ": a non-empty reason not already among them is appended.
void mergeReason(std::string& why, const std::string& more);

class Dur {
 public:
  explicit Dur(DurFile file) : f_(std::move(file)) {}
  const DurFile& file() const { return f_; }
  int maskOf(const std::string& seq) const;
  // kind "drug": a drug's codes; any other kind: a dictionary entry's.
  std::vector<std::string> codesOf(std::string_view kind, const std::string& id) const;
  std::vector<DurTag> tags(const std::vector<std::string>& seqs, std::optional<double> ageMonths) const;
  // Every product of the drug, without 서방형 분할주의 (that tag belongs to the one product chosen).
  std::vector<DurTag> drugTags(const Drug& drug, std::optional<double> ageMonths) const;
  std::vector<DurTag> productTags(const Product& product, std::optional<double> ageMonths) const;
  std::vector<DurPair> pairs(const std::vector<std::string>& codes) const;
  std::vector<SetPairWarning> setPairs(const std::vector<SetPairItem>& items) const;

 private:
  DurFile f_;
};

// Whether an age contraindication text applies to the age: true, false, or none when the text holds no
// "<number> 세|개월|주 미만|이하|이상|초과" phrase.
std::optional<bool> ageApplies(std::string_view text, double ageMonths);

// The drugs with at least one product tagged 임부금기; empty without the file.
std::set<std::string> pregnancyBannedIds(const Dur* dur, const std::vector<Drug>& drugs);

}  // namespace tivra
