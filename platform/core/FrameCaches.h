#pragma once
// One switch for what the frame keeps between frames (the updater lists, the
// tasks filed by their waits, the layout trees' stamps and records, the scroll
// views at rest and their content bounds, the canvases' root flags). Off, each
// is worked out again every time it is asked for, as if nothing were kept:
// tests run the same play both ways and compare what the screen shows.
namespace Platform {

struct FrameCaches {
  static inline bool on = true;
};

}  // namespace Platform
