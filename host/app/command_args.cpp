// Typed reading of command arguments.
#include "app/command_args.h"

#include "lib/data/json.h"

namespace tivra::host {

namespace {

// What a refused value was, for the failure text.
std::string kind_of(const rapidjson::Value& v) {
  if (v.IsNull()) return "null";
  if (v.IsBool()) return std::string("boolean `") + (v.GetBool() ? "true" : "false") + "`";
  if (v.IsString()) return "string " + json::quote(std::string(v.GetString(), v.GetStringLength()));
  if (v.IsInt64()) return "integer `" + std::to_string(v.GetInt64()) + "`";
  // Reached only by integers above the signed 64-bit maximum, such as 9223372036854775808. Both
  // integer tests must come before IsNumber, which accepts integers too.
  if (v.IsUint64()) return "integer `" + std::to_string(v.GetUint64()) + "`";
  if (v.IsNumber()) return "floating point `" + json::number(v.GetDouble()) + "`";
  if (v.IsArray()) return "sequence";
  return "map";
}

}  // namespace

// A failed parse raises nothing here: parsed_ records it, and the getters report it through
// member. IsObject is asked only after a successful parse.
CommandArgs::CommandArgs(std::string command, const std::string& args_json) : command_(std::move(command)) {
  parsed_ = json::parse(args_json, doc_) && doc_.IsObject();
}

Err CommandArgs::refused(const char* key, const std::string& reason) const {
  return Err{"invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason};
}

// The pointer leads into doc_, so it is valid only while this object lives; the public getters
// therefore return copies. With a duplicated key the first member found counts.
Result<const rapidjson::Value*> CommandArgs::member(const char* key) const {
  if (!parsed_) return refused(key, "the arguments are not a JSON object");
  auto m = doc_.FindMember(key);
  if (m == doc_.MemberEnd()) return refused(key, "command " + command_ + " missing required key " + key);
  return &m->value;
}

// An integer outside the range is an invalid value, anything else an invalid type: 256 and -1 give
// the first text, 2.0 and "2" the second.
Result<uint8_t> CommandArgs::u8(const char* key) const {
  auto m = member(key);
  if (!m) return Err{m.error()};
  const rapidjson::Value& v = **m;
  if (v.IsInt64() && v.GetInt64() >= 0 && v.GetInt64() <= 255) return uint8_t(v.GetInt64());
  if (v.IsInt64() || v.IsUint64()) return refused(key, "invalid value: " + kind_of(v) + ", expected u8");
  return refused(key, "invalid type: " + kind_of(v) + ", expected u8");
}

// The length is passed along so that a string with an embedded zero character is not cut short.
Result<std::string> CommandArgs::string(const char* key) const {
  auto m = member(key);
  if (!m) return Err{m.error()};
  const rapidjson::Value& v = **m;
  if (!v.IsString()) return refused(key, "invalid type: " + kind_of(v) + ", expected a string");
  return std::string(v.GetString(), v.GetStringLength());
}

// There is no conversion: 1 and "true" are refused, only the JSON literals pass.
Result<bool> CommandArgs::boolean(const char* key) const {
  auto m = member(key);
  if (!m) return Err{m.error()};
  const rapidjson::Value& v = **m;
  if (!v.IsBool()) return refused(key, "invalid type: " + kind_of(v) + ", expected a boolean");
  return v.GetBool();
}

}  // namespace tivra::host
