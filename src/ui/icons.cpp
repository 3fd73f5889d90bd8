// The icon table: each name with its default size and its strokes.
#include "ui/icons.h"

namespace tivra::ui {

namespace {

// Turns a name into an inline SVG element from a constant table. icon looks the entry up with
// find, takes the caller's size or the entry's own, and puts the strokes and the fillable part
// into one fixed shell. The table holds views of string literals, which live as long as the
// program, so neither lookup nor listing copies any drawing.
struct Icon {
  std::string_view name;
  // Pixels for both width and height, used when the caller passes 0 or less. It doesn't affect the
  // coordinates of the strokes.
  int size;
  std::string_view body;  // the strokes
  std::string_view fill;  // the part that the filled variant fills (star, pin), else empty
};

// Names must be unique, because the first match wins. Coordinates are in the 24 × 24 box whatever
// the default size. The "~" delimiter is needed because a body may contain a parenthesis followed
// by a quote, as the rotate(...) attribute of "drug" does, which would end a plain raw string.
// "star" lies wholly in the fill part, while "pin" keeps its stem in the strokes and its head in
// the fill part.
constexpr Icon kIcons[] = {
    {"search", 18, R"~(<circle cx="11" cy="11" r="7"/><path d="m20 20-3.8-3.8"/>)~", ""},
    {"gear", 18, R"~(<path d="M4 7h9M19 7h1M4 17h1M11 17h9"/><circle cx="16" cy="7" r="2.6"/><circle cx="8" cy="17" r="2.6"/>)~", ""},
    {"star", 16, "", R"~(<path d="m12 3.6 2.6 5.3 5.8.8-4.2 4.1 1 5.8-5.2-2.7-5.2 2.7 1-5.8-4.2-4.1 5.8-.8z"/>)~"},
    {"x", 18, R"~(<path d="M6 6l12 12M18 6 6 18"/>)~", ""},
    {"minus", 18, R"~(<path d="M5 12h14"/>)~", ""},
    {"pin", 18, R"~(<path d="M12 15v6"/>)~", R"~(<path d="M9 3.5h6l-1 5.5 3.5 3.2V15h-11v-2.8L10 9z"/>)~"},
    {"chevron", 14, R"~(<path d="m9 5.5 6.5 6.5L9 18.5"/>)~", ""},
    {"caret", 14, R"~(<path d="M5.5 9 12 15.5 18.5 9"/>)~", ""},
    {"alert", 16, R"~(<path d="M10.3 4.4 2.7 17.6A2 2 0 0 0 4.4 20.6h15.2a2 2 0 0 0 1.7-3L13.7 4.4a2 2 0 0 0-3.4 0zM12 9.5v4.2M12 17.2v.1"/>)~", ""},
    {"check", 14, R"~(<path d="m4.5 12.5 4.8 4.8L19.5 7"/>)~", ""},
    {"card", 16, R"~(<path d="M2.5 12.5h4.2l2.4-6 4.4 11.5 2.6-5.5h5.4"/>)~", ""},
    {"set", 16, R"~(<rect x="3.5" y="3.5" width="17" height="17" rx="3"/><path d="M3.5 12h17M12 3.5v17"/>)~", ""},
    {"drug", 16, R"~(<rect x="2.6" y="8.3" width="18.8" height="7.4" rx="3.7" transform="rotate(-45 12 12)"/><path d="m9.4 9.4 5.2 5.2"/>)~", ""},
    {"external", 12, R"~(<path d="M14 4h6v6M20 4l-8.5 8.5M18 14v4.5a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 4 18.5v-11A1.5 1.5 0 0 1 5.5 6H10"/>)~", ""},
    {"copy", 14, R"~(<rect x="9" y="9" width="11.5" height="11.5" rx="2"/><path d="M15 9V5.5A1.5 1.5 0 0 0 13.5 4h-8A1.5 1.5 0 0 0 4 5.5v8A1.5 1.5 0 0 0 5.5 15H9"/>)~", ""},
    {"mini", 18, R"~(<rect x="3" y="4" width="18" height="16" rx="2.5"/><rect x="12" y="12" width="6" height="5" rx="1"/>)~", ""},
    {"ask", 18, R"~(<path d="M5 4h14a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-7.5L6 21v-4H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z"/>)~", ""},
    {"back", 18, R"~(<path d="M15 5.5 8.5 12l6.5 6.5"/>)~", ""},
    // drawn by no screen yet
    {"account", 18, R"~(<circle cx="12" cy="8" r="4"/><path d="M4.5 20.5a7.5 7.5 0 0 1 15 0"/>)~", ""},
    {"syringe", 18, R"~(<path d="m18 2 4 4M17 7l3-3M19 9 8.7 19.3a1 1 0 0 1-1.4 0l-2.6-2.6a1 1 0 0 1 0-1.4L15 5zM9 11l4 4M5 19l-3 3M14 4l6 6"/>)~", ""},
    {"logo", 18, R"~(<path d="M12 21.5s-7-6-7-11.5a7 7 0 0 1 14 0c0 5.5-7 11.5-7 11.5z"/><rect x="8" y="7.5" width="8" height="4.5" rx="2.25"/>)~", ""},
    {"cols", 18, R"~(<rect x="3" y="4" width="18" height="16" rx="2.5"/><path d="M10 4v16"/>)~", ""},
    {"chat", 18, R"~(<path d="M20.5 11.5a8.5 8 0 0 1-12.4 7.1L3.5 20l1.4-4.1A8 8 0 0 1 3.5 11.5a8.5 8 0 0 1 17 0z"/>)~", ""},
    {"send", 18, R"~(<path d="M21 3 10.5 13.5M21 3l-6.5 18-4-7.5-7.5-4z"/>)~", ""},
    {"share", 18, R"~(<path d="M12 3v12M7.5 7.5 12 3l4.5 4.5M5 12v7a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2v-7"/>)~", ""},
    {"personAdd", 18, R"~(<circle cx="10" cy="8" r="4"/><path d="M3 20.5a7 7 0 0 1 12.5-4.3M19 14v6M16 17h6"/>)~", ""},
    {"more", 18, R"~(<path d="M5.5 12h.01M12 12h.01M18.5 12h.01"/>)~", ""},
    {"arrowDown", 18, R"~(<path d="M12 4v16M5.5 13.5 12 20l6.5-6.5"/>)~", ""},
    {"compose", 18, R"~(<path d="M12 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-6M18.4 2.6a2 2 0 0 1 2.9 2.9L12 14.8l-3.8 1 1-3.8z"/>)~", ""},
    {"image", 18, R"~(<rect x="3" y="3" width="18" height="18" rx="2.5"/><circle cx="9" cy="9" r="2"/><path d="m21 15-5-5L5 21"/>)~", ""},
    {"shield", 18, R"~(<path d="M12 21.5s8-3.8 8-10V5l-8-3-8 3v6.5c0 6.2 8 10 8 10z"/>)~", ""},
    {"verified", 18, R"~(<path d="M12 21.5s8-3.8 8-10V5l-8-3-8 3v6.5c0 6.2 8 10 8 10z"/><path d="m8.5 11.8 2.5 2.5 4.8-4.8"/>)~", ""},
};

// Compares names exactly, capitals included, so "personAdd" is found and "personadd" is not. The
// pointer refers to the static table and stays valid.
const Icon* find(std::string_view name) {
  for (const Icon& i : kIcons)
    if (i.name == name) return &i;
  return nullptr;
}

}  // namespace

std::string icon(std::string_view name, int size, bool filled) {
  const Icon* i = find(name);
  if (!i) return {};
  // icon("star") is drawn at 16 pixels and icon("star", 20) at 20.
  std::string px = std::to_string(size > 0 ? size : i->size);
  // The viewBox scales the whole drawing, line width included: "external" at its default of 12
  // pixels is drawn at half scale, so its stroke of 2 comes out 1 pixel wide. With currentColor
  // the icon follows the text around it.
  std::string s = "<svg class=\"ic\" width=\"" + px + "\" height=\"" + px +
                  "\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" "
                  "stroke-linecap=\"round\" stroke-linejoin=\"round\" aria-hidden=\"true\" focusable=\"false\">";
  // The strokes come first, so the fillable part is painted over them where the two meet.
  s += i->body;
  // For an icon without a fillable part, filled changes nothing.
  if (!i->fill.empty()) {
    // The group overrides the fill="none" inherited from the svg element; the outline is still
    // stroked, as the stroke settings are inherited unchanged.
    if (filled) s += "<g fill=\"currentColor\">" + std::string(i->fill) + "</g>";
    else s += i->fill;
  }
  return s + "</svg>";
}

// The views point at the table's literals, so they may outlive the returned vector.
std::vector<std::string_view> iconNames() {
  std::vector<std::string_view> names;
  for (const Icon& i : kIcons) names.push_back(i.name);
  return names;
}

}  // namespace tivra::ui
