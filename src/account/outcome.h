// The outcome of an asynchronous account operation: a value or an AccountError, handed to a callback.
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include <rapidjson/document.h>

#include "account/errors.h"

namespace tivra::account {

struct Nothing {};

template <class T>
struct Outcome {
  std::optional<T> value;
  std::optional<AccountError> error;

  static Outcome ok(T v) { return Outcome{std::move(v), std::nullopt}; }
  static Outcome fail(AccountError e) { return Outcome{std::nullopt, std::move(e)}; }
  bool isOk() const { return !error.has_value(); }
};

template <class T>
using Then = std::function<void(Outcome<T>)>;

// A parsed JSON reply; null when the body was empty or not JSON.
using Json = std::shared_ptr<const rapidjson::Document>;

// The body parsed as JSON, or null.
Json parseJson(std::string_view body);

}  // namespace tivra::account
