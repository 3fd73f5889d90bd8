// JSON text of pipeline results.
#include "lib/pipeline/result_json.h"

#include "lib/data/json.h"

namespace tivra {
namespace {

// Turns one result row, or a whole pipeline result, into JSON text by appending to a string.
// pipelineResultJson calls hitJson for the rows in hits, while the rows of the tie are cut down to
// short keys. Text from the result passes through json::quote, since a raw quote mark in a title
// would end its JSON string early. Optional parts are mostly left out when unset, but converted
// and block are then written as null.
std::string q(std::string_view s) { return json::quote(s); }

std::string optText(const std::optional<std::string>& s) { return s ? q(*s) : "null"; }

}  // namespace

// Kind, id, score, title and subtitle are present in every row. The other fields appear only when
// set, so a reader must take a missing flag as false.
std::string hitJson(const Hit& h) {
  std::string o = "{\"kind\":" + q(h.kind) + ",\"id\":" + q(h.id) + ",\"score\":" + json::number(h.score) +
                  ",\"title\":" + q(h.title) + ",\"subtitle\":" + q(h.subtitle);
  if (h.field) o += ",\"field\":" + std::to_string(*h.field);
  if (h.exact) o += ",\"exact\":true";
  if (h.pin) o += ",\"pin\":true";
  if (h.pop) o += ",\"pop\":1";
  if (h.local) o += ",\"local\":1";
  if (h.ageNote) o += ",\"ageNote\":" + q(*h.ageNote);
  if (h.old) o += ",\"old\":" + q(h.old->name);
  if (h.productSeq) o += ",\"productSeq\":" + q(*h.productSeq);
  if (!h.forms.empty()) {
    o += ",\"forms\":[";
    // The separator is made a std::string first, because two character pointers cannot be added.
    for (size_t i = 0; i < h.forms.size(); ++i)
      o += std::string(i ? "," : "") + "{\"seq\":" + q(h.forms[i].seq) + ",\"label\":" + q(h.forms[i].label) + "}";
    o += "]";
  }
  if (h.choose) o += ",\"choose\":{\"drug\":" + q(h.choose->drug) + ",\"seq\":" + q(h.choose->seq) + "}";
  if (h.lift) o += ",\"lift\":true";
  // The ref is written only when it holds a ToolRef; other rows are told apart by kind and id
  // alone.
  if (auto t = std::get_if<ToolRef>(&h.ref)) {
    o += ",\"ref\":{\"tool\":" + q(t->tool);
    if (t->name) o += ",\"name\":" + q(*t->name);
    if (t->after) o += ",\"after\":" + q(*t->after);
    if (t->text) o += ",\"text\":" + q(*t->text);
    o += "}";
  }
  return o + "}";
}

std::string pipelineResultJson(const PipelineResult& r) {
  std::string o = "{\"tokens\":[";
  for (size_t i = 0; i < r.pq.tokens.size(); ++i) o += std::string(i ? "," : "") + q(r.pq.tokens[i]);
  o += "],\"hits\":[";
  for (size_t i = 0; i < r.hits.size(); ++i) o += std::string(i ? "," : "") + hitJson(r.hits[i]);
  o += "],\"tie\":[";
  // A tie entry is one string such as "card:eclampsia", which a reader can match to the kind and
  // id of a row in hits.
  for (size_t i = 0; i < r.tie.size(); ++i) o += std::string(i ? "," : "") + q(r.tie[i].kind + ":" + r.tie[i].id);
  o += "],\"terms\":[";
  // The term pointer is read without a test, so each match must point to a term that is still
  // alive.
  for (size_t i = 0; i < r.terms.size(); ++i)
    o += std::string(i ? "," : "") + "{\"word\":" + q(r.terms[i].word) + ",\"gloss\":" + q(r.terms[i].term->gloss) + "}";
  o += "],\"fixed\":[";
  for (size_t i = 0; i < r.fixed.size(); ++i)
    o += std::string(i ? "," : "") + "[" + q(r.fixed[i].first) + "," + q(r.fixed[i].second) + "]";
  o += "],\"converted\":" + optText(r.converted);
  o += ",\"block\":" + (r.block ? "{\"id\":" + q(r.block->id) + ",\"fix\":" + q(r.block->fix) + "}" : std::string("null"));
  if (r.tox) {
    o += ",\"tox\":{\"owner\":" + q(r.tox->owner) + ",\"skeleton\":" + (r.tox->skeleton ? "true" : "false") +
         ",\"noNaloxone\":" + (r.tox->noNaloxone ? "true" : "false") + ",\"agents\":[";
    for (size_t i = 0; i < r.tox->agents.size(); ++i) o += std::string(i ? "," : "") + q(r.tox->agents[i]);
    o += "]}";
  }
  if (r.purpose) o += ",\"purpose\":{\"screen\":" + q(r.purpose->screen) + ",\"contains\":" + optText(r.purpose->contains) + "}";
  if (!r.purposeChoices.empty()) {
    o += ",\"purposeChoices\":[";
    for (size_t i = 0; i < r.purposeChoices.size(); ++i) o += std::string(i ? "," : "") + q(r.purposeChoices[i]);
    o += "]";
  }
  return o + "}";
}

}  // namespace tivra
