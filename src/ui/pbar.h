// The patient bar (#pbar): one line of patient tokens with the "+n" and "새 환자" buttons, and the
// second line with the kidney fields, the sex buttons and dialysis. Also the red bar that classic
// screens show while a weight is held back.
#pragma once
#include <string>

#include "lib/patient/pbar.h"

namespace tivra::ui {

struct PbarHtml {
  bool visible = false;
  std::string html;  // empty while hidden
};
// open: the second line is open; child: the age says child (no sex buttons).
PbarHtml pbarHtml(const PbarTokens& tokens, const PbarInput& in, bool open, bool child);

// The red bar above a classic screen: "{age} · {kg} kg — {reason}. 숫자를 숨겼습니다." with "체중 맞음".
std::string legacyRedBarHtml(const SheetPatient& p);

}  // namespace tivra::ui
