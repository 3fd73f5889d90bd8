// links/: addresses that open the application at a query (deep links) and the share link a screen copies.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tivra {

// decodeURIComponent with "+" read as a space; none for a malformed escape or invalid UTF-8.
std::optional<std::string> decodeFormText(std::string_view text);

struct DeepLink {
  bool signup = false;     // the fragment "#signup" (any case)
  bool fragment = false;   // the query came from the fragment (else from the query string)
  std::string query;       // decoded, trimmed, cut to 80 UTF-16 code units
  std::optional<std::string> open, cr, egfr, days;  // parameters of the fragment form
};
// The deep link of an address's fragment ("#q=…&open=…") or, without a fragment, its query string's
// "q"; none when the address holds neither, or when its text cannot be decoded.
std::optional<DeepLink> readDeepLink(std::string_view hash, std::string_view search);

// The address without its query string's "q" parameter (other parameters kept, "?" dropped when none).
std::string searchWithoutQ(std::string_view search);

// "<n>개월" below 24 months, else "<whole years>세", then the typed weight "<w>kg" (thousandths),
// joined by a space; empty parts left out.
std::string sharePrefix(std::optional<double> ageMonths, std::optional<double> weightKg);
// The share buttons' hover titles. The link carries the age and weight typed and the kidney values
// entered, so that it reopens the screen for the same patient (never a name): the titles say so.
inline constexpr std::string_view SHARE_TITLE_SCREEN = "이 화면을 여는 웹 링크 (입력한 나이 · 체중 · 신기능 값이 함께 들어감, 이름은 넣지 않음)";
inline constexpr std::string_view SHARE_TITLE_CARD =
    "이 카드를 여는 웹 링크 (설치 없이 열림 · 입력한 나이 · 체중 · 신기능 값이 함께 들어감, 이름은 넣지 않음)";
// base + "#q=" + the encoded query + "&" + the parameters; the base alone for an empty query.
std::string shareUrl(std::string_view base, std::string_view query, const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace tivra
