// The update flow's entry points; they start nothing until the update service is wired in.
#include "app/update_hooks.h"

namespace tivra::host {

void maybe_check_update(Application&, const char*, uint64_t) {}

void run_periodic_update_checks(Application&) {}

}  // namespace tivra::host
