// The rx verb's JSON: a prescription result with its lines, alternatives, left-out drugs and stops.
#pragma once
#include <string>

#include "lib/rx/rx.h"

namespace tivra::probe {

std::string rxLineJson(const RxLine& line);
std::string rxResultJson(const RxResult& result);

}  // namespace tivra::probe
