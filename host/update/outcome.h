// A value or the error text that explains why there is none; the update service's result type.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace tivra::update {

struct Failure {
  std::string text;
};

template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(Failure f) : error_(std::move(f.text)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

// Success without a value.
struct Done {};
using Status = Outcome<Done>;
inline Status success() { return Done{}; }

}  // namespace tivra::update
