// Short display names of products for chips, the answer block and row lists: the company prefix and
// salt words dropped, unit words shortened, a space before the amount.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

// "국제독시사이클린하이클레이트수화물캡슐100밀리그램" of 국제약품 with 독시사이클린 -> "독시사이클린캡슐 100mg".
std::string shortName(const Product& p, std::string_view ingredientKo = {});
// The shortest prefix of the maker's name ("(주)영풍제약" -> "영풍"), or "".
std::string makerShort(std::string_view maker);
// The Korean name up to its first space or " (".
std::string ingredientStem(std::string_view nameKo);
// The maker without company marks, then with its company ending stripped (up to three times), longest first.
std::vector<std::string> makerPrefixes(std::string_view maker);

}  // namespace tivra
