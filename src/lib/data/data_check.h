// Checks that a data file's text is one well-formed JSON value, as JSON.parse would accept it, without
// building anything, and finds the member texts of a top-level object: large members are kept as text.
#pragma once
#include <memory>
#include <optional>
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

// What a scan meets, in text order. Strings come as written between their quotes (escapes not
// decoded), numbers and the three words as written.
enum class JsonScalar { String, Number, True, False, Null };
class JsonEvents {
 public:
  virtual ~JsonEvents() = default;
  virtual void open(char bracket) = 0;  // '{' or '['
  virtual void close(char bracket) = 0;
  virtual void key(std::string_view raw) = 0;
  virtual void scalar(JsonScalar kind, std::string_view text) = 0;
};

// The check a slice at a time: each step scans on from where the last stopped until about `bytes`
// more of the text are behind it; events (optional) hear every value on the way. The text must stay
// in place between steps.
class JsonScan {
 public:
  explicit JsonScan(std::string_view text, JsonEvents* events = nullptr);
  ~JsonScan();
  // The result once the whole text is scanned; none while text remains.
  std::optional<JsonCheck> step(size_t bytes);
  // Scanned bytes so far.
  size_t at() const;
  // A \u escape of a high surrogate (D800-DBFF) not followed by the escape of a low one has gone by:
  // JSON.parse takes such a text, RapidJSON's reader refuses it.
  bool unpairedSurrogate() const;

 private:
  class Scanner;
  friend JsonCheck checkJson(std::string_view text);
  friend bool jsonObjectMembers(std::string_view text, std::vector<JsonMember>& out);

  std::unique_ptr<Scanner> s_;
};

}  // namespace tivra
