// Doses and concentrations a data file cannot mean: a value that is negative, not finite or too
// small to be a real amount (below a millionth of its unit), a dose of zero, or a range whose ends
// are reversed. The record readers note them on the record, next to what the tolerant reading made of
// the field; a dose line over a noted field is blocked, and the loader lists them as its checks.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace tivra {

struct DataFault {
  std::string field;  // the data's field name, with its list for nested rows ("age_bands.mg_per_dose")
  std::string what;   // "음수", "0", "숫자 범위 밖", "너무 작음", "범위 거꾸로"
  std::string value;  // the value as written in the data ("-10", "[300, 200]")
};
using DataFaults = std::vector<DataFault>;

// What a zero means in a field: a dose of zero is impossible; elsewhere (concentrations, caps,
// counts) the readers take zero as absent.
enum class ZeroIs { Fault, Absent };

// Notes member `key` of o under the name prefix + key when it holds an impossible number, or a
// [low, high] list or {min, max} record with one; values of other types are the tolerant readers'
// business and are not noted.
void checkAmount(const rapidjson::Value& o, const char* key, ZeroIs zero, DataFaults& out,
                 std::string_view prefix = "");

// The reason of a line blocked by a fault: "데이터 오류 — <whose> <field>: <what> (<value>)".
std::string dataErrorText(std::string_view whose, const DataFault& f);

}  // namespace tivra
