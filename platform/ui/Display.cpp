#include "platform/ui/Display.h"

#include "platform/Engine.h"

namespace Platform::UI {

namespace {
// Kept per engine, so that a fresh engine (a test) starts from the defaults.
struct DisplayState : EngineModule {
  int width = 1080;
  int height = 1920;
  float dpi = 0.0f;
  void OnFrame(FramePhase) override {}
};
DisplayState& State() { return Engine::Current().module<DisplayState>(); }
}  // namespace

int Display::width() { return State().width; }
int Display::height() { return State().height; }
float Display::dpi() { return State().dpi; }

void Display::SetSize(int width, int height) {
  State().width = width < 0 ? 0 : width;
  State().height = height < 0 ? 0 : height;
}

void Display::SetDpi(float dpi) { State().dpi = dpi > 0.0f ? dpi : 0.0f; }

float Display::EffectiveDpi() {
  const float d = State().dpi;
  return d > 0.0f ? d : DefaultDpi();
}

void Display::Reset() { State() = DisplayState(); }

}  // namespace Platform::UI
