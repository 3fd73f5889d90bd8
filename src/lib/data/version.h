// The application's version, shown in the settings and sent with usage counts and reports.
#pragma once

namespace tivra {

inline constexpr const char* APP_VERSION = "0.6.5";

}  // namespace tivra
