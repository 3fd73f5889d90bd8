// The openers behind the probe's "screen" verb. A request names a query; each kind of screen
// registers one opener from its own file with
//   static tivra::probe::ScreenOpener s("sheet", rank, fn);
// and the verb asks the openers from the lowest rank up: the first that opens a screen for the query
// answers. A request may name the kind ({"kind": "sheet"}) to ask that opener alone.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include <rapidjson/document.h>

#include "probe/verbs.h"

namespace tivra::probe {

// The screen's JSON (its answer fields and copy texts), or nullopt when the query opens no screen of
// this kind. Throws std::exception for a bad request.
using ScreenFn = std::function<std::optional<std::string>(Context&, const rapidjson::Value& arg)>;

struct ScreenOpener {
  // Rank: the order in which the controller offers a query to the screen kinds (the situation
  // sheets take it before the search rows open a drug, card or set).
  ScreenOpener(const char* kind, int rank, ScreenFn fn);
};

}  // namespace tivra::probe
