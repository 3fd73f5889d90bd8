/*
 * Draws each line as a paragraph, the optional concentration in bold, then the warning if present,
 * with all three texts escaped.
 */
#include "ui/epi.h"

#include "ui/html.h"

namespace tivra {

std::string epiLinesHtml(const EpiView& v) {
  std::string out = "<div class=\"epi-ml\">";
  for (auto& l : v.lines) {
    out += "<p class=\"epi-l\">";
    if (l.conc) out += "<b>" + ui::esc(*l.conc) + "</b> ";
    out += ui::esc(l.rest) + "</p>";
  }
  if (v.warn) out += "<p class=\"epi-warn muted\">" + ui::esc(*v.warn) + "</p>";
  return out + "</div>";
}

}  // namespace tivra
