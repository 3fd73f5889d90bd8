// The JSON that crosses between the page's shell and the core: events in, frames out.
// One place for every shape; a new capability adds kinds here, never a new mechanism.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tivra::protocol {

// ---- Events: shell -> core, through `dispatch` --------------------------------------------
// Every event is an object {"type": kind, ...fields}. Unknown kinds answer an empty frame.
//
//   {"type":"start"}
//       The data is loaded (start-up call "load" answered ok); the core draws its first screen.
//   {"type":"timer","name":N}
//       The timer N that a "setTimer" effect started has fired (once; timers never repeat).
//
// Later kinds follow the same pattern: a click carries the target's data-* chain, a key its
// modifiers and composition flag, an answered request its id and outcome.

inline constexpr std::string_view kEventStart = "start";
inline constexpr std::string_view kEventTimer = "timer";

// ---- Frames: core -> shell, the answer to every event ---------------------------------------
// {"regions":[{"id":ID,"html":HTML}...],"effects":[EFFECT...]}
//   regions: the element with id ID gets HTML as its new content, in this order.
//   effects: carried out by the shell in this order, after the regions are in place.
//
// Effects are objects {"kind": kind, ...fields}:
//   {"kind":"setTimer","name":N,"ms":MS}   start (or restart) the one-shot timer N; fires event "timer"
//   {"kind":"clearTimer","name":N}         cancel timer N if it is pending
//   {"kind":"focus","id":ID,"select":B}    focus element ID; select its text when B is true
//
// Device storage, the clock and random bytes are not effects: the core reads and writes them
// synchronously through the interfaces of app/env.h.

struct Region {
  std::string id;
  std::string html;
};

struct Effect {
  std::string json;  // one effect object, already serialised
};

struct Frame {
  std::vector<Region> regions;
  std::vector<Effect> effects;
};

Effect setTimer(std::string_view name, double ms);
Effect clearTimer(std::string_view name);
Effect focus(std::string_view id, bool select);

// The frame as JSON text.
std::string write(const Frame& frame);

}  // namespace tivra::protocol
