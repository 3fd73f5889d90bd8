// Typed reading of a command's JSON arguments: an unsigned byte, a string or a boolean by key,
// or the argument failure text that names the key, the command and the reason.
#pragma once
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "platform/result.h"

namespace tivra::host {

class CommandArgs {
 public:
  CommandArgs(std::string command, const std::string& args_json);
  // A JSON integer literal from 0 to 255 (no fraction, no exponent).
  Result<uint8_t> u8(const char* key) const;
  Result<std::string> string(const char* key) const;
  Result<bool> boolean(const char* key) const;

 private:
  // The member, or the failure text when the arguments are no object or the key is missing.
  Result<const rapidjson::Value*> member(const char* key) const;
  Err refused(const char* key, const std::string& reason) const;

  std::string command_;
  rapidjson::Document doc_;
  bool parsed_ = false;
};

}  // namespace tivra::host
