// The fixed page skeleton written into the application root once: header with the search box,
// patient bar, side list, detail region, related column, footer, overlay and toast.
#pragma once
#include <string>

namespace tivra::ui {

struct SkeletonOptions {
  bool desktop = false;  // inside the desktop host
  bool mini = false;     // offer the small-window button (a browser page that is not itself the small window)
  bool ai = false;       // the backend is configured
  bool onTop = true;     // the desktop window is always on top (the pin's first state)
};

std::string skeletonHtml(const SkeletonOptions& o);

}  // namespace tivra::ui
