// Clipboard candidates of the shown event and the brand's press.
#include "lib/layout/shown.h"

#include <cmath>

#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"

namespace tivra {

// Filters clipboard text for use as a search and tells a drag of the brand from a click. A press
// runs from down through move; once it becomes a drag, the flag outlives the press until
// takeDragged reads and clears it.
std::optional<std::string> clipCandidate(const std::optional<std::string>& clip) {
  if (!clip) return std::nullopt;
  std::string t = jsTrim(*clip);
  if (t.empty() || u16Length(t) > 40) return std::nullopt;
  if (t.find('\r') != std::string::npos || t.find('\n') != std::string::npos) return std::nullopt;
  return t;
}

bool nameShaped(std::string_view t) {
  std::u16string u = toU16(t);
  if (u.size() < 2 || u.size() > 4) return false;
  // U+AC00 to U+D7A3 are the precomposed Hangul syllables, one code unit each, so the size above
  // counts syllables and separate jamo fail.
  for (char16_t c : u)
    if (c < 0xAC00 || c > 0xD7A3) return false;
  return true;
}

void BrandPress::down(double x, double y, int button) {
  if (button == 0) at_ = {x, y};
  else at_.reset();
}

bool BrandPress::move(double x, double y, bool primaryDown) {
  if (!at_) return false;
  // Ends a press whose release was not reported through up.
  if (!primaryDown) {
    at_.reset();
    return false;
  }
  if (std::abs(x - at_->first) + std::abs(y - at_->second) < 4) return false;
  at_.reset();
  dragged_ = true;
  return true;
}

bool BrandPress::takeDragged() {
  bool d = dragged_;
  dragged_ = false;
  return d;
}

}  // namespace tivra
