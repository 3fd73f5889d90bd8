// The mascot's poses, the logo mark's two shapes and the favicon that the page shell carries.
#include "ui/brand.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

using namespace tivra::ui;

namespace {
bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A file that cannot be opened gives an empty string, so callers check for that before they look
// at the contents.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// encodeURIComponent: every byte outside A-Z a-z 0-9 - _ . ! ~ * ' ( ) as %XX.
std::string percentEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes are taken as unsigned because a negative char would be invalid for isalnum and would
  // give a negative index into hex.
  for (unsigned char c : s) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then the low four: "<" is 0x3C, so hex[3] and hex[12] give %3C.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

TEST(Brand, PosesInOrderEachItsOwnDrawing) {
  std::vector<std::string_view> want = {"main", "hello", "search", "message", "yay", "sleepy", "lost"};
  EXPECT_EQ(kelmoPoses(), want);
  // A set drops duplicates, so its size equals the number of poses only if no two drawings are the
  // same.
  std::set<std::string> drawings;
  for (auto p : want) {
    std::string s = kelmo(p, 120);
    // rfind with position 0 tries only the start of the text, which makes this a prefix check.
    EXPECT_EQ(s.rfind("<svg class=\"kelmo\" width=\"120\" height=\"120\" viewBox=\"0 0 240 240\" aria-hidden=\"true\" "
                      "focusable=\"false\">", 0), 0u) << p;
    EXPECT_TRUE(has(s, "fill=\"#ECE5DA\"")) << p << ": the ground shadow";
    EXPECT_TRUE(has(s, "<g transform=\"rotate(-4 123 206)\">")) << p << ": the tilt";
    drawings.insert(s);
  }
  EXPECT_EQ(drawings.size(), want.size());
  EXPECT_TRUE(has(kelmo("hello", 64, "ai-pin"), "class=\"kelmo ai-pin\" width=\"64\""));
  // An unknown pose name falls back to the main drawing at the requested size.
  EXPECT_EQ(kelmo("nope", 50), kelmo("main", 50));
}

TEST(Brand, MarkIsTheFaceFrom28PixelsAndTheSimpleShapeBelow) {
  // 27 and 28 sit on either side of the switch, so moving the limit by one pixel fails here.
  std::string small = brandMark(27), face = brandMark(28);
  EXPECT_TRUE(has(small, "class=\"logo-mark\" width=\"27\""));
  EXPECT_TRUE(has(face, "class=\"logo-mark\" width=\"28\""));
  EXPECT_TRUE(has(face, "fill=\"#EE8467\"")) << "the face has cheeks";
  EXPECT_FALSE(has(small, "#EE8467")) << "the small shape has none";
  EXPECT_TRUE(has(brandMark(16, "tiny"), "class=\"tiny\""));
  // The small mark and the favicon draw the same shape.
  std::string inner = small.substr(small.find('>') + 1);
  // The opening svg tag is already cut off at its first ">"; dropping the closing tag leaves only
  // the shapes, which are then wrapped in the favicon's own svg tag.
  inner.resize(inner.size() - std::string("</svg>").size());
  EXPECT_EQ(FAVICON_SVG, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 240 240\">" + inner + "</svg>");
}

TEST(PageShell, HeadAndBodyInOrderWithTheFaviconAsItsDataAddress) {
  std::string page = readFile(std::string(TIVRA_SOURCE_DIR) + "/public/index.html");
  ASSERT_FALSE(page.empty());
  // The address is rebuilt from FAVICON_SVG, so a changed drawing fails this test until the page
  // carries the newly encoded text.
  std::string icon = "<link rel=\"icon\" type=\"image/svg+xml\" href=\"data:image/svg+xml," + percentEncode(FAVICON_SVG) + "\">";
  const std::string parts[] = {
      "<html lang=\"ko\">",
      "<meta charset=\"utf-8\">",
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, viewport-fit=cover\">",
      "<title>티브라</title>",
      "<meta name=\"robots\" content=\"noindex, nofollow\">",
      icon,
      "<meta name=\"tivra-dict\" content=\"./dict.json\">",  // the build adds the version
      "<link rel=\"stylesheet\" href=\"./styles.css\">",
      "</head>",
      "<style>",
      "<div id=\"splash\" aria-hidden=\"true\">",
      "<script>",
      "<div id=\"app\"></div>",
      "<script type=\"module\" src=\"./js/main.js\"></script>",
  };
  // Each search starts where the last part ended, so a part that stands only before its
  // predecessor counts as missing. Other text between the parts is allowed.
  size_t at = 0;
  for (const std::string& p : parts) {
    size_t found = page.find(p, at);
    // Stops the test at the first missing part, since npos would make the next starting position
    // meaningless.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p.substr(0, 80);
    at = found + p.size();
  }
}
