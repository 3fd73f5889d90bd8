// JSON form of decoded label blocks, the request's patient, and data-file reading for the probe.
#include "probe/blocks_json.h"

#include <fstream>
#include <sstream>

#include "lib/data/json.h"

namespace tivra::probe {

// Each block object opens with its kind, then takes one of two shapes: tables carry their cells as
// rows, while every other kind carries its text.
std::string blocksJson(const std::vector<Block>& blocks, const std::optional<TablePatient>& patient) {
  std::string out = "[";
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (i) out += ',';
    out += "{\"t\":" + json::quote(b.t);
    if (b.t == "table") {
      out += ",\"rows\":[";
      for (size_t r = 0; r < b.rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (size_t c = 0; c < b.rows[r].size(); ++c) out += (c ? "," : "") + json::quote(b.rows[r][c]);
        out += ']';
      }
      out += ']';
      // Row matching runs only for tables, so patient data never changes the output of a text
      // block.
      if (patient) out += ",\"match\":" + std::to_string(matchRow(b.rows, *patient));
    } else {
      out += ",\"text\":" + json::quote(b.text);
    }
    out += '}';
  }
  return out + "]";
}

std::optional<TablePatient> patientOf(const rapidjson::Value& arg) {
  TablePatient p{json::num(json::get(arg, "ageMonths")), json::num(json::get(arg, "weightKg"))};
  // One of the two numbers is enough to make a patient; none is returned only when both are
  // absent, and blocksJson then leaves "match" out.
  if (!p.ageMonths && !p.weightKg) return std::nullopt;
  return p;
}

std::optional<std::string> readDataFile(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file inserts no characters, which sets the stream's failbit, yet str() still returns
  // an empty string. Callers therefore get a present but empty text, distinct from the none of a
  // file that did not open.
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace tivra::probe
