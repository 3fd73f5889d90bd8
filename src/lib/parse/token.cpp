// Token classes and name stems.
#include "lib/parse/token.h"

#include "lib/text/regex.h"

namespace tivra {

bool isNumericToken(std::string_view t) {
  static const JsRegex re = JsRegex::literal("^\\d+(?:\\.\\d+)?$");
  return re.test(t);
}

bool isStrengthToken(std::string_view t) {
  static const JsRegex re = JsRegex::literal("^\\d+(?:\\.\\d+)?(?:mg|mcg|㎍|µg|μg|ug|g|ml|㎖|iu|u|%)$", "i");
  return re.test(t);
}

std::string keyStem(std::string_view key) {
  static const char* const endings[] = {"건조시럽", "현탁액", "시럽", "연질캡슐", "캡슐", "서방정", "이알정", "정",
                                        "액", "산", "과립", "주사액", "주", "겔", "크림"};
  size_t cut = key.size();
  for (size_t i = 0; i < key.size(); ++i)
    if (key[i] >= '0' && key[i] <= '9') {
      cut = i;
      break;
    }
  std::string s(key.substr(0, cut));
  size_t best = 0;
  for (const char* e : endings) {
    std::string_view ev(e);
    if (ev.size() > best && s.size() >= ev.size() && s.compare(s.size() - ev.size(), ev.size(), ev) == 0)
      best = ev.size();
  }
  s.resize(s.size() - best);
  return s;
}

}  // namespace tivra
