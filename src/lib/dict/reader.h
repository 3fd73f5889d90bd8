// Reading the dictionary file and the old-brand-names file into their compact records a slice at a
// time: one scan over the text, each step reading on for a number of bytes, records built as the
// values go by (texts are views into the file; a member named twice counts at its first place).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "lib/dict/file.h"

namespace tivra {

class DictReader {
 public:
  enum class Kind { Dictionary, OldNames };
  DictReader(std::shared_ptr<const std::string> text, Kind kind);
  ~DictReader();
  DictReader(const DictReader&) = delete;
  DictReader& operator=(const DictReader&) = delete;

  // Reads on for about `bytes` more of the text; true once the whole text is read.
  bool step(size_t bytes);
  bool done() const;
  // Done, and the text is one JSON object whose "entries" is a list.
  bool ok() const;
  // Once done: the records, or none when the text is not one JSON object whose "entries" is a list.
  std::optional<DictFile> takeDict();
  std::optional<BrandsExtra> takeExtra();

 private:
  class Builder;
  std::unique_ptr<Builder> b_;
};

}  // namespace tivra
