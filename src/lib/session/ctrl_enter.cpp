// The Ctrl+Enter plan.
#include "lib/session/ctrl_enter.h"

namespace tivra {

CtrlEnterPlan ctrlEnterAction(const CtrlEnterState& s) {
  if (!s.canCopy || s.needsConfirm) return {};
  return {true, true, s.desktop};
}

}  // namespace tivra
