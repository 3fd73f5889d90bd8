// How many times slower the code under test may run in this build: the sanitizer build's
// instrumentation makes it several times slower, so tests that time themselves multiply by this.
#pragma once

namespace tivra::test {
#ifdef TIVRA_SANITIZE
inline constexpr double kSlowdown = 5;
#else
inline constexpr double kSlowdown = 1;
#endif
}  // namespace tivra::test
