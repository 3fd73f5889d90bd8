// The update service's results: the host's value-or-error-text types, used unchanged.
#pragma once
#include "platform/result.h"

namespace tivra::update {

using host::Err;
using host::Ok;
using host::Result;
using host::Status;

}  // namespace tivra::update
