// Lactation levels and the lactation file (see level.h).
#include "lib/lactation/level.h"

#include "lib/data/json.h"
#include "lib/text/regex.h"

namespace tivra {

namespace {
// Grades label sentences about breast-feeding by their wording and loads such sentences per drug
// from JSON. A level's position in this array is its strength, strongest first, so the level of
// several sentences is the smallest position among them. Loading stores sentences only and
// computes no level.
const char* const kOrder[] = {"contra", "caution", "transfer", "info", "none"};
int rank(std::string_view level) {
  for (int i = 0; i < 5; ++i)
    if (level == kOrder[i]) return i;
  // An unknown word ranks with "none", the weakest.
  return 4;
}
}  // namespace

std::string sentenceLevel(std::string_view sentence) {
  static const JsRegex contra = JsRegex::literal(
      R"(수유를\s*(?:중단|중지)|투여하지\s*(?:않는다|않도록|않을\s*것|말\s*것)|투여해서는\s*안|금기)");
  static const JsRegex caution =
      JsRegex::literal(R"(신중히|치료상의?\s*유익성|권장하지\s*않|권장되지\s*않|주의(?:한다|가\s*필요|하여|할\s*것|해야))");
  static const JsRegex transfer = JsRegex::literal(
      R"((?:모유|유즙)\s*(?:중\s*)?(?:으로의|로의|중으로|으로|로|에서|를\s*통하여)?\s*(?:소량\s*)?(?:이행|분비|배설))");
  // The order decides when several patterns match: a sentence with both "금기" and "신중히" is
  // "contra".
  if (contra.test(sentence)) return "contra";
  if (caution.test(sentence)) return "caution";
  if (transfer.test(sentence)) return "transfer";
  return "info";
}

std::string lactationLevel(const std::vector<std::string>& sentences) {
  // Starts at "none". A sentence matching no pattern is "info", rank 3, so a single sentence is
  // enough to leave "none".
  int best = 4;
  for (auto& s : sentences) best = std::min(best, rank(sentenceLevel(s)));
  return kOrder[best];
}

std::optional<LactationFile> readLactationFile(std::string_view text) {
  rapidjson::Document doc;
  if (!json::parse(text, doc) || !doc.IsObject()) return std::nullopt;
  LactationFile f;
  f.fetched = json::str(doc, "_fetched").value_or("");
  if (auto v = json::get(doc, "drugs"); v && v->IsObject())
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
      if (!m->value.IsObject()) continue;
      LactationEntry e;
      e.from = json::text(m->value, "from");
      e.name = json::str(m->value, "name").value_or("");
      e.sentences = json::strList(m->value, "sentences");
      // When a drug key occurs twice, the later record replaces the earlier one.
      f.drugs[std::string(m->name.GetString(), m->name.GetStringLength())] = std::move(e);
    }
  return f;
}

}  // namespace tivra
