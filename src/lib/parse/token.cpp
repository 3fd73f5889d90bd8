// Token classes and name stems.
#include "lib/parse/token.h"

#include "lib/text/regex.h"

namespace tivra {

// Both anchors make the whole token count, so "12." and ".5" are not numeric.
bool isNumericToken(std::string_view t) {
  static const JsRegex re = JsRegex::literal("^\\d+(?:\\.\\d+)?$");
  return re.test(t);
}

// No space may stand between number and unit: "500mg" passes, "500 mg" does not.
bool isStrengthToken(std::string_view t) {
  static const JsRegex re = JsRegex::literal("^\\d+(?:\\.\\d+)?(?:mg|mcg|㎍|µg|μg|ug|g|ml|㎖|iu|u|%)$", "i");
  return re.test(t);
}

// Cuts at the first digit, then takes off one ending: "세토펜정500mg" becomes "세토펜정", then "세토펜". A
// key that starts with a digit, or is nothing but an ending, gives an empty string.
std::string keyStem(std::string_view key) {
  static constexpr std::string_view endings[] = {"건조시럽", "현탁액", "시럽", "연질캡슐", "캡슐", "서방정", "이알정", "정",
                                                 "액", "산", "과립", "주사액", "주", "겔", "크림"};
  size_t cut = key.size();
  for (size_t i = 0; i < key.size(); ++i)
    if (key[i] >= '0' && key[i] <= '9') {
      cut = i;
      break;
    }
  std::string_view s = key.substr(0, cut);
  // Sizes are in bytes, and the longest match wins whatever the list order, so "건조시럽" is removed
  // whole and not just "시럽".
  size_t best = 0;
  for (std::string_view ev : endings)
    if (ev.size() > best && s.ends_with(ev)) best = ev.size();
  return std::string(s.substr(0, s.size() - best));
}

}  // namespace tivra
