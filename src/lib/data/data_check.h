// Checks that a data file's text is one well-formed JSON value, as JSON.parse would accept it, without
// building anything, and finds the member texts of a top-level object: large members are kept as text.
#pragma once
#include <string_view>
#include <vector>

namespace tivra {

enum class JsonCheck {
  Invalid,  // not one JSON value (syntax error, trailing text, empty)
  Null,     // the literal null
  Value,    // any other value
};

// Runs in one pass with its own stack, so nesting depth never exhausts the call stack.
JsonCheck checkJson(std::string_view text);

// A member of an object: its key as written between the quotes (escapes not decoded) and the text of
// its value, both views into the checked text.
struct JsonMember {
  std::string_view key, value;
};
// The members of the text's top-level object, in order (a repeated key appears twice); false and no
// members when the text is not one well-formed JSON object.
bool jsonObjectMembers(std::string_view text, std::vector<JsonMember>& out);

}  // namespace tivra
