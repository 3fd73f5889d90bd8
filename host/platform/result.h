// A value or an error text: the answer of every platform operation that can fail.
// The error text is what the operation's caller may pass on to the page or a log.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace tivra::host {

struct Unit {};

// An error text, convertible into any Result.
struct Err {
  std::string text;
};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Err e) : error_(std::move(e.text)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The value, or the fallback when the operation failed.
  T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

using Status = Result<Unit>;
inline Status Ok() { return Status(Unit{}); }

}  // namespace tivra::host
