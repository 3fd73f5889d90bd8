// The pill identification table and the pure matching over it: imprint normal form, the fixed
// chip lists with drawing colours and shape classes, the scored search and the imprint-like test.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

// One row of the pill file (a 16-element list). Texts view the file's text, kept by `PillFile`.
struct PillRow {
  std::string_view seq;          // 0 product code
  std::string_view name;         // 1
  std::string_view maker;        // 2
  std::string_view printFront;   // 3 imprint ("마크" for a logo)
  std::string_view printBack;    // 4
  std::string_view shape;        // 5
  std::string_view colorFront;   // 6
  std::string_view colorBack;    // 7 empty when the same
  std::string_view lineFront;    // 8 score line: "", "-", "+" or "기타"
  std::string_view lineBack;     // 9
  std::string_view form;         // 10 dosage form
  std::optional<double> length;  // 11 mm; none when 0 or empty (unknown)
  std::optional<double> width;   // 12 mm
  std::string_view marks;        // 13 comma-separated logo readings
  std::string_view imageKey;     // 14
  int otc = 0;                   // 15 1 over the counter, 0 prescription
};

struct PillFile {
  std::string source, license, fetched;
  std::vector<PillRow> rows;
  std::vector<std::shared_ptr<const void>> keep;  // the text and arena the rows view
};

// None when the text is not a JSON object with a `rows` list; malformed rows are skipped.
std::optional<PillFile> readPillFile(std::shared_ptr<const std::string> text);

// Upper case, keeping only 0-9, A-Z and Hangul syllables.
std::string normPrint(std::string_view text);

struct PillQuery {
  std::string print;  // typed imprint, possibly empty
  std::optional<std::string> color, shape, line;  // one chip value each, or unset
};
struct PillHit {
  const PillRow* row;
  int score;
};
// Scored rows, best first; nothing without a file, or without imprint words unless colour and shape are set.
std::vector<PillHit> searchPills(const PillFile* file, const PillQuery& query, size_t limit = 60);

// A short Latin-letter-and-digit text such as "ATV 10", "YH", "DW 5".
bool looksLikeImprint(std::string_view text);

inline constexpr const char* PILL_COLORS[] = {"하양", "노랑", "주황", "분홍", "빨강", "갈색", "연두", "초록",
                                              "청록", "파랑", "남색", "보라", "회색", "검정", "투명"};
inline constexpr const char* PILL_SHAPES[] = {"원형",   "타원형", "장방형", "캡슐",   "삼각형", "사각형",
                                              "마름모형", "오각형", "육각형", "팔각형", "기타"};
inline constexpr const char* PILL_LINES[] = {"없음", "−", "+"};

// Drawing colour of a colour text (its first word before ","); "#c8ccd2" for unknown words.
std::string pillHex(std::string_view color);
// "round", "oval", "oblong", "capsule" or "other".
std::string pillShapeClass(const PillRow& row);

// The row's chip values: "캡슐" for capsule forms, else its shape when a chip, else "기타";
// score line "+", "−" or "없음".
std::string pillShapeChip(const PillRow& row);
std::string pillLineChip(const PillRow& row);

}  // namespace tivra
