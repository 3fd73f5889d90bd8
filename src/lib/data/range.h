// Number-or-range values of the reference data: a number, a [low, high] list or a {min, max} record,
// all read through rangeOf into one inclusive pair whose ends are both present or both absent.
#pragma once
#include <optional>

#include <rapidjson/document.h>

namespace tivra {

struct NumRange {
  std::optional<double> lo, hi;

  static NumRange of(double x) { return {x, x}; }
  static NumRange of(double low, double high) { return {low, high}; }
  // Both ends are known (they are always present or absent together).
  bool present() const { return lo.has_value() && hi.has_value(); }
  // A single value: both ends present and equal.
  bool single() const { return present() && *lo == *hi; }
  bool operator==(const NumRange&) const = default;
};

// number n -> [n, n]; [low, high] (two numbers) -> [low, high]; {min, max} (both numbers) -> [min, max];
// anything else, null or absent -> absent ends.
NumRange rangeOf(const rapidjson::Value* v);
// The member key of an object, through the same conversion.
NumRange rangeOf(const rapidjson::Value& obj, const char* key);

}  // namespace tivra
