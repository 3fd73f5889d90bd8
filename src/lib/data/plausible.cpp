// The impossible-value rule of doses and concentrations, and the text of a line it blocks.
#include "lib/data/plausible.h"

#include <cmath>
#include <optional>

#include "lib/text/jsnum.h"

namespace tivra {
namespace {

constexpr double kSmallest = 1e-6;  // a millionth of the field's unit: below any real dose or strength

std::optional<std::string> numberFault(double v, ZeroIs zero) {
  if (!std::isfinite(v)) return "숫자 범위 밖";
  if (v < 0) return "음수";
  if (v == 0) return zero == ZeroIs::Fault ? std::optional<std::string>("0") : std::nullopt;
  if (v < kSmallest) return "너무 작음";
  return std::nullopt;
}

std::string written(double v) { return std::isfinite(v) ? jsString(v) : v > 0 ? "Infinity" : "-Infinity"; }

}  // namespace

void checkAmount(const rapidjson::Value& o, const char* key, ZeroIs zero, DataFaults& out, std::string_view prefix) {
  if (!o.IsObject()) return;
  auto m = o.FindMember(key);
  if (m == o.MemberEnd()) return;
  const rapidjson::Value& v = m->value;
  // the texts of a fault are made only for a fault (most values have none)
  auto field = [&] { return std::string(prefix) + key; };
  if (v.IsNumber()) {
    if (auto what = numberFault(v.GetDouble(), zero)) out.push_back({field(), *what, written(v.GetDouble())});
    return;
  }
  // A pair: [low, high] or {min, max}, both numbers (anything else is not a range).
  const rapidjson::Value *lo = nullptr, *hi = nullptr;
  if (v.IsArray() && v.Size() >= 2) {
    lo = &v[0];
    hi = &v[1];
  } else if (v.IsObject() && v.HasMember("min") && v.HasMember("max")) {
    lo = &v["min"];
    hi = &v["max"];
  }
  if (!lo || !lo->IsNumber() || !hi->IsNumber()) return;
  double a = lo->GetDouble(), b = hi->GetDouble();
  auto pair = [&] { return "[" + written(a) + ", " + written(b) + "]"; };
  if (auto what = numberFault(a, zero)) out.push_back({field(), *what, pair()});
  else if (auto what2 = numberFault(b, zero)) out.push_back({field(), *what2, pair()});
  else if (a > b) out.push_back({field(), "범위 거꾸로", pair()});
}

std::string dataErrorText(std::string_view whose, const DataFault& f) {
  return "데이터 오류 — " + std::string(whose) + " " + f.field + ": " + f.what + " (" + f.value + ")";
}

}  // namespace tivra
