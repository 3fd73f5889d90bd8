// The dialog's small decisions that need no page: whether a query reads as a question, what Enter and
// Esc do, and whether a card answer says it has no evidence.
#pragma once
#include <string>
#include <string_view>

namespace tivra::ui::aichat {

// isQuestionLike: ends like a question, or is a longer sentence with a question word or ending.
bool isQuestionLike(std::string_view text);

struct EnterKeys {
  bool shift = false, mod = false, composing = false, coarse = false;
};
// chatEnterAction: "send", "newline" or "none" for Enter in the free question box.
std::string chatEnterAction(const EnterKeys& k);
// chatEscAction: "blur" while the dialog's input holds non-blank text and has the focus, else "close".
std::string chatEscAction(bool focusInChatInput, std::string_view value);
// isNoEvidence: the answer begins "티브라에 근거 없음" (white space optional between the words).
bool isNoEvidence(std::string_view answer);

}  // namespace tivra::ui::aichat
