// Token classes of the index: strength and numeric tokens, injection and oral words, form-only
// words, initial-consonant tokens and short tokens, worked out once per query.
#pragma once
#include <string>
#include <vector>

namespace tivra {

bool isInjectionWord(const std::string& t);
bool isOralWord(const std::string& t);
// Has a Hangul syllable.
bool hasHangul(std::string_view s);

struct TokenInfo {
  std::string t;
  size_t chars = 0;
  bool strength = false, numeric = false, formOnly = false, inj = false, oral = false, cho = false, shortTok = false;
};

std::vector<TokenInfo> classifyTokens(const std::vector<std::string>& tokens);

}  // namespace tivra
