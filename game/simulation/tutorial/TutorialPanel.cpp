/*
 * Builds and runs the overlay of a tutorial step: a dim image that fills its parent, with a text
 * box, button, arrow, character and finger over it. Show makes it from a template built in code,
 * and the setters then place its parts. SetHighlight cuts transparent holes into a dim texture and
 * records each one in texture coordinates and in the panel's local space. PlaceOver,
 * PointsAtControl and OnPointerDown work from those records, so the holes must be cut first.
 * Presses become events, on which the owner of the panel ends the step.
 */
#include "game/simulation/tutorial/TutorialPanel.h"

#include <cmath>

#include "platform/core/Console.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

using namespace Platform;
using namespace Platform::UI;

namespace {

const std::string kTemplate = "TutorialPanel";

// A rounded-corner mask of 12 x 12 pixels: opaque outside a quarter circle
// centred on the inner corner, so the hole's corners stay dimmed.
std::shared_ptr<Sprite> RoundedMask() {
  auto texture = std::make_shared<Texture2D>(TutorialPanel::kCorner, TutorialPanel::kCorner);
  texture->name = "tutorial_rounded";
  const float r = static_cast<float>(TutorialPanel::kCorner);
  for (int y = 0; y < TutorialPanel::kCorner; ++y)
    for (int x = 0; x < TutorialPanel::kCorner; ++x) {
      const float dx = r - (x + 0.5f), dy = r - (y + 0.5f);
      // Distance is taken from the pixel's centre and fades over one pixel at the arc. Pixel (0,
      // 0) lies 16.3 from the inner corner, so 16.3 - 11.5 clamps to 1 and it is opaque; pixel
      // (11, 11) lies 0.7 away and is clear.
      const float outside = std::clamp(std::sqrt(dx * dx + dy * dy) - (r - 0.5f), 0.0f, 1.0f);
      texture->SetPixel32(x, y, Color32(0, 0, 0, static_cast<unsigned char>(std::lround(outside * 255.0f))));
    }
  return Sprite::Create(texture, 0, 0, r, r);
}

RectTransform& Child(GameObject& parent, const std::string& name, Vector2 size) {
  auto& go = GameObject::Create(name, &parent);
  go.setLayer(parent.layer());
  auto& rt = go.AddComponent<RectTransform>();
  rt.setSizeDelta(size);
  return rt;
}

Text& Label(GameObject& parent, int size, const Color& color) {
  auto& rt = Child(parent, "Text", {0, 0});
  rt.setAnchors({0, 0}, {1, 1});
  // Stretched to the parent, so the negative size delta makes the label 30 units smaller than the
  // parent in both directions.
  rt.setSizeDelta({-30, -30});
  rt.setAnchoredPosition({0, 0});
  auto& t = rt.gameObject().AddComponent<Text>();
  t.fontSize = size;
  t.color = color;
  t.alignment = TextAnchor::MiddleCenter;
  t.resizeTextForBestFit = true;
  t.resizeTextMinSize = 16;
  t.resizeTextMaxSize = size;
  t.raycastTarget = false;
  return t;
}

// Children made later are drawn over earlier ones. Only the dim image and the button keep taking
// presses; the pictures and labels are taken out of raycasts so as not to block what lies below.
// Arrow, character and finger start hidden and are switched on by their setters.
void Build(GameObject& go) {
  go.setLayer(5);
  auto& rt = RectTransform::Of(go);
  auto& panel = go.AddComponent<TutorialPanel>();
  panel.panelRect = rt.ref<RectTransform>();
  auto& dim = go.AddComponent<Image>();
  panel.image = dim.ref<Image>();
  // One opaque black pixel: the image's colour alpha gives the dim before any hole.
  auto filled = std::make_shared<Texture2D>(1, 1);
  filled->name = "tutorial_filled";
  filled->Fill(Color32(0, 0, 0, 255));
  panel.filledSprite = Sprite::Create(filled, 0, 0, 1, 1);
  panel.roundedSprite = RoundedMask();

  auto& popup = Child(go, "Popup", {0, 0});
  panel.popupBox = popup.ref<RectTransform>();
  // Must stay the popup's first child: SetPopupPosition sizes whichever child comes first, while
  // the popup itself only carries the position.
  auto& background = Child(popup.gameObject(), "Background", {700, 300});
  background.gameObject().AddComponent<Image>().color = Color(1.0f, 0.97f, 0.88f, 1.0f);
  background.gameObject().GetComponent<Image>()->raycastTarget = false;
  panel.PopupText = Label(background.gameObject(), 44, Color(0.2f, 0.15f, 0.1f, 1)).ref<Text>();

  auto& buttonRt = Child(go, "Button", {360, 120});
  buttonRt.gameObject().AddComponent<Image>().color = Color(0.95f, 0.66f, 0.2f, 1.0f);
  panel.button = buttonRt.gameObject().AddComponent<Button>().ref<Button>();
  panel.buttonText = Label(buttonRt.gameObject(), 44, Color(1, 1, 1, 1)).ref<Text>();

  auto& arrow = Child(go, "Arrow", {80, 80});
  arrow.gameObject().AddComponent<Image>().color = Color(1.0f, 0.85f, 0.2f, 1.0f);
  arrow.gameObject().GetComponent<Image>()->raycastTarget = false;
  arrow.gameObject().SetActive(false);
  panel.popupArrow = arrow.ref<RectTransform>();
  auto& guide = Child(go, "Character", {260, 340});
  auto& guideImage = guide.gameObject().AddComponent<Image>();
  guideImage.sprite = Resources::LoadSprite("tutorial_character");
  guideImage.color = Color(0.55f, 0.75f, 0.95f, 1.0f);
  guideImage.raycastTarget = false;
  guide.gameObject().SetActive(false);
  panel.characterImage = guide.ref<RectTransform>();

  auto& finger = Child(go, "Finger", {110, 140});
  auto& fingerImage = finger.gameObject().AddComponent<Image>();
  fingerImage.sprite = Resources::LoadSprite("tutorial_finger");
  fingerImage.color = Color(1.0f, 0.85f, 0.7f, 1.0f);
  fingerImage.raycastTarget = false;
  finger.gameObject().SetActive(false);
  panel.fingerObject = finger.ref<RectTransform>();
  auto& hand = Child(finger.gameObject(), "Item", {100, 100});
  auto& handImage = hand.gameObject().AddComponent<Image>();
  handImage.raycastTarget = false;
  panel.handImg = handImage.ref<Image>();
  panel.basketSpr = Resources::LoadSprite("tutorial_basket");
  panel.tomatoLvl1Spr = Resources::LoadSprite("crop_tomato_1");
  panel.tomatoLvl2Spr = Resources::LoadSprite("crop_tomato_2");
}

}  // namespace

void TutorialPanel::RegisterTemplate() {
  if (!Templates::Has(kTemplate)) Templates::Register(kTemplate, Build);
}

// Returns null if the template gives no panel. Until a hole is cut the plain pixel sprite gives
// the dim; the button stays hidden until SetButtonState shows it.
TutorialPanel* TutorialPanel::Show(GameObject& menuRoot) {
  RegisterTemplate();
  // Over the HUD but under every popup, so a popup opened during a step is
  // drawn over the overlay and takes its own touches.
  GameObject* parent = &menuRoot;
  for (auto* child : menuRoot.children())
    if (child->name() == kLayerName) parent = child;
  GameObject* go = Templates::Instantiate(kTemplate, parent);
  auto* panel = go ? go->GetComponent<TutorialPanel>() : nullptr;
  if (!panel) return nullptr;
  go->transform().setLocalScale(Vector3::one());
  go->transform().setLocalPosition(Vector3::zero());
  auto& rt = RectTransform::Of(*go);
  rt.setAnchors({0, 0}, {1, 1});
  rt.setSizeDelta({0, 0});
  rt.setAnchoredPosition({0, 0});
  if (auto* image = panel->image.get()) {
    image->sprite = panel->filledSprite;
    image->color = Color(0, 0, 0, 0.4f);
  }
  panel->SetButtonState(false);
  if (auto* b = panel->button.get()) panel->buttonClick_ = b->onClick.Subscribe([panel] { panel->ButtonClick(); });
  return panel;
}

// Probes only the centre of each hole and takes at most one control from it: the first hit outside
// this overlay that is a Button or lies within one. A hole at (100, 40) of 60 x 20 is probed at
// local (130, 50). Hits without a button are passed over, so a control behind a plain picture
// still counts.
std::vector<GameObject*> TutorialPanel::ControlsUnderHoles() const {
  const GameObject& self = gameObject();
  auto inOverlay = [&self](const GameObject* go) {
    for (; go; go = go->parent())
      if (go == &self) return true;
    return false;
  };
  std::vector<GameObject*> controls;
  for (const auto& r : highlightRectWorld) {
    const Vector3 centre = self.transform().TransformPoint({r.x + r.width / 2.0f, r.y + r.height / 2.0f, 0.0f});
    for (const auto& hit : EventSystem::RaycastAll({centre.x, centre.y})) {
      if (!hit.gameObject || inOverlay(hit.gameObject) || !hit.gameObject->GetComponentInParent<Button>()) continue;
      controls.push_back(hit.gameObject);
      break;
    }
  }
  return controls;
}

bool TutorialPanel::PointsAtControl() const { return !ControlsUnderHoles().empty(); }

void TutorialPanel::PlaceOver(GameObject& menuRoot) {
  // The menu (a child of the root) holding each control; the last one in
  // drawing order is the one the step points into.
  GameObject* target = nullptr;
  int targetIndex = -1;
  for (GameObject* menu : ControlsUnderHoles()) {
    while (menu->parent() && menu->parent() != &menuRoot) menu = menu->parent();
    if (menu->parent() == &menuRoot && menu->GetSiblingIndex() > targetIndex) {
      target = menu;
      targetIndex = menu->GetSiblingIndex();
    }
  }
  GameObject& self = gameObject();
  const GameObject* layer = self.parent();
  // The overlay stays where it is when no menu was found or when its layer is already drawn over
  // that menu.
  if (!target || (layer && layer->parent() == &menuRoot && targetIndex < layer->GetSiblingIndex())) return;
  self.SetParent(&menuRoot, false);
  self.SetSiblingIndex(target->GetSiblingIndex() + 1);
}

// Positions are laid out for the reference size; adding half the difference keeps their distance
// from the middle. A canvas 200 wider than the reference moves them 100 to the right.
Vector2 TutorialPanel::Shift(const Rect& canvasRect) {
  return {(canvasRect.width - kReferenceWidth) / 2.0f, (canvasRect.height - kReferenceHeight) / 2.0f};
}

void TutorialPanel::SetPopupText(const std::string& text) {
  if (auto* t = PopupText.get()) t->text = text;
}

void TutorialPanel::SetButtonText(const std::string& text) {
  if (auto* t = buttonText.get()) t->text = text;
}

void TutorialPanel::SetPopupPosition(const Rect& rect, const Rect& canvasRect) {
  auto* box = popupBox.get();
  if (!box) return;
  const Vector2 s = Shift(canvasRect);
  box->setAnchoredPosition({rect.x + s.x, rect.y + s.y});
  const auto children = box->gameObject().children();
  if (!children.empty()) RectTransform::Of(*children.front()).setSizeDelta({rect.width, rect.height});
}

void TutorialPanel::SetButtonSizeAndPosition(const Rect& rect, const Rect& canvasRect) {
  auto* b = button.get();
  if (!b) return;
  const Vector2 s = Shift(canvasRect);
  auto& rt = RectTransform::Of(b->gameObject());
  rt.setAnchoredPosition({rect.x + s.x, rect.y + s.y});
  rt.setSizeDelta({rect.width, rect.height});
}

void TutorialPanel::SetArrow(const Vector2& position, const Vector2& scale, const Rect& canvasRect) {
  auto* arrow = popupArrow.get();
  if (!arrow) return;
  arrow->gameObject().SetActive(true);
  arrow->setAnchoredPosition(position + Shift(canvasRect));
  arrow->transform().setLocalScale({scale.x, scale.y, 0.0f});
}

void TutorialPanel::SetCharacter(const Vector2& position, const Vector2& scale, const Rect& canvasRect) {
  auto* guide = characterImage.get();
  if (!guide) return;
  guide->gameObject().SetActive(true);
  guide->setAnchoredPosition(position + Shift(canvasRect));
  guide->transform().setLocalScale({scale.x, scale.y, 0.0f});
}

void TutorialPanel::SetButtonState(bool state) {
  if (auto* b = button.get()) b->gameObject().SetActive(state);
}

void TutorialPanel::SetAnimationActive(bool isActive) {
  if (auto* f = fingerObject.get()) f->gameObject().SetActive(isActive);
}

void TutorialPanel::SetAnimationPosition(const Vector2& position, const Rect&) {
  if (auto* f = fingerObject.get()) f->setAnchoredPosition(position);
}

void TutorialPanel::SetAnimationRotation(float rotation) {
  if (auto* f = fingerObject.get()) f->transform().setLocalRotation(rotation);
  if (auto* h = handImg.get()) h->transform().setLocalRotation(-rotation);  // the item stays upright
}

// The item shown in the finger depends on the step. An id without a sprite gets alpha 0, since an
// image without a sprite would show as a plain box.
void TutorialPanel::SetDataAnim(const std::string& id) {
  auto* hand = handImg.get();
  if (!hand) return;
  std::shared_ptr<Sprite> sprite;
  if (id == "Harvest1") sprite = basketSpr;
  else if (id == "Merge1" || id == "Merge2") sprite = tomatoLvl1Spr;
  else if (id == "Merge3") sprite = tomatoLvl2Spr;
  hand->sprite = sprite;
  hand->color = sprite ? Color(1, 1, 1, 0.5f) : Color(1, 1, 1, 0);
}

void TutorialPanel::SetFingerAnimation(const Vector2& start, const Vector2& end, const Rect&) {
  FingerAnimation(start, end);
}

// Moves the finger at constant speed, whatever the distance, and starts again from the first point
// when it arrives, so it repeats for as long as the panel lives.
void TutorialPanel::FingerAnimation(Vector2 start, Vector2 end) {
  auto* finger = fingerObject.get();
  if (!finger) return;
  finger->setAnchoredPosition(start);
  const float distance = std::hypot(end.x - start.x, end.y - start.y);
  // Held as Refs because the tween's callbacks can come after the panel or finger is gone.
  Ref<TutorialPanel> self = ref<TutorialPanel>();
  Ref<RectTransform> target = finger->ref<RectTransform>();
  Tweens::Value(&finger->gameObject(), Vector3(start.x, start.y, 0), Vector3(end.x, end.y, 0), distance / kFingerSpeed,
                [target](const Vector3& v) {
                  if (auto* f = target.get()) f->setAnchoredPosition({v.x, v.y});
                })
      .OnComplete([self, start, end] {
        if (auto* p = self.get()) p->FingerAnimation(start, end);
      });
}

std::shared_ptr<Texture2D> TutorialPanel::texture() const {
  return highlightSprite ? highlightSprite->texture : nullptr;
}

// The rect comes in relative to the canvas centre and is moved to count from the lower left
// corner: on a 1080 x 1920 canvas (-100, 50) becomes (440, 1010).
void TutorialPanel::SetHighlight(Rect rect, const Rect& canvasRect, float transparency, bool raycast) {
  rect.x += canvasRect.width / 2.0f;
  rect.y += canvasRect.height / 2.0f;
  instanceTransparency = transparency;
  // Made once, for the first hole; later holes are cut into the same texture and so keep the first
  // transparency.
  if (!highlightSprite) {
    const Rect r = panelRect ? panelRect->rect() : canvasRect;
    // One texel per unit, from the truncated edges: x -540 and width 1080 give 540 - (-540) =
    // 1080. An empty panel still gets a 1 x 1 texture.
    const int w = static_cast<int>(r.x + r.width) - static_cast<int>(r.x);
    const int h = static_cast<int>(r.y + r.height) - static_cast<int>(r.y);
    auto dim = std::make_shared<Texture2D>(std::max(1, w), std::max(1, h));
    dim->name = "tutorial_dim";
    dim->Fill(ToColor32(Color(0, 0, 0, transparency)));
    highlightSprite = Sprite::Create(dim, 0, 0, static_cast<float>(dim->width()), static_cast<float>(dim->height()));
  }
  SetPixels(rect);
  // Here raycast means letting presses through: the whole dim image, not just the hole, stops
  // taking them.
  if (raycast)
    if (auto* i = image.get()) i->raycastTarget = false;
}

void TutorialPanel::SetPixels(const Rect& r) {
  auto dim = texture();
  if (!dim) return;
  const int xm = static_cast<int>(r.x), ym = static_cast<int>(r.y);
  const int xM = static_cast<int>(r.x + r.width), yM = static_cast<int>(r.y + r.height);
  highlightRectLocal.push_back(r);
  const Rect own = panelRect ? panelRect->rect() : Rect{};
  // The same hole in the panel's local space, despite the name: with the panel's left edge at
  // -540, texture x 440 becomes -100.
  highlightRectWorld.push_back({r.x + own.x, r.y + own.y, r.width, r.height});
  // Every write goes through SetPixel32, which leaves out what lies outside the texture.
  for (int y = ym; y < yM; ++y)
    for (int x = xm; x < xM; ++x) dim->SetPixel32(x, y, Color32(0, 0, 0, 0));
  if (roundedSprite && roundedSprite->texture) {
    const Texture2D& mask = *roundedSprite->texture;
    const int w = static_cast<int>(roundedSprite->width), h = static_cast<int>(roundedSprite->height);
    // One quarter circle serves all four corners by mirrored indices. For j = 0, h - j is 12, one
    // past the mask, and the clamp brings it back to 11.
    auto alpha = [&](int x, int y) { return mask.GetPixel32(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)).a; };
    for (int i = 0; i < kCorner; ++i)
      for (int j = 0; j < kCorner; ++j) {
        dim->SetPixel32(xm + i, ym + j, Color32(0, 0, 0, alpha(i, j)));
        dim->SetPixel32(xm + i, yM - j, Color32(0, 0, 0, alpha(i, h - j)));
        dim->SetPixel32(xM - i, yM - j, Color32(0, 0, 0, alpha(w - i, h - j)));
        dim->SetPixel32(xM - i, ym + j, Color32(0, 0, 0, alpha(w - i, j)));
      }
  }
  dim->Apply();
  if (auto* i = image.get()) {
    i->sprite = highlightSprite;
    // The texture now carries the dim itself; the earlier 0.4 would be multiplied in and make it
    // too light.
    i->color = Color(0, 0, 0, 1);
  }
  highlightRect.push_back(r);
}

// Takes texture coordinates and leaves out all four edges, unlike HoleAt, which takes a screen
// point and includes the left and lower edges.
bool TutorialPanel::IsHighlighted(float x, float y) const {
  for (const auto& r : highlightRectLocal)
    if (x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height) return true;
  return false;
}

void TutorialPanel::ButtonClick() {
  if (OnButtonClick.hasListeners()) OnButtonClick.Invoke();
}

bool TutorialPanel::HoleAt(const Vector2& screenPoint) const {
  auto* rt = panelRect.get();
  if (!rt) return false;
  const Vector3 local = rt->transform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0.0f});
  // A transform that cannot be inverted can give infinite or NaN values; these count as outside
  // every hole.
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  for (const auto& r : highlightRectWorld)
    if (local.x >= r.x && local.x < r.x + r.width && local.y >= r.y && local.y < r.y + r.height) return true;
  return false;
}

// A press outside the holes raises OnClickOther alone. Inside one it is passed to the button
// below, then OnFingerDown is raised whether or not a button was found.
void TutorialPanel::OnPointerDown(PointerEventData& data) {
  auto* rt = panelRect.get();
  if (!rt) return;
  const Vector3 local = rt->transform().InverseTransformPoint({data.position.x, data.position.y, 0.0f});
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
  const bool inside = HoleAt(data.position);
  const auto hits = EventSystem::RaycastAll(data.position);
  if (!inside) {
    if (OnClickOther.hasListeners()) OnClickOther.Invoke();
    return;
  }
  for (const auto& hit : hits) {
    if (!hit.gameObject || hit.gameObject == &gameObject()) continue;
    // The button that would take the click: on the element or above it, as
    // the event system finds a click's receiver.
    if (auto* b = hit.gameObject->GetComponentInParent<Button>()) {
      // Listeners learn of the tap before the button acts, so the step is marked as done before
      // the press opens or closes anything.
      if (OnClickHighlight.hasListeners()) OnClickHighlight.Invoke();
      b->Press();
    }
    // Only the first hit other than the overlay counts; a button further back is not pressed
    // through it.
    break;
  }
  if (OnFingerDown.hasListeners()) OnFingerDown.Invoke();
}

void TutorialPanel::Destroy() { GameObject::Destroy(&gameObject()); }

void TutorialPanel::OnDestroy() {
  // The finger's tween restarts itself without end, so it has to be stopped with the panel.
  if (auto* f = fingerObject.get()) Tweens::Kill(f->gameObject());
}

}  // namespace TarvellGames::Sowmere
