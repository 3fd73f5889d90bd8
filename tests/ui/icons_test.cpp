// The line icons: every name the screens draw, its default size, the shared stroke rules, the
// filled variants and an unknown name.
#include "ui/icons.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tivra::ui;

namespace {
bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
}  // namespace

TEST(Icons, EveryDrawnNameAtItsDefaultSizeWithTheStrokeRules) {
  struct C {
    const char* name;
    int size;
  } drawn[] = {{"search", 18}, {"gear", 18}, {"star", 16},    {"x", 18},     {"minus", 18},   {"pin", 18},
               {"chevron", 14}, {"caret", 14}, {"alert", 16},  {"check", 14}, {"card", 16},   {"set", 16},
               {"drug", 16},   {"external", 12}, {"copy", 14}, {"mini", 18},  {"ask", 18},    {"back", 18}};
  for (const C& c : drawn) {
    std::string s = icon(c.name);
    std::string px = std::to_string(c.size);
    EXPECT_EQ(s.rfind("<svg class=\"ic\" width=\"" + px + "\" height=\"" + px + "\" viewBox=\"0 0 24 24\" fill=\"none\" "
                      "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
                      "aria-hidden=\"true\" focusable=\"false\">", 0), 0u)
        << c.name << ": " << s;
    EXPECT_TRUE(s.size() > 200 && s.ends_with("</svg>")) << c.name;
    EXPECT_TRUE(has(icon(c.name, 40), "width=\"40\" height=\"40\"")) << c.name;
  }
  // The names no screen draws yet are in the table too.
  auto names = iconNames();
  for (const char* n : {"account", "syringe", "logo", "cols", "chat", "send", "share", "personAdd", "more",
                        "arrowDown", "compose", "image", "shield", "verified"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    EXPECT_FALSE(icon(n).empty()) << n;
  }
  EXPECT_EQ(names.size(), 32u);
}

TEST(Icons, FilledVariantsAndUnknownNames) {
  for (const char* n : {"star", "pin"}) {
    EXPECT_FALSE(has(icon(n), "fill=\"currentColor\"")) << n;
    EXPECT_TRUE(has(icon(n, 0, true), "<g fill=\"currentColor\">")) << n;
  }
  EXPECT_EQ(icon("x", 0, true), icon("x"));  // the flag means nothing to other icons
  EXPECT_EQ(icon("nope"), "");
  EXPECT_EQ(icon(""), "");
}
