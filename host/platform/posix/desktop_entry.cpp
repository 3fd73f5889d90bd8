// The XDG autostart entry's text.
#include "platform/posix/desktop_entry.h"

namespace tivra::host {

// Builds the text of an autostart entry, giving the program path and each argument the same
// quoting, so a space inside one cannot split it.
std::string desktop_exec_arg(const std::string& arg) {
  std::string q = "\"";
  for (char c : arg) {
    // Two backslashes go in front: a$b becomes a\\$b, which the string rule reads as a\$b and the
    // quoting rule as a$b.
    if (c == '"' || c == '`' || c == '$') q += std::string("\\\\") + c;
    else if (c == '\\') q += "\\\\\\\\";  // a literal backslash takes four
    else if (c == '%') q += "%%";
    else if (c == '\n') q += "\\n";
    else if (c == '\t') q += "\\t";
    else if (c == '\r') q += "\\r";
    else q += c;
  }
  return q + "\"";
}

std::string autostart_entry(const std::string& program, const std::vector<std::string>& args,
                            const std::string& name) {
  std::string exec = desktop_exec_arg(program);
  for (const auto& a : args) exec += " " + desktop_exec_arg(a);
  std::string safe_name;
  for (char c : name) safe_name += (c == '\n' || c == '\r') ? ' ' : c;
  return "[Desktop Entry]\nType=Application\nName=" + safe_name + "\nExec=" + exec +
         "\nX-GNOME-Autostart-enabled=true\nNoDisplay=false\n";
}

}  // namespace tivra::host
