/*
 * Applies bound values to widgets: the base class delivers a typed value to OnValueChanged, which
 * writes it to the target and does nothing if the target is missing. Most bindings write at once,
 * but the image fill is animated over later Update calls and the building popup is resized one
 * frame later in a task. Sprite bindings also load the resources that link texts name.
 */
#include "game/presentation/binding/Components.h"

#include "game/presentation/binding/DBLogger.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"

namespace TarvellGames::DataBinding::Components {

using namespace Platform;
using namespace Platform::UI;

// Applies the first state with a matching id and returns it, pointing into the caller's vector. An
// empty or unknown id returns null and leaves the objects as they were.
const State* ApplyState(const std::vector<State>& states, const std::string& stateId) {
  if (stateId.empty()) return nullptr;
  for (const auto& s : states) {
    if (s.stateId != stateId) continue;
    for (const auto& o : s.enabledState)
      if (auto* go = o.get()) go->SetActive(true);
    // Runs after the enabling loop, so an object named in both lists ends up inactive.
    for (const auto& o : s.disabledState)
      if (auto* go = o.get()) go->SetActive(false);
    return &s;
  }
  return nullptr;
}

void ActiveBinding::OnValueChanged(const bool& value) {
  auto* rt = component();
  if (!rt) return;
  // Switches a child rather than the object carrying the binding, so a false value does not turn
  // off the binding itself.
  const auto kids = rt->gameObject().children();
  if (child < 0 || static_cast<size_t>(child) >= kids.size()) {
    Console::LogWarning("ActiveBinding: no child " + std::to_string(child) + " in " + gameObject().name());
    return;
  }
  kids[static_cast<size_t>(child)]->SetActive(value);
}

void AnchoredPositionBinding::OnValueChanged(const Vector2& value) {
  if (auto* rt = component()) rt->setAnchoredPosition(value);
}

void AspectRatioBinding::OnValueChanged(const float& value) {
  if (auto* f = component()) f->setAspectRatio(value);
}

void ButtonInteractiveBinding::OnValueChanged(const bool& value) {
  if (auto* b = component()) b->interactable = value;
}

void ButtonListenerBinding::OnValueChanged(const Core::Action& value) {
  auto* b = component();
  if (!b) return;
  // Clearing first keeps old actions from piling up with each new value. A null action therefore
  // leaves the button without one.
  b->onClick.RemoveAllListeners();
  if (value) b->onClick.AddListener([value] { (*value)(); });
}

void ButtonStateBinding::OnValueChanged(const std::string& value) {
  const State* s = ApplyState(buttonStates, value);
  // An unknown state keeps the button's previous interactable setting.
  if (!s) return;
  if (auto* b = component()) b->interactable = s->isInteractable;
}

// ---- catalogue item ----

void CatalogueItemBinding::OnValueChanged(const Core::StringArray& value) {
  // A null array keeps the previous item, while a short one blanks the missing part, which makes
  // OnClick ignore clicks.
  if (!value) return;
  type = value->size() > 0 ? (*value)[0] : std::string();
  id = value->size() > 1 ? (*value)[1] : std::string();
}

void CatalogueItemBinding::Start() {
  if (auto* b = gameObject().GetComponent<Button>()) click_ = b->onClick.Subscribe([this] { OnClick(); });
}

void CatalogueItemBinding::OnClick() {
  if (id.empty() || type.empty()) return;
  namespace Rules = TarvellGames::Sowmere;
  if (type == "building")
    Rules::BuildingUtils::BuyBuilding(id);
  else if (type == "crop")
    Rules::CropUtils::BuyCrop(id, 1, true);
  else if (type == "decoration")
    Rules::DecorationUtils::BuyDecoration(id);
}

// ---- building popup size ----

void CustomBuildingMenuSizeBinding::OnValueChanged(const float& value) {
  // Hidden until Fit has set the final height, so the popup is not seen at its old size.
  if (auto* g = popupGroup.get()) g->setAlpha(0.0f);
  // The fit waits a frame; an inactive popup fits when it is shown again
  // (enabling delivers the value anew).
  if (gameObject().activeInHierarchy()) StartTask(Fit(ref<CustomBuildingMenuSizeBinding>(), value));
}

Task CustomBuildingMenuSizeBinding::Fit(Ref<CustomBuildingMenuSizeBinding> self, float value) {
  co_await NextFrame();
  // The popup may have been destroyed during the wait, so it is looked up again through the
  // reference.
  auto* b = self.get();
  if (!b) co_return;
  float height = value;
  // Written as a negation so that NaN, like zero and negatives, also selects the automatic height.
  // Content 400 high gives 550, content 900 high gives 1050 cut to 1000, and no content gives 150.
  if (!(value > 0.0f)) {
    const float contentHeight = b->content ? b->content->sizeDelta().y : 0.0f;
    height = Mathf::Clamp(contentHeight + 150.0f, 0.0f, 1000.0f);
  }
  if (auto* rt = b->component()) rt->setSizeDelta({rt->sizeDelta().x, height});
  if (auto* layout = b->gameObject().GetComponentInParent<LayoutGroup>()) {
    // Done after the resize, so the layout is enabled again with the new height in place.
    layout->setEnabled(false);
    layout->setEnabled(true);
  }
  if (auto* g = b->popupGroup.get()) g->setAlpha(1.0f);
}

// 1 shows a blackened image with the lock, 2 shows it normally but not clickable, and any other
// number makes it available. Each branch sets all three parts, so no trace of the previous state
// remains.
void DisabledItemBinding::OnValueChanged(const int32_t& value) {
  auto* image = component();
  auto* lock = lockImage.get();
  auto* b = button.get();
  if (value == 1) {
    if (b) b->interactable = false;
    if (image) image->color = Color::black();
    if (lock) lock->SetActive(true);
  } else if (value == 2) {
    if (image) image->color = Color::white();
    if (lock) lock->SetActive(false);
    if (b) b->interactable = false;
  } else {
    if (b) b->interactable = true;
    if (image) image->color = Color::white();
    if (lock) lock->SetActive(false);
  }
}

void SceneObjectToggleBinding::OnValueChanged(const bool& value) {
  // With invert set the result flips: true hides the object and false shows it.
  if (auto* go = sceneObject.get()) go->SetActive(value != invert);
}

std::shared_ptr<Sprite> ImageBinding::LoadResource(const std::string& p) {
  Utils::DBLogger::LogFormat("Attempting to load sprite from path: ", p);
  return Resources::LoadSprite(p);
}

void ImageBinding::OnValueChanged(const std::shared_ptr<Sprite>& value) {
  auto* image = component();
  if (!image) return;
  image->sprite = value;
  // Must follow the sprite assignment, since the native size comes from the sprite.
  if (setNativeSize) image->SetNativeSize();
}

void ImageColorBinding::OnValueChanged(const Color& value) {
  if (auto* image = component()) image->color = value;
}

void ImageFillBinding::OnValueChanged(const float& value) {
  // The new run starts from the previous target, not from the fill currently drawn.
  fromValue = targetValue;
  targetValue = Mathf::Clamp01(value);
  timeCount = 0.0f;
}

void ImageFillBinding::Update() {
  auto* image = component();
  if (!image) return;
  if (timeCount < 1.0f) {
    // Draws before advancing, so the first frame shows the start value. From 0 to 1 with a length
    // of 2 and frames of 0.5, the fills are 0, 0.25, 0.5, 0.75 and then 1 from the other branch.
    image->setFillAmount(Mathf::Lerp(fromValue, targetValue, timeCount));
    // A length of zero or less ends the animation in the next frame.
    timeCount = fillAnimationLength > 0.0f ? timeCount + Time::deltaTime() / fillAnimationLength : 1.0f;
  } else {
    image->setFillAmount(targetValue);
  }
}

void ImageMaterialBinding::OnValueChanged(const std::shared_ptr<Material>& value) {
  if (auto* image = component()) image->material = value;
}

void ParticleActiveBinding::OnValueChanged(const bool& value) {
  auto* ps = component();
  if (!ps) return;
  if (value)
    ps->Play();
  else
    ps->Stop();
}

void ProgressBinding::OnValueChanged(const float& value) {
  if (auto* image = component()) image->setFillAmount(value);
}

void RectTransformSizeBinding::OnValueChanged(const Vector2& value) {
  if (auto* rt = component()) rt->setSizeDelta(value);
}

void ScaleBinding::OnValueChanged(const Vector3& value) {
  if (auto* t = component()) t->setLocalScale(value);
}

void ScaleProgressBinding::OnValueChanged(const float& value) {
  auto* t = component();
  if (!t) return;
  const Vector3 s = t->localScale();
  // Only x follows the value, held within the limits: with limits 0.1 and 1, a value of 0 gives
  // 0.1 and 1.4 gives 1.
  t->setLocalScale({Mathf::Clamp(value, minMaxValues.x, minMaxValues.y), s.y, s.z});
}

std::shared_ptr<Sprite> SpriteBinding::LoadResource(const std::string& p) { return Resources::LoadSprite(p); }

void SpriteBinding::OnValueChanged(const std::shared_ptr<Sprite>& value) {
  if (auto* r = component()) r->sprite = value;
}

void StateBinding::OnValueChanged(const std::string& value) { ApplyState(states, value); }

void TextBinding::OnValueChanged(const std::string& value) {
  if (auto* t = component()) t->text = value;
}

void TextColorBinding::OnValueChanged(const Color& value) {
  if (auto* t = component()) t->color = value;
}

void RichTextBinding::OnValueChanged(const std::string& value) {
  auto* label = component();
  if (!label) return;
  std::string out;
  const std::string token = "{0}";
  size_t i = 0;
  // Replaces every token in one pass without rescanning the inserted text, so a value that itself
  // contains the token cannot loop. The format "{0}/{0} eggs" with value 3 gives "3/3 eggs".
  while (i < format.size()) {
    if (format.compare(i, token.size(), token) == 0) {
      out += value;
      i += token.size();
    } else {
      out += format[i++];
    }
  }
  label->text = out;
}

void ToggleBinding::OnValueChanged(const bool& value) {
  if (auto* t = component()) t->setIsOn(value);
}

void TutorialReferenceBinding::Awake() {
  // Must run first, because the base Awake finds the context that the references are written to.
  ComponentBinding::Awake();
  auto* ctx = context.get();
  if (!ctx) return;
  for (const auto& r : references) ctx->SetValue("tutorialref." + r.ID, Value(r.sceneObject.get()));
}

void TutorialReferenceBinding::OnValueChanged(GameObject* const& value) {
  Console::Log("TutorialReferenceBinding: received scene object " + (value ? value->name() : std::string("null")));
}

}  // namespace TarvellGames::DataBinding::Components
