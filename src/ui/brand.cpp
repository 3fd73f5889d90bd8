// The artwork of kelmo, a map pin with a capsule face: shared parts, the poses made of them, and
// the logo mark. Palette: body #4A88DE, shade #3A73C6, outline #2B2422, face #FFFCF4, cheeks #EE8467.
#include "ui/brand.h"

namespace tivra::ui {

namespace {

// Builds SVG markup by joining string fragments that share one 240 by 240 drawing space. poses()
// combines the fragments into named figures on its first call, and kelmo() or brandMark() wraps a
// figure in an svg element of the wanted size. SVG paints in document order, so the order of each
// concatenation decides what covers what: an arm placed before kBody is hidden at the shoulder,
// one placed after it lies on top. The pin's tip is at (118, 204) and its head is the upper half
// of a circle of radius 60 around (118, 98).
constexpr std::string_view kPin = "M118 204C104 184 58 150 58 98a60 60 0 0 1 120 0c0 52-46 86-60 106z";

// The body: the pin, its shade, the outline and the highlight.
const std::string kBody = std::string("<path d=\"") + std::string(kPin) + "\" fill=\"#4A88DE\"/>" +
                          "<path d=\"M118 204c14-20 60-54 60-106a60 60 0 0 0-18-43c8 57-14 109-42 149z\" fill=\"#3A73C6\"/>" +
                          "<path d=\"" + std::string(kPin) +
                          "\" fill=\"none\" stroke=\"#2B2422\" stroke-width=\"5\" stroke-linejoin=\"round\"/>" +
                          "<path d=\"M80 72q10-20 30-28\" fill=\"none\" stroke=\"#fff\" stroke-opacity=\".55\" "
                          "stroke-width=\"7\" stroke-linecap=\"round\"/>";
// The corner radius 24 is half the height 48, which makes the ends fully round. The capsule is
// centred on x = 116, and so are the cheeks, the eyes at dx 0 and kSmile; shifting it alone would
// leave them off centre.
constexpr std::string_view kFace =
    "<rect x=\"72\" y=\"70\" width=\"88\" height=\"48\" rx=\"24\" fill=\"#FFFCF4\" stroke=\"#2B2422\" stroke-width=\"5\"/>";
constexpr std::string_view kCheeks =
    "<ellipse cx=\"88\" cy=\"104\" rx=\"6.5\" ry=\"4\" fill=\"#EE8467\"/><ellipse cx=\"144\" cy=\"104\" rx=\"6.5\" ry=\"4\" "
    "fill=\"#EE8467\"/>";
// Eyes: open with a sparkle; dx moves the pupils to look aside.
std::string eyes(int dx = 0) {
  // Each sparkle sits 2 units right of its pupil and moves with it: eyes(3) puts the pupils at 106
  // and 132, the sparkles at 108 and 134.
  std::string a = std::to_string(103 + dx), b = std::to_string(129 + dx);
  std::string sa = std::to_string(105 + dx), sb = std::to_string(131 + dx);
  return "<g fill=\"#2B2422\"><ellipse cx=\"" + a + "\" cy=\"91\" rx=\"5\" ry=\"6.5\"/><ellipse cx=\"" + b +
         "\" cy=\"91\" rx=\"5\" ry=\"6.5\"/></g><g fill=\"#fff\"><circle cx=\"" + sa + "\" cy=\"88.5\" r=\"1.7\"/><circle cx=\"" +
         sb + "\" cy=\"88.5\" r=\"1.7\"/></g>";
}
// The "none" fill is needed because SVG fills paths black by default, which would turn an open
// curve like the smile into a solid shape.
constexpr std::string_view kLine = "fill=\"none\" stroke=\"#2B2422\" stroke-width=\"3.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
std::string line(std::string_view d) { return "<path d=\"" + std::string(d) + "\" " + std::string(kLine) + "/>"; }
// An arm from the shoulder to the hand: an outlined blue stroke.
std::string arm(std::string_view d) {
  // The blue stroke of 7 lies over the dark one of 15 and leaves 4 units of outline on each side;
  // swapped, the dark one would cover the blue.
  return "<path d=\"" + std::string(d) + "\" fill=\"none\" stroke=\"#2B2422\" stroke-width=\"15\" stroke-linecap=\"round\"/>" +
         "<path d=\"" + std::string(d) + "\" fill=\"none\" stroke=\"#4A88DE\" stroke-width=\"7\" stroke-linecap=\"round\"/>";
}
const std::string kArmLeft = arm("M63 128 48 146");
const std::string kArmRight = arm("M173 128l15 18");
const std::string kArmWave = arm("M175 116l22-28");
constexpr std::string_view kSmile = "M110 103q6 6 12 0";
constexpr std::string_view kShadow = "<ellipse cx=\"120\" cy=\"214\" rx=\"46\" ry=\"8\" fill=\"#ECE5DA\"/>";

struct Pose {
  std::string_view name;
  std::string figure;  // drawn tilted over the ground shadow
};

// The first entry, "main", doubles as the fallback in kelmo(), so it has to stay first;
// kelmoPoses() reports the names in this order.
const std::vector<Pose>& poses() {
  // Built on the first call from the const strings above, which must be initialised by then, and
  // not changed afterwards, so pointers into it stay valid.
  static const std::vector<Pose> all = {
      {"main", kArmLeft + kArmRight + kBody + std::string(kFace) + std::string(kCheeks) + eyes() + line(kSmile)},
      {"hello", kArmLeft + kBody + kArmWave + std::string(kFace) + std::string(kCheeks) + eyes() +
                    line("M109 102q7 8 14 0") + line("M204 70l6-6M210 84l8-2")},
      {"search", kArmLeft + kBody + arm("M175 118l18-16") + std::string(kFace) + std::string(kCheeks) + eyes(3) +
                     line(kSmile) +
                     "<circle cx=\"206\" cy=\"86\" r=\"13\" fill=\"#DCEBF5\" stroke=\"#2B2422\" stroke-width=\"5\"/>" +
                     "<path d=\"M196 96l-6 7\" stroke=\"#2B2422\" stroke-width=\"7\" stroke-linecap=\"round\"/>"},
      {"message", kArmLeft + kBody + arm("M175 116l16-22") + std::string(kFace) + std::string(kCheeks) + eyes(2) +
                      line(kSmile) +
                      "<path d=\"M180 24h44a10 10 0 0 1 10 10v18a10 10 0 0 1-10 10h-26l-12 10v-10h-6a10 10 0 0 1-10-10V34"
                      "a10 10 0 0 1 10-10z\" fill=\"#fff\" stroke=\"#2B2422\" stroke-width=\"4\" stroke-linejoin=\"round\"/>"
                      "<g fill=\"#4A88DE\"><circle cx=\"190\" cy=\"43\" r=\"3.5\"/><circle cx=\"202\" cy=\"43\" r=\"3.5\"/>"
                      "<circle cx=\"214\" cy=\"43\" r=\"3.5\"/></g>"},
      {"yay", arm("M63 120 42 92") + arm("M173 120l21-28") + kBody + std::string(kFace) + std::string(kCheeks) +
                  line("M97 94q6-8 12 0M123 94q6-8 12 0") +
                  "<path d=\"M108 101h16q-2 10-8 10t-8-10z\" fill=\"#2B2422\" stroke=\"#2B2422\" stroke-width=\"2\" "
                  "stroke-linejoin=\"round\"/>" +
                  "<g fill=\"#F5B83D\"><path d=\"M30 60l3 7 7 3-7 3-3 7-3-7-7-3 7-3z\"/><path d=\"M206 40l2.5 5.5 5.5 2.5-5.5 "
                  "2.5-2.5 5.5-2.5-5.5-5.5-2.5 5.5-2.5z\"/></g>"},
      {"sleepy", kArmLeft + kArmRight + kBody + std::string(kFace) + std::string(kCheeks) +
                     line("M97 91q6 5 12 0M123 91q6 5 12 0") +
                     "<ellipse cx=\"116\" cy=\"105\" rx=\"3.5\" ry=\"3\" fill=\"#2B2422\"/>" +
                     "<path d=\"M178 30h14l-14 16h14M200 12h10l-10 12h10\" fill=\"none\" stroke=\"#6E7380\" "
                     "stroke-width=\"4\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"},
      {"lost", kArmLeft + kArmRight + kBody + std::string(kFace) + std::string(kCheeks) +
                   "<g fill=\"#2B2422\"><circle cx=\"103\" cy=\"92\" r=\"4\"/><circle cx=\"129\" cy=\"92\" r=\"4\"/></g>" +
                   line("M96 84l10-3M136 84l-10-3") + line("M108 105q4-3 8 0t8 0") +
                   "<path d=\"M190 30a10 10 0 1 1 14 9c-4 2-5 4-5 8M199 57v.5\" fill=\"none\" stroke=\"#6E7380\" "
                   "stroke-width=\"5\" stroke-linecap=\"round\"/>"},
  };
  return all;
}

// Leaves the element open: the caller appends the content and the closing tag. cls is not escaped,
// so it must be fit for an attribute as it is.
std::string svgOpen(std::string_view cls, int size) {
  std::string px = std::to_string(size);
  return "<svg class=\"" + std::string(cls) + "\" width=\"" + px + "\" height=\"" + px +
         "\" viewBox=\"0 0 240 240\" aria-hidden=\"true\" focusable=\"false\">";
}

// The simplified mark for small sizes: the pin, the capsule and the eyes.
constexpr std::string_view kMarkSmall =
    "<path d=\"M120 226C100 200 34 160 34 96a86 86 0 0 1 172 0c0 64-66 104-86 130z\" fill=\"#4A88DE\" stroke=\"#2B2422\" "
    "stroke-width=\"14\" stroke-linejoin=\"round\"/>"
    "<rect x=\"58\" y=\"62\" width=\"124\" height=\"68\" rx=\"34\" fill=\"#FFFCF4\" stroke=\"#2B2422\" stroke-width=\"12\"/>"
    "<path d=\"M98 86v12M142 86v12\" stroke=\"#2B2422\" stroke-width=\"16\" stroke-linecap=\"round\"/>";

}  // namespace

// Unlike the inline drawings it carries the xmlns attribute, which a standalone SVG document
// needs.
const std::string FAVICON_SVG =
    std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 240 240\">") + std::string(kMarkSmall) + "</svg>";

std::vector<std::string_view> kelmoPoses() {
  std::vector<std::string_view> names;
  for (const Pose& p : poses()) names.push_back(p.name);
  return names;
}

std::string kelmo(std::string_view pose, int size, std::string_view cls) {
  const Pose* found = &poses().front();
  for (const Pose& p : poses())
    if (p.name == pose) found = &p;
  std::string c = cls.empty() ? std::string("kelmo") : "kelmo " + std::string(cls);
  // The shadow stays outside the group, so it lies flat while the figure tilts 4 degrees
  // counterclockwise. The pivot (123, 206) is next to the pin's tip, which keeps the foot over the
  // shadow.
  return svgOpen(c, size) + std::string(kShadow) + "<g transform=\"rotate(-4 123 206)\">" + found->figure + "</g></svg>";
}

std::string brandMark(int size, std::string_view cls) {
  // At 27 pixels the 5-unit outline would be 5 × 27 / 240, about 0.56 pixels wide; the small
  // mark's 14 units give about 1.6.
  if (size < 28) return svgOpen(cls, size) + std::string(kMarkSmall) + "</svg>";
  // The shift by 2 brings the pin's axis from x = 118 to 120, the middle of the view box.
  return svgOpen(cls, size) + "<g transform=\"translate(2 8)\">" + kBody + std::string(kFace) + std::string(kCheeks) + eyes() +
         line(kSmile) + "</g></svg>";
}

}  // namespace tivra::ui
