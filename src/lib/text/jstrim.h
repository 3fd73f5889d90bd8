// JavaScript's String#trim on UTF-8 text: leading and trailing white space as JavaScript's \s knows it.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

std::string jsTrim(std::string_view s);

}  // namespace tivra
