// The JSON that crosses between the page's shell and the core: events in, frames out.
// One place for every shape; a new capability adds kinds here, never a new mechanism.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::protocol {

// ---- Events: shell -> core, through `dispatch` --------------------------------------------
// Every event is an object {"type": kind, ...fields}; unknown kinds answer an empty frame.
// Fields every event may carry:
//   "box":  the search box's (#q) current text
//   "env":  {"desktop":B, "coarse":B, "width":N, "file":B, "pills":T|null} the page's surroundings
//           (desktop host, coarse pointer, window width in CSS pixels, opened from a local file, the
//           content of the meta "tivra-pills"); sent with "start"
//           and again whenever a value changes; the core keeps the last one
//   "path": the event target and its ancestors up to the application root, nearest first, each
//           {"tag": lower-case tag name, "id": id, "cls": class attribute, "data": {dataset}}
//           where dataset keys are the browser's camel-case names (data-nb-skip -> "nbSkip")
//   "focus": the focused element {"tag","id","cls","data","editable":B,"value":T} (null: the page
//            body; value only for input and text-area elements)
//   "focusIn": the ids of the focused element's ancestors up to the application root, nearest first
//   "scrollY": the window's vertical scroll position in CSS pixels
//   (the shell sends "focus", "focusIn" and "scrollY" with every event, timers and answers included)
//
//   {"type":"start"}                       the data is loaded; the core writes the skeleton and draws
//   {"type":"timer","name":N}              the one-shot timer N of a "setTimer" effect fired
//   {"type":"key","key":K,"code":P,"keyCode":C,"ctrl":B,"shift":B,"alt":B,"meta":B,"composing":B}
//       a keydown anywhere in the document (one listener, capture phase); the core runs the whole
//       key order (search box, application root, document) itself. P is the physical key ("KeyS"),
//       the same whatever the keyboard layout (S is "ㄴ" on the Korean layout)
//   {"type":"input","value":T,"composing":B}   an input event (path: the field)
//   {"type":"change","value":T,"checked":B}    a committed field (path: the field)
//   {"type":"click"}                            a click inside the application root
//   {"type":"toggle","open":B}                  a details element opened or closed (path: it)
//   {"type":"copy","selection":T}               the user copies a selection of the page
//   {"type":"copied","req":N,"ok":B}            the outcome of a "copy" effect
//   {"type":"host","req":N,"ok":B,"value":V}    the answer of a "host" effect
//   {"type":"shown","hotkey":B,"clip":T|null}   the desktop host showed the window
//   {"type":"focus","what":"window"|"box"|"visible"}   the window, the box or the page came back
//   {"type":"hidden"}                           the page was hidden (another tab, the window hidden)
//   {"type":"measured","what":W,"overflow":B}  the answer of a "measure" effect
//   {"type":"blur","to":NODE|null}              a field marked data-report-blur lost the focus (path:
//                                               the field; to: the element receiving it)
//   {"type":"swipe","dx":N}                     a touch inside a layer moved N pixels sideways (path:
//                                               where it started, up to the layer)
//   {"type":"printed","req":N,"ok":B}           the outcome of a "print" effect with a req
//   {"type":"resize"}                           the window changed size (env carries the new width);
//                                               at most one per animation frame
//   {"type":"scroll"}                           the page scrolled (any scroller); at most one per frame
//   {"type":"positions","what":W,"items":[{"id":ID,"top":N}],"edge":N|null}  the answer of a
//                                               "positions" effect (tops and edge in view pixels)
//   {"type":"work","ms":N}                      the page is idle: do up to N ms of the pending work
//   Clicks inside a layer (below) arrive as "click" events whose path ends at the layer's element.
//   {"type":"fetched","req":N,"ok":B,"status":S,"body":T|null}  the answer of a "fetch" effect: ok
//                                           false when no reply arrived; body null when unreadable
//   {"type":"pop","state":V}                    the browser moved through the history (V: its entry)
//   {"type":"brand","what":"down"|"move"|"up","x":N,"y":N,"button":N,"buttons":N}  the mouse on the
//                                               brand (screen pixels); moves and releases only while
//                                               a "track" effect asked for them
//   {"type":"frame","tv":T,"ok":B}              a message of the parent page of a frame (colsok)
//   {"type":"opened","ok":B}                    the outcome of an "openMini" effect
//   "start" also carries "nav": the history entry the page was loaded with (a reload), or null; and
//   "page": {"hash":T,"search":T,"protocol":T,"build":T,"webdriver":B} (the address's fragment and
//   query string, its scheme, the page's "tivra-build" meta, the browser's automation flag)
//   {"type":"hash","hash":T,"search":T}         the address's fragment changed
//   The env also carries "standalone", "manifest", "ios" and "installable" (booleans: the page runs
//   installed, has a web-app manifest link, runs on an iPhone or iPad, holds the saved install offer).
//   {"type":"installable"}                      the browser offered to install the web app
//   {"type":"viewport"}                         the visual viewport moved or changed size (env carries
//                                               "keyboard": the height it leaves at the bottom); at most
//                                               one per animation frame
//   The env of a page inside a frame has "frame":true; of the small browser window able to widen,
//   "popup": {"inner":N,"outer":N,"left":N,"availLeft":N,"availWidth":N}.
//   {"type":"address","host":N}            the page's host name, once after "start" (usage)
//
// ---- Frames: core -> shell, the answer to every event ---------------------------------------
// {"prevent":B, "regions":[...], "classes":[...], "attrs":[...], "effects":[...], "work":true}
//   prevent:  suppress the event's default action (keys, clicks, copy)
//   work:     present when work is pending (a late file being taken in): the shell sends a "work"
//             event once the page is idle, again after each frame that still says so
//   regions:  {"id":ID,"html":H,"mode":M}: the element ID gets H as content, in order. Modes:
//             "replace" (default); "patch": keep the focused element inside the region (the new
//             content's element with the same id, else the same tag and data attributes, is
//             replaced by the live one, so its text, caret and composition stay); "park": the
//             region shows nothing, but keeps its content hidden and laid out (H is empty);
//             "unpark": the parked content shows again (H is empty). Any other mode ends a parking.
//             "keep": the region's content so far stays in it, hidden and laid out, and H is shown
//             before it (a later "keep" replaces only what is shown); "unkeep": the kept content
//             shows again, the rest is taken down (H is empty). Any other mode drops what is kept.
//   classes:  {"id":ID,"name":C,"on":B}: toggle class C on element ID (":root" = the document element)
//   attrs:    {"id":ID,"name":A,"value":V|null}: set attribute A (null removes it)
//   effects:  carried out in order after the regions; those a browser allows only inside a user
//             gesture (copy, print, open) start before the listener returns. An effect with
//             "late":true waits for the next animation frame, and so do the focus and scroll effects
//             after it in the same frame (their order kept). Kinds:
//     {"kind":"setTimer","name":N,"ms":MS}  start or restart the one-shot timer N
//     {"kind":"clearTimer","name":N}        cancel timer N if pending
//     {"kind":"focus","sel":S,"select":B,"end":B}  focus the first element matching selector S;
//                                           select its text, or put the caret at its end
//     {"kind":"blur"}                       take the focus out of the focused element
//     {"kind":"setValue","sel":S,"value":T} set a field's value (the search box is never redrawn)
//     {"kind":"copy","text":T,"req":N,"flash":S|null,"flashHtml":H,"ms":MS}
//                                           write T to the clipboard (system writer, else the copy
//                                           command on a hidden text area); answers event "copied";
//                                           on success the element S gets class "copied" and H
//                                           as content for MS, unless already flashing
//     {"kind":"clipboardData","text":T}     inside a "copy" event: the copied plain text
//     {"kind":"restartClass","sel":S,"name":C}  restart class C (an animation) on every match of S
//     {"kind":"scroll","sel":S,"block":"start"|"nearest"|"center"|"top","smooth":B,"nth":N}
//                                           scroll S into view ("top": its own scroll to 0); with
//                                           nth, the match of that position (from 0) instead of the first
//     {"kind":"scrollTo","y":N}             scroll the window to N pixels from the top
//     {"kind":"history","op":"push"|"replace"|"back","state":{...}}
//     {"kind":"open","url":U}               open a link in a new tab
//     {"kind":"print","html":H,"req":N|null}  print H in a new window; with a req, answers event
//                                           "printed" (ok false when no window could be opened)
//     {"kind":"printPage","req":N}         open the page's own print dialog (the style sheet decides
//                                           what prints); answers event "printed" (ok false when the
//                                           call failed)
//     {"kind":"title","text":T|null}        set the page title; null puts back the title the page had
//                                           before the first change
//     {"kind":"wakeLock","on":B}            ask for the screen wake lock (again: the browser drops it
//                                           when the page is hidden), or release it; failures ignored
//     {"kind":"layer","id":ID,"html":H|null}  a layer outside the application root, appended to the
//                                           page body as the element ID holding H; null removes it.
//                                           Its clicks and sideways touches come back as events
//     {"kind":"measure","what":W,"sel":S}  answers event "measured" with W and whether the first
//                                           match of S is wider than its box (scrollWidth >
//                                           clientWidth + 1; false when nothing matches)
//     {"kind":"host","op":OP,"args":[...],"req":N|null}  call the host bridge export OP; with a
//                                           req, its answer comes back as event "host"
//     {"kind":"fitBrands","sel":S}         in every brand row matching S, shows every name, then hides
//                                           names (never the first) from the end while the row is wider
//                                           than its box, relabelling its "more" button; answers event
//                                           "measured" with what "brands" and whether a name was hidden
//     {"kind":"global","name":N,"value":V}  set the page global N (window[N]) to the JSON value V
//     {"kind":"gotoSection","sel":S,"under":U|null,"gap":N,"openFirst":B}  open every closed fold
//                                           around S (and S itself), with openFirst also its first
//                                           closed fold, then scroll S to N pixels under the bottom of
//                                           U (else the top of the view) in at most two passes
//     {"kind":"reveal","sel":S,"block":B,"smooth":B}  open the folds around S and scroll it into view
//     {"kind":"mark","sel":S,"keys":[K...],"value":V,"cls":C}  every match of S gets class C exactly
//                                           when one of its data attributes K equals V
//     {"kind":"fit","sel":S,"cls":C,"always":B}  every match of S gets class C always, or (not
//                                           always) exactly when its parent scrolls sideways by more
//                                           than one pixel; a match that is not shown is left alone
//     {"kind":"stickyTop","sel":S,"from":[S...],"prop":P}  style property P of S: the height of the
//                                           first element of `from` that is sticky, else 0 (pixels)
//     {"kind":"positions","what":W,"sel":S,"edge":E|null}  answers event "positions" with the id and
//                                           top of every match of S and the bottom of E
//     {"kind":"milestone","name":N}         note N on the page's performance timeline
//
// Fields marked in the markup for the shell: data-report-blur (send "blur" when the field loses the
// focus), data-select-focus (select the field's text when it gets the focus), data-keep-focus (a
// mouse press on the element leaves the focus where it is).
//     {"kind":"fetch","req":N,"method":M,"url":U,"headers":{...},"body":T|null}  an HTTP request;
//                                           its reply comes back as event "fetched"
//     {"kind":"log","level":"warn","text":T} a line for the browser's console
//     {"kind":"cols","cols":N}              the wanted window width: page global tivraCols, the window
//                                           event "tivra:layout" {cols} (the desktop host's bridge
//                                           forwards it), and inside a frame the parent message
//                                           {tv:"cols",cols}
//     {"kind":"popup","steps":[{"what":"move"|"size","value":N}]}  move the window's left edge or
//                                           set its outer width, in order; refusals ignored
//     {"kind":"post","msg":{...}}           post a message to the parent page (any origin)
//     {"kind":"style","sel":S,"prop":P,"value":V}  set style property P of S (":root": the document)
//     {"kind":"reload"}                     reload the page
//     {"kind":"track","on":B}               send "brand" moves and releases (or stop)
//     {"kind":"address","search":S,"hash":H}  replace the address's query string and fragment (the
//                                           history entry's state kept)
//     {"kind":"press","sel":S}              click the first match of S (its click comes back as an event)
//     {"kind":"openMini"}                   open the page in the small window "tivra-mini"; answers
//                                           event "opened"
//     {"kind":"install"}                    show the browser's saved install offer (once; ignored
//                                           without one)
//
// Device storage, the clock and random bytes are not effects: the core reads and writes them
// synchronously through the interfaces of lib/env/env.h.

inline constexpr std::string_view kEventStart = "start";
inline constexpr std::string_view kEventTimer = "timer";

struct Region {
  std::string id;
  std::string html;
  std::string mode;  // "" = replace
};

struct Effect {
  std::string json;  // one effect object, already serialised
};

struct Frame {
  bool prevent = false;
  bool work = false;  // the core has work to do between events: the shell sends "work" when idle
  std::vector<Region> regions;
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> classes;  // id, (class, on)
  std::vector<std::pair<std::string, std::pair<std::string, std::optional<std::string>>>> attrs;
  std::vector<Effect> effects;
};

Effect setTimer(std::string_view name, double ms);
Effect clearTimer(std::string_view name);
Effect focus(std::string_view selector, bool select, bool end = false);
Effect blur();
Effect setValue(std::string_view selector, std::string_view value);
Effect copy(std::string_view text, long req, std::optional<std::string_view> flash, std::string_view flashHtml,
            double ms);
Effect clipboardData(std::string_view text);
Effect restartClass(std::string_view selector, std::string_view name);
Effect scroll(std::string_view selector, std::string_view block, bool smooth = false, std::optional<int> nth = std::nullopt);
Effect scrollTo(double y);
Effect history(std::string_view op, std::string_view stateJson);
Effect openLink(std::string_view url);
Effect print(std::string_view html, std::optional<long> req = std::nullopt);
Effect printPage(long req);
Effect title(std::optional<std::string_view> text);
Effect wakeLock(bool on);
Effect layer(std::string_view id, std::optional<std::string_view> html);
Effect host(std::string_view op, std::string_view argsJson, std::optional<long> req);
Effect measure(std::string_view what, std::string_view selector);
Effect fitBrands(std::string_view selector);
Effect gotoSection(std::string_view selector, std::optional<std::string_view> under, double gap, bool openFirst);
Effect reveal(std::string_view selector, std::string_view block, bool smooth);
Effect mark(std::string_view selector, const std::vector<std::string>& keys, std::string_view value, std::string_view cls);
Effect fit(std::string_view selector, std::string_view cls, bool always);
Effect stickyTop(std::string_view selector, const std::vector<std::string>& from, std::string_view prop);
Effect positions(std::string_view what, std::string_view selector, std::optional<std::string_view> edge);
Effect milestone(std::string_view name);
Effect global(std::string_view name, double value);
// The effect marked to wait for the next animation frame.
Effect late(Effect e);
// Effects that read the page's layout (scroll, fit, fitBrands, stickyTop, positions).
bool readsLayout(const Effect& e);
Effect fetch(long req, std::string_view method, std::string_view url,
             const std::vector<std::pair<std::string, std::string>>& headers, const std::optional<std::string>& body);
Effect log(std::string_view level, std::string_view text);
Effect cols(int cols);
Effect popup(const std::vector<std::pair<std::string, double>>& steps);
Effect post(std::string_view msgJson);
Effect style(std::string_view selector, std::string_view prop, std::string_view value);
Effect reload();
Effect track(bool on);
Effect openMini();
Effect install();
Effect press(std::string_view selector);
Effect address(std::string_view search, std::string_view hash);

// The frame as JSON text.
std::string write(const Frame& frame);

// ---- Reading events -----------------------------------------------------------------------

struct Node {
  std::string tag, id, cls;
  std::optional<std::string> value;  // a text field's value (the focused element only)
  std::map<std::string, std::string, std::less<>> data;
  bool editable = false;
  const std::string* attr(std::string_view key) const {
    auto it = data.find(key);
    return it == data.end() ? nullptr : &it->second;
  }
  bool hasClass(std::string_view c) const;
};

struct PopupMetrics {
  double inner = 0, outer = 0, left = 0, availLeft = 0, availWidth = 0;
};
struct EnvFlags {
  bool desktop = false, coarse = false, file = false;
  double width = 1024;
  std::optional<std::string> pillsMeta;  // content of the page's meta "tivra-pills"
  bool frame = false;                 // inside a frame page
  std::optional<PopupMetrics> popup;  // the small browser window that may widen
  // The web-app installation: the page runs installed (standalone display), carries a web-app
  // manifest link, runs on an iPhone or iPad, and holds the browser's saved install offer.
  bool standalone = false, manifest = false, ios = false, installable = false;
  double keyboard = 0;  // the window's inner height less the visual viewport's height and top offset
};

struct Event {
  std::string type;
  std::optional<std::string> box;
  std::optional<EnvFlags> env;
  std::vector<Node> path;
  std::optional<Node> focus;
  std::vector<std::string> focusIn;
  std::optional<double> scrollY;
  // key
  std::string key;
  std::string code;  // the physical key ("KeyS")
  int keyCode = 0;
  bool ctrl = false, shift = false, alt = false, meta = false, composing = false;
  // input, change, toggle, copy
  std::optional<std::string> value;
  bool checked = false, open = false;
  std::string selection;
  // timer, focus ("what"), measured ("what")
  std::string name;
  // measured
  bool overflow = false;
  // swipe
  double dx = 0;
  // positions: the id and top of each element, the edge's bottom
  std::vector<std::pair<std::string, double>> items;
  std::optional<double> edge;
  // blur: the element receiving the focus
  std::optional<Node> to;
  // copied, host
  long req = 0;
  bool ok = false;
  std::string valueJson = "null";
  // fetched
  int status = 0;
  std::optional<std::string> body;
  // work
  double ms = 0;
  // address: the host the page was opened from
  std::string host;
  // shown
  bool hotkey = false;
  std::optional<std::string> clip;
  // pop, start: the history entry as JSON ("null" when none)
  std::string stateJson = "null";
  // brand
  double x = 0, y = 0;
  int button = 0, buttons = 0;
  // frame
  std::string tv;
  // start ("page"), hash
  std::string hash, search, protocolName, build;
  bool webdriver = false;

  // The nearest node of the path carrying data attribute `key`, or nullptr.
  const Node* closest(std::string_view key) const;
  const Node* target() const { return path.empty() ? nullptr : &path.front(); }
  // The focused element lies inside the element with this id.
  bool focusWithin(std::string_view id) const;
};

// None when the text is not a JSON object with a string "type".
std::optional<Event> readEvent(std::string_view json);

}  // namespace tivra::protocol
