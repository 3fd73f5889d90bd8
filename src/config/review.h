// The one switch for how an unreviewed sheet line is marked: "dot" (a dot titled "검토 전"), "label"
// (the words beside the name and the figure) or "hidden" (a button instead of the numbers).
#pragma once

namespace tivra {

inline constexpr const char* PENDING_DISPLAY = "dot";

}  // namespace tivra
