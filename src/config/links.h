// The product's web addresses: the page that share links open, the review-policy page the evidence
// lines link to, and the one-page usage guide.
#pragma once

namespace tivra {

inline constexpr const char* WEB_APP_URL = "https://tivra.omsel.kr/app/";
inline constexpr const char* REVIEW_URL = "https://tivra.omsel.kr/review/";
inline constexpr const char* GUIDE_URL = "https://tivra.omsel.kr/guide/";

}  // namespace tivra
