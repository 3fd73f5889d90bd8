// The probe's road into a screen: the query typed into the controller and a row opened, the one
// named ("kind:id") or else the top row by Enter (pressed again after a weak-match refusal).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "app/app.h"

namespace tivra::probe {

// `send` hands one event's JSON (without the box) to the controller.
void typeAndOpen(App& app, const std::function<void(const std::string&)>& send, const std::string& query,
                 const std::optional<std::string>& open);

}  // namespace tivra::probe
