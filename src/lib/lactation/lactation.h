// lactation/: what the licensed label says about breast-feeding: the level words and the LactMed link.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// The level's label: contra "허가: 수유 중 금기/중단", caution "허가: 주의", transfer "모유 이행(허가)",
// info "허가 원문 참고", none (and any other level) "허가사항에 수유 정보 없음".
std::string lactLabel(std::string_view level);

// The LactMed search of the US National Library of Medicine for an English name, with everything
// from its first "(" to its last ")" taken out.
inline constexpr const char* LACTMED_HOST = "https://www.ncbi.nlm.nih.gov";
std::string lactMedUrl(std::string_view nameEn);

}  // namespace tivra
