// Memo texts made fit to show: internal review markers removed from notes, source titles cleaned
// of work-log words, and calculation templates dropped from dose notes. Only removes text.
#pragma once
#include <optional>
#include <string>

namespace tivra {

std::string publicNote(const std::optional<std::string>& note);
std::string sourceTitle(const std::optional<std::string>& title);
std::string doseNote(const std::optional<std::string>& note);

}  // namespace tivra
