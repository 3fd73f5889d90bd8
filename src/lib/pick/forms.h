// Dosage forms of a product: counted solids, capsules, sustained-release and chewable forms, the
// forms a child of an age may take, the unit word, the count mode and the amoxicillin ratio.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/data/records.h"

namespace tivra {

inline constexpr double SWALLOW_MIN_MONTHS = 72;  // below 6 years no swallowed tablets or capsules
inline constexpr double SR_MIN_MONTHS = 144;      // below 12 years no sustained-release solids

// A counted product: unit_mg above 0 and neither mg/mL nor mg/g (tablets, capsules, vials of powder);
// a strength of 0 counts as absent.
bool isSolidOral(const Product& p);
bool isCapsule(const Product& p);
bool isSustainedRelease(const Product& p);
bool isChewableOrDispersible(const Product& p);
// Only removes candidates: false for a sustained-release solid below 144 months, and for a
// swallowed solid below 72 months; true without an age.
bool formFitsAge(const Product& p, std::optional<double> ageMonths);
// "시린지", "앰플", "바이알" for injectables; "캡슐", "포", "정" otherwise.
std::string solidUnit(const Product& p, std::string_view drugId);

// How a product is counted: tablet steps, whole units only (capsules), or exactly one unit.
enum class CountMode { tabs, whole, single };
CountMode countMode(const Product& p);

// Amoxicillin to clavulanate ratio: "14:1", "7:1", "4:1" or "2:1".
std::optional<std::string> clavRatio(const Product& p);

bool isInjectableId(std::string_view drugId);
// Not injectable and a route with "PO" or "경구".
bool isOralDrug(const Drug& d);

}  // namespace tivra
