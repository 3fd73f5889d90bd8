// The XDG autostart entry: the Exec key quotes and escapes the program path and arguments so
// that no character of the path can split an argument, start a field code or end the line.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/posix/desktop_entry.h"

namespace tivra::host {
namespace {

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscaped) {
  struct Case {
    std::string arg, written;
  } cases[] = {
      {"/opt/tivra/tivra", R"("/opt/tivra/tivra")"},
      {"--hidden", R"("--hidden")"},
      {"/home/a b/티브라", R"("/home/a b/티브라")"},
      {"a\"b", R"("a\\"b")"},
      {"$HOME`x`", R"("\\$HOME\\`x\\`")"},
      {"a\\b", R"("a\\\\b")"},
      {"100%U", R"("100%%U")"},
      {"a\nExec=evil", R"("a\nExec=evil")"},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_arg(c.arg), c.written) << c.arg;
}

TEST(DesktopEntry, WholeEntryStartsHidden) {
  EXPECT_EQ(autostart_entry("/opt/tivra/tivra", {"--hidden"}, "티브라"),
            "[Desktop Entry]\nType=Application\nName=티브라\nExec=\"/opt/tivra/tivra\" \"--hidden\"\n"
            "X-GNOME-Autostart-enabled=true\nNoDisplay=false\n");
  std::string entry = autostart_entry("/x\ny", {}, "a\nb");
  EXPECT_EQ(std::count(entry.begin(), entry.end(), '\n'), 6) << "no line of its own for any value";
}

}  // namespace
}  // namespace tivra::host
