// Lactation level words and the LactMed link (see lactation.h).
#include "lib/lactation/lactation.h"

#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// encodeURIComponent: letters, digits and - _ . ! ~ * ' ( ) stay; every other byte of UTF-8 as %XX.
std::string encodeComponent(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : toU8(toU16(s))) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The byte is unsigned, so both indexes stay within 0 to 15: a space, 0x20, becomes "%20".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

std::string lactLabel(std::string_view level) {
  if (level == "contra") return "허가: 수유 중 금기/중단";
  if (level == "caution") return "허가: 주의";
  if (level == "transfer") return "모유 이행(허가)";
  if (level == "info") return "허가 원문 참고";
  return "허가사항에 수유 정보 없음";
}

std::string lactMedUrl(std::string_view nameEn) {
  std::string name(nameEn);
  // Taking the first "(" and the last ")" removes several groups together with the text between
  // them: "A (b) c (d) e" becomes "A e".
  size_t open = name.find('(');
  size_t close = name.rfind(')');
  // A name with only one of the brackets, or with its last ")" before its first "(", is left
  // whole.
  if (open != std::string::npos && close != std::string::npos && close > open) {
    // The cut widens over the spaces on both sides and one space goes back in, so words neither
    // join nor end up double-spaced. A group at the end leaves a trailing space, which jsTrim
    // removes.
    size_t a = open, b = close + 1;
    while (a > 0 && name[a - 1] == ' ') --a;
    while (b < name.size() && name[b] == ' ') ++b;
    name = name.substr(0, a) + " " + name.substr(b);
  }
  return std::string(LACTMED_HOST) + "/books/NBK501922/?term=" + encodeComponent(jsTrim(name));
}

}  // namespace tivra
