// The XDG autostart entry that starts the program at logon: its text, with the program and its
// arguments quoted and escaped as the desktop-entry format's Exec key requires.
#pragma once
#include <string>
#include <vector>

namespace tivra::host {

// One argument of an Exec key: in double quotes, '"', '`', '$' and '\' escaped by the quoting
// rule and every backslash then escaped again by the string rule; '%' doubled (no field code);
// line breaks and tabs written as string escapes.
std::string desktop_exec_arg(const std::string& arg);
// The whole entry for a program path, its arguments and its display name.
std::string autostart_entry(const std::string& program, const std::vector<std::string>& args,
                            const std::string& name);

}  // namespace tivra::host
