// session/: what one key does to the session as a whole (copy, clear the patient, hide the window).
// The Ctrl+Enter plan: copy and clear, and inside the desktop host hide the window.
#pragma once

namespace tivra {

struct CtrlEnterState {
  bool canCopy = false;       // a copy button and its text exist
  bool needsConfirm = false;  // the copy gate has just asked for a second press
  bool desktop = false;       // the page runs inside the desktop host
};
struct CtrlEnterPlan {
  bool copy = false, clear = false, hide = false;
  bool operator==(const CtrlEnterPlan&) const = default;
};

CtrlEnterPlan ctrlEnterAction(const CtrlEnterState& s);

}  // namespace tivra
