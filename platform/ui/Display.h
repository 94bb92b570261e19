#pragma once
// The screen as the UI and the cameras see it: size in pixels and dots per
// inch. The host sets them; tests set what they need. A dpi of 0 means the
// device did not report one, and whoever scales by dpi uses DefaultDpi().
namespace Platform::UI {

class Display {
 public:
  static int width();
  static int height();
  static float dpi();
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  // The dpi to scale by: the reported one, or the default when it is 0 (unknown).
  static float EffectiveDpi();
  static constexpr float DefaultDpi() { return 96.0f; }
  // Back to the defaults (1080 x 1920 pixels, dpi unknown).
  static void Reset();
};

}  // namespace Platform::UI
