// The product's web address (a setting): the pill finder's message on a page opened from a local
// file and the last line of the copied paediatric sheet name it.
#pragma once

namespace tivra {

inline constexpr const char* PRODUCT_WEB = "https://tivra.app";

}  // namespace tivra
