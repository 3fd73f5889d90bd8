// The mapping of a backend error reply (HTTP status and body text) to an account error code.
#pragma once
#include <string_view>

#include "account/errors.h"

namespace tivra::account {

// errorFromResponse: the SupaError for a reply. The backend's own refusals arrive as the marker
// "LOUNGE:" followed by their code inside the message.
AccountError errorFromResponse(int status, std::string_view bodyText);

}  // namespace tivra::account
