// Checks that a data file's text is one well-formed JSON value, as JSON.parse would accept it,
// without building anything: large optional files are kept as text and only checked at start-up.
#pragma once
#include <string_view>

namespace tivra {

enum class JsonCheck {
  Invalid,  // not one JSON value (syntax error, trailing text, empty)
  Null,     // the literal null
  Value,    // any other value
};

// Runs in one pass with its own stack, so nesting depth never exhausts the call stack.
JsonCheck checkJson(std::string_view text);

}  // namespace tivra
