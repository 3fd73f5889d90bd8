// Reading the label file a slice at a time: one scan over the text, which is also its check (a text
// that is not one well-formed JSON object reads as no labels; the text store's keys and the drugs'
// places noted as they go by), then the drugs read one by one, then the codes indexed. The result
// is the same Labels as Labels::fromText, which runs this reading at once.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/label/label.h"

namespace tivra {

class LabelsBuild {
 public:
  explicit LabelsBuild(std::shared_ptr<const std::string> text);
  // The label file split into parts: the first is a label file that must hold both its texts and
  // its drugs; the others add the texts of their own "texts" member. Any part that is missing or
  // not a readable JSON object makes the whole unreadable.
  explicit LabelsBuild(std::vector<std::shared_ptr<const std::string>> parts);
  ~LabelsBuild();
  LabelsBuild(const LabelsBuild&) = delete;
  LabelsBuild& operator=(const LabelsBuild&) = delete;

  // Reads on for about `bytes` more of the text (a drug or the code index counts as one piece);
  // true once the reading is done.
  bool step(size_t bytes);
  bool done() const;
  // Reads the rest at once; the Labels, or null when the text is not a readable JSON object.
  std::shared_ptr<const Labels> finish();
  // Ends the scan if it is not done, and answers the Labels (null when the text is not readable)
  // while the drugs are still being read: a lookup reads the drugs it needs then, and the steps
  // read the others. Its answers are those of finish()'s Labels.
  std::shared_ptr<const Labels> open();

  // Reads on until the file's date is known: the first "_fetched" member has gone by, or the
  // text is done. Then, unless the text turns out unreadable further on, the Labels have this
  // `fetched`; null when the text is no JSON object (known at its first character).
  std::optional<std::string> fetched();

 private:
  class Scan;
  std::unique_ptr<Scan> s_;
};

}  // namespace tivra
