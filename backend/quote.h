// The local answer of a card question: the numbered evidence lines that share the most words with
// the question, quoted as they were sent. Nothing is made up: no model runs here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

namespace tivra::backend {

struct EvidenceLine {
  int number = 0;
  std::string item;  // the evidence card's id
  std::string text;  // the line without its tag
};

// The numbered lines of every card of a context ({"cards":[{"id","text",...}]}); the first line of a
// number wins.
std::vector<EvidenceLine> evidenceLines(const rapidjson::Value& context);
// The words of a text: runs of letters and digits, Latin letters in lower case.
std::vector<std::u32string> words(std::string_view text);
// How many distinct words of the question a line shares (a word with a particle attached counts).
int sharedWords(const std::vector<std::u32string>& question, std::string_view line);
// The lines of the highest score above zero, at most `max`, in their order.
std::vector<EvidenceLine> bestLines(std::string_view question, const std::vector<EvidenceLine>& lines, size_t max = 3);

}  // namespace tivra::backend
