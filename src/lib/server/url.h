// Address pieces: JavaScript's encodeURIComponent.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// Every byte of UTF-8 text except A-Z a-z 0-9 - _ . ! ~ * ' ( ) becomes %XX (upper-case hex).
std::string encodeUriComponent(std::string_view text);

}  // namespace tivra
