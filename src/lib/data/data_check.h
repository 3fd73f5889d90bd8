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

// A place in a text: offset and length (kept as numbers, so a moved text keeps its outline).
struct JsonSpan {
  size_t at = 0, size = 0;
  std::string_view in(std::string_view text) const { return text.substr(at, size); }
};
// The members of a top-level object and, for each member whose value is an object, that object's
// members: keys as written between the quotes, values whole, in text order (a repeated key twice).
struct JsonOutline {
  struct Member {
    JsonSpan key, value;
  };
  std::vector<Member> members;
  std::vector<std::vector<Member>> inner;  // inner[i]: the members of members[i]'s object value, else none
  bool unpairedSurrogate = false;          // as JsonScan::unpairedSurrogate, over the whole text
  const char* text = nullptr;              // the text outlined (its place and size): an outline is
  size_t textSize = 0;                     // only good for that text, where it stands
  bool outlines(std::string_view t) const { return t.data() == text && t.size() == textSize; }
};
// checkJson, and the text's outline when it is an object whose check gives JsonCheck::Value.
JsonCheck checkJson(std::string_view text, std::optional<JsonOutline>& outline);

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
  friend JsonCheck checkJson(std::string_view text, std::optional<JsonOutline>& outline);

  std::unique_ptr<Scanner> s_;
};

}  // namespace tivra
