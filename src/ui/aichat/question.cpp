// Question-like queries and the Enter and Esc decisions of the dialog.
#include "ui/aichat/question.h"

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra::ui::aichat {

// One character is too short, even "왜". From two on, a question ending is enough, as in "용량은?".
bool isQuestionLike(std::string_view text) {
  std::string t = jsTrim(text);
  size_t n = u16Length(t);
  if (n < 2) return false;
  static const JsRegex ending = JsRegex::literal(
      "(\\?|？|몇\\s*\\S*|어떻게|언제|얼마|얼마나|돼|되나|되나요|될까|될까요|되죠|돼요|해요|하나요|하나|인가요|인가|나요|까요|까|"
      "어때|어때요|뭐야|뭐예요|뭐지|뭐|왜|맞아|맞나|맞나요|가능|가능해|가능한가요|좋아|좋을까)$");
  if (ending.test(t)) return true;
  static const JsRegex space = JsRegex::literal("\\s");
  // Without such an ending, the text needs 10 characters and a space inside, then a question word
  // or a typical final syllable.
  if (n < 10 || !space.test(t)) return false;
  static const JsRegex word = JsRegex::literal("몇\\s|몇$|어떻게|언제|얼마|무엇|뭐|왜|어디|어느|가능|되나|돼\\b|될까|해도|써도|줘도|먹여도|같이");
  static const JsRegex tail = JsRegex::literal("[다요까나지니야어해]$");
  return word.test(t) || tail.test(t);
}

// Composing is checked first, because that Enter confirms the input method's text. mod sends even
// on a coarse pointer.
std::string chatEnterAction(const EnterKeys& k) {
  if (k.composing) return "none";
  if (k.mod) return "send";
  if (k.coarse || k.shift) return "newline";
  return "send";
}

// Keeps a typed draft from being closed away by the first Esc.
std::string chatEscAction(bool focusInChatInput, std::string_view value) {
  return focusInChatInput && !jsTrim(value).empty() ? "blur" : "close";
}

bool isNoEvidence(std::string_view answer) {
  // Anchored at the start, so the phrase later in an answer does not count.
  static const JsRegex re = JsRegex::literal("^\\s*티브라에\\s*근거\\s*없음");
  return re.test(answer);
}

}  // namespace tivra::ui::aichat
