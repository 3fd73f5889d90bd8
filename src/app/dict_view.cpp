// The controller's dictionary screens (the entry, the missing entry) and the chips of the no-result
// view; the dictionary's product rows are put in order when the dictionary arrives.
#include "app/app.h"

#include "app/dict_screen.h"
#include "app/screen_ctx.h"
#include "lib/search/terms.h"

namespace tivra {

void App::installDictScreen() {
  // The handler set so far is kept by value and gets every view that is not a dictionary entry. It
  // must be in place before this runs, because it is called without a check.
  auto nextHtml = seams_.screenHtml;
  seams_.screenHtml = [this, nextHtml](const View& v) -> std::optional<std::string> {
    if (v.kind != "dict") return nextHtml(v);
    if (!dict_) return dictMissing(false);
    const DictEntry* e = dict_->get(v.id);
    if (!e) return dictMissing(true);
    ScreenCtx c = screenCtx();
    auto it = state_.productChoice.find(v.id);
    return renderDictEntry(c, *e, it == state_.productChoice.end() ? std::nullopt : std::optional<std::string>(it->second));
  };
  seams_.noResultChips = [this](const std::string& query) {
    // Collected at the first request for chips and then kept, so later changes to the data's words
    // would not show up here.
    if (!abbrWords_) {
      std::vector<std::string> texts;
      for (const Term& t : readTerms(data_->terms)) texts.insert(texts.end(), t.words.begin(), t.words.end());
      for (const Card& c : data_->cards) texts.insert(texts.end(), c.aliases.begin(), c.aliases.end());
      for (const Set& s : data_->sets) texts.insert(texts.end(), s.aliases.begin(), s.aliases.end());
      for (const Drug& d : data_->drugs) texts.insert(texts.end(), d.aliases.begin(), d.aliases.end());
      abbrWords_ = abbreviations(texts);
    }
    std::vector<std::string> tokens;
    std::string cur;
    // The added space closes the last token: "abc de" gives "abc" and "de" without extra code
    // after the loop.
    for (char ch : query + " ") {
      if (ch == ' ' || ch == '\t' || ch == '\n') {
        if (!cur.empty()) tokens.push_back(cur);
        cur.clear();
      } else {
        cur += ch;
      }
    }
    // The abbreviations depend on the query passed in, the similar topics on the parsed query in
    // state_.
    return abbrChipsHtml(tokens, *abbrWords_) + nearChipsHtml(search_->index().suggest(state_.parsed));
  };
}

}  // namespace tivra
