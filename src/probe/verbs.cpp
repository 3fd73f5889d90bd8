/*
 * Keeps a table from verb names to functions, filled by Verb constructors, and answers request
 * lines from it. run takes the word before the first space as the verb, parses the rest as JSON
 * and calls the function. An unknown verb, an unparsable argument or an exception thrown by the
 * function comes back as an error object.
 */
#include "probe/verbs.h"

#include <exception>
#include <map>

#include "lib/data/json.h"

namespace tivra::probe {
namespace {
// Built on first use, because Verb objects in other files register during static initialisation,
// whose order across files is unspecified.
std::map<std::string, VerbFn>& table() {
  static std::map<std::string, VerbFn> t;
  return t;
}
std::string errorJson(const std::string& msg) { return "{\"error\":" + json::quote(msg) + "}"; }
}  // namespace

Verb::Verb(const char* name, VerbFn fn) { table()[name] = std::move(fn); }

std::string run(Context& ctx, const std::string& line) {
  size_t sp = line.find(' ');
  std::string verb = line.substr(0, sp);
  std::string arg = sp == std::string::npos ? "null" : line.substr(sp + 1);
  auto it = table().find(verb);
  if (it == table().end()) return errorJson("unknown verb: " + verb);
  rapidjson::Document doc;
  std::string err;
  if (!json::parse(arg, doc, &err, json::kRequestDepth)) return errorJson("bad argument: " + err);
  try {
    return it->second(ctx, doc);
  } catch (const std::exception& e) {
    return errorJson(e.what());
  } catch (...) {
    return errorJson("unknown failure");
  }
}

}  // namespace tivra::probe
