// Patient values typed into a screen's own boxes: the weight, height and age boxes of the answer
// blocks and the calculators' weight and age boxes. Reading only; the controller stores them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivra {

using OptValue = std::optional<double>;

// A weight ('w'), height ('h') or age ('a') box. Outer nullopt: the text does not read as a number
// (the stored value stays). Weight and height: above 0, else absent. Age: at least 0, in months when
// the box's age unit is "m", else years times 12 rounded to whole months; a negative age is absent.
std::optional<OptValue> vitalBoxValue(char kind, std::string_view text, std::string_view ageUnit = "");
// A calculator box ('w' or 'a'): the trimmed text with a comma read as a point; text other than
// digits with at most one point is ignored (outer nullopt). Weight above 0, else absent; age in
// years stored as whole months.
std::optional<OptValue> panelVitalValue(char kind, std::string_view text);

}  // namespace tivra
