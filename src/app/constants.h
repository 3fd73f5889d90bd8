// Fixed texts and lists of the controller that several screens use.
#pragma once
#include <array>
#include <string_view>

namespace tivra {

// The one-screen (compact) layout: a page at most this many CSS pixels wide shows one region at a
// time; the style sheet switches at the same width.
inline constexpr double COMPACT_MAX_WIDTH = 640;
// The example queries offered under the no-result screen, in order.
inline constexpr std::array<std::string_view, 6> EXAMPLES = {"5세 여아 감기", "방광염", "생후 8개월 열",
                                                             "아나필락시스", "큐프린", "경련 60kg"};
// The display order of set categories; other categories follow in Korean order.
inline constexpr std::array<std::string_view, 14> CATEGORY_ORDER = {
    "호흡기", "이비인후", "눈", "소화기", "비뇨생식기", "피부", "근골격", "알레르기", "감염", "신경", "정신", "심혈관", "내분비", "기타"};
// The note under a child's answer when the drug has no liquid product.
inline constexpr std::string_view NO_LIQUID_NOTE = "물약 제품 없음 — 아래 액상 제품 보기";
// Note prefixes moved first while the patient is pregnant or lactating.
inline constexpr std::array<std::string_view, 5> PREG_NOTE = {"임신", "임부", "임산부", "임신부", "수유"};

}  // namespace tivra
