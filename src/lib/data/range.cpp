/*
 * Reads a JSON number, list or record as one pair of bounds, trying the plain number first.
 */
#include "lib/data/range.h"

#include "lib/data/json.h"

namespace tivra {

NumRange rangeOf(const rapidjson::Value* v) {
  if (!v) return {};
  if (auto n = json::num(v)) return NumRange::of(*n);
  if (v->IsArray()) {
    // Items past the second are ignored; order is kept, so [5, 2] gives lo 5, hi 2.
    if (v->Size() < 2) return {};
    auto lo = json::num(&(*v)[0]), hi = json::num(&(*v)[1]);
    if (!lo || !hi) return {};
    return NumRange::of(*lo, *hi);
  }
  if (v->IsObject()) {
    auto lo = json::num(*v, "min"), hi = json::num(*v, "max");
    if (!lo || !hi) return {};
    return NumRange::of(*lo, *hi);
  }
  return {};
}

NumRange rangeOf(const rapidjson::Value& obj, const char* key) { return rangeOf(json::get(obj, key)); }

}  // namespace tivra
