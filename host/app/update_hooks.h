// The update flow as the rest of the host starts it: the gated check on show and the timer
// (defined with the update service, in update/app_update.cpp).
#pragma once
#include <cstdint>

#include "app/application.h"

namespace tivra::host {

// Starts an automatic check on its own thread unless one runs or one started less than
// min_interval_secs ago (0: no interval test). Returns at once.
void maybe_check_update(Application& app, const char* reason, uint64_t min_interval_secs);
// The body of the update timer thread; never returns.
void run_periodic_update_checks(Application& app);

}  // namespace tivra::host
