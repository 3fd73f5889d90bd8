// One result row of the search (`Hit`) and what it points at: a card, set, drug, supply or
// dictionary entry, or a tool screen chosen by the user's words.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/dict/file.h"
#include "lib/data/records.h"

namespace tivra {

// A tool row's target: the tool id, and for judgment rows the line and the reference screen key;
// for the imprint row the typed text.
struct ToolRef {
  std::string tool;
  std::optional<std::string> name, after, text;
};

using HitRef = std::variant<std::monostate, const Card*, const Set*, const Drug*, const Supply*, const DictEntry*,
                            ToolRef>;

struct FormChip {
  std::string seq, label;
};

struct SetChoice {
  std::string drug, seq;
};

struct Hit {
  std::string kind;  // "card", "set", "drug", "supply", "dict" or "tool"
  std::string id;
  double score = 0;
  std::string title, subtitle;
  HitRef ref;
  std::optional<int> field;  // 0..4 search field, 9 none
  bool exact = false;
  bool pin = false;
  bool pop = false;    // child-only set yielding to adult or shared sets of equal score
  bool local = false;  // a drug for local use
  std::optional<std::string> ageNote;
  const OldName* old = nullptr;
  std::optional<std::string> productSeq;
  std::vector<FormChip> forms;
  std::optional<SetChoice> choose;
  bool lift = false;

  bool isKind(const char* k) const { return kind == k; }
  bool sameTarget(const Hit& o) const { return kind == o.kind && id == o.id; }
};

}  // namespace tivra
