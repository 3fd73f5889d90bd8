// The account page as HTML from its state: every user value escaped.
#pragma once
#include <string>

#include "account/model.h"

namespace tivra::account {

struct AccountViewOptions {
  bool fileMode = false, google = false, ask = false;
};

std::string accountHtml(const AccountState& s, const AccountViewOptions& o);
// The text of the shown form's submit button ("보내는 중…" while busy).
std::string submitText(const AccountState& s);

}  // namespace tivra::account
