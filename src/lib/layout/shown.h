// The desktop host's shown event: which clipboard texts may become a search, and moving the window
// by the brand (a press that travels 4 pixels is a drag, less is a click).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

// The trimmed clip when it may be searched: not empty, at most 40 UTF-16 code units, no carriage
// return or line feed; none otherwise.
std::optional<std::string> clipCandidate(const std::optional<std::string>& clip);
// Two to four Hangul syllables and no digit (the caller also asks whether the search finds a row).
bool nameShaped(std::string_view trimmed);

// The primary button pressed on the brand, followed until it is released or the mouse moved 4 pixels.
class BrandPress {
 public:
  // A press: the primary button records the position, any other clears it.
  void down(double x, double y, int button);
  // A movement: answers true exactly once, when the primary button is still down and the mouse has
  // moved at least 4 pixels (horizontal plus vertical distance); that ends the press as a drag.
  bool move(double x, double y, bool primaryDown);
  void up() { at_.reset(); }
  // The click that ends a drag: answers whether it was one, and forgets it.
  bool takeDragged();
  bool pressed() const { return at_.has_value(); }

 private:
  std::optional<std::pair<double, double>> at_;
  bool dragged_ = false;
};

}  // namespace tivra
