#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/device/Device.h"
#include "platform/core/FrameCaches.h"

namespace Platform::UI {

void Canvas::setScaleFactor(float f) {
  scaleFactor_ = f > 0.0f ? f : 1.0f;
  Refresh();
  Wake();
  WakeScalers();
}

void Canvas::WakeScalers() {
  for (auto* scaler : gameObject().GetComponents<CanvasScaler>()) scaler->Wake();
}

bool Canvas::FindRoot() const {
  root_ = true;
  for (GameObject* p = gameObject().parent(); p && root_; p = p->parent())
    if (p->GetComponent<Canvas>()) root_ = false;
  rootStructure_ = SceneChanges::structure;
  return root_;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

Camera* Canvas::renderCamera() const {
  switch (renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return worldCamera.get();
    case RenderMode::WorldSpace: return worldCamera ? worldCamera.get() : Camera::main();
  }
  return nullptr;
}

void Canvas::Refresh() {
  if (!isRootCanvas()) return;
  appliedMode_ = renderMode;
  if (renderMode == RenderMode::WorldSpace) return;  // placed and sized by the layout
  int w = Device::screenWidth(), h = Device::screenHeight();
  screenSeen_ = Device::screenStamp();
  if (auto* camera = renderCamera()) {
    w = camera->pixelWidth();
    h = camera->pixelHeight();
    screenSeen_ = 0;
  }
  appliedW_ = w;
  appliedH_ = h;
  appliedScale_ = scaleFactor_;
  auto& rt = RectTransform::Of(gameObject());
  const float s = scaleFactor_;
  rt.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  rt.setPivot({0.5f, 0.5f});
  rt.setSizeDelta({static_cast<float>(w) / s, static_cast<float>(h) / s});
  transform().setLocalScale({s, s, 1.0f});
  transform().setPosition({static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0.0f});
}

void Canvas::Awake() {
  Refresh();
  WakeScalers();
}

void Canvas::OnEnable() {
  screen_ = Device::screenChanged().Subscribe([this] { Wake(); });
  Wake();  // the screen may have changed while it was off
}

void Canvas::OnDisable() { screen_.Cancel(); }

void Canvas::Update() {
  // A nested canvas stays awake: it may become a root one with the structure.
  if (!isRootCanvas()) return Wake();
  if (appliedMode_ != renderMode) {
    Refresh();
    return;
  }
  if (renderMode == RenderMode::WorldSpace) {
    if (FrameCaches::on) Rest();
    return;
  }
  auto* camera = renderCamera();
  // An overlay canvas covers the screen as it was applied while the screen's stamp is the same.
  // A camera canvas without its camera yet stays awake: nothing tells it of the camera it is given.
  if (!camera && renderMode == RenderMode::ScreenSpaceOverlay && FrameCaches::on && screenSeen_ != 0 && screenSeen_ == Device::screenStamp() &&
      appliedScale_ == scaleFactor_) {
    Rest();
    return;
  }
  int w = Device::screenWidth(), h = Device::screenHeight();
  screenSeen_ = Device::screenStamp();
  if (camera) {
    w = camera->pixelWidth();
    h = camera->pixelHeight();
    screenSeen_ = 0;
  }
  if (appliedW_ != w || appliedH_ != h || appliedScale_ != scaleFactor_) Refresh();
  // A camera's pixels have more sources than the screen: a camera canvas looks each frame.
  if (camera) Wake();
}

float CanvasScaler::ComputeScaleFactor() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  const float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  const Vector2 reference = referenceResolution;
  if (w <= 0.0f || h <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  // Asked for every frame with the same screen and settings: the last answer is kept.
  struct Last {
    bool valid = false;
    float w, h, rx, ry, match, factor;
  };
  static thread_local Last last;
  if (last.valid && last.w == w && last.h == h && last.rx == reference.x && last.ry == reference.y &&
      last.match == matchWidthOrHeight)
    return last.factor;
  // Blend the two ratios in log space, so that matching half way between a
  // wider and a taller screen gives the geometric mean.
  const float logW = std::log2(w / reference.x);
  const float logH = std::log2(h / reference.y);
  const float m = Mathf::Clamp01(matchWidthOrHeight);
  const float factor = std::pow(2.0f, logW + (logH - logW) * m);
  last = {true, w, h, reference.x, reference.y, matchWidthOrHeight, factor};
  return factor;
}

void CanvasScaler::Handle() {
  if (canvasStamp_ != gameObject().componentsStamp() || canvasStamp_ == 0 || !FrameCaches::on) {
    canvas_ = gameObject().GetComponent<Canvas>();
    canvasStamp_ = gameObject().componentsStamp();
  }
  auto* canvas = canvas_;
  // Without a root canvas it stays awake: one may come with the structure.
  if (!canvas || !canvas->isRootCanvas()) return Wake();
  // It runs only when woken (by the screen, a setting or the canvas), so the factor is worked out afresh.
  const float f = ComputeScaleFactor();
  if (f != canvas->scaleFactor()) canvas->setScaleFactor(f);
  // The canvas has the factor (one it cannot take, say 0, is asked again each frame).
  if (FrameCaches::on && f == canvas->scaleFactor())
    Rest();
  else
    Wake();
}

void CanvasScaler::OnEnable() {
  screen_ = Device::screenChanged().Subscribe([this] { Wake(); });
  Handle();
}

void CanvasScaler::OnDisable() { screen_.Cancel(); }

namespace {
template <class F>
void WalkGroups(const GameObject& object, F f) {
  for (const GameObject* o = &object; o; o = o->parent())
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!f(*g)) return;
      if (g->ignoreParentGroups) return;
    }
}
}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool ok = true;
  WalkGroups(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
  bool ok = true;
  WalkGroups(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float a = 1.0f;
  WalkGroups(object, [&](const CanvasGroup& g) {
    a *= g.alpha();
    return true;
  });
  return a;
}

}  // namespace Platform::UI
