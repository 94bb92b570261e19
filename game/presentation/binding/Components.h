#pragma once
// The binding components of the screen layouts. Each names a path; the
// target is the component of the named kind on the binding's own object.
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/binding/ComponentBinding.h"
#include "game/simulation/tutorial/TutorialReference.h"
#include "platform/core/Event.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Task.h"
#include "platform/ui/UI.h"

namespace TarvellGames::DataBinding::Components {

// A named set of objects to show and hide (state bindings).
struct State {
  std::string stateId;
  std::vector<Platform::Ref<Platform::GameObject>> enabledState;
  std::vector<Platform::Ref<Platform::GameObject>> disabledState;
  bool isInteractable = false;
};

// Activates the child at index `child` of its rectangle.
class ActiveBinding : public ComponentBinding<Platform::UI::RectTransform, bool> {
 public:
  int child = 0;
  void OnValueChanged(const bool& value) override;
};

class AnchoredPositionBinding : public ComponentBinding<Platform::UI::RectTransform, Platform::Vector2> {
 public:
  void OnValueChanged(const Platform::Vector2& value) override;
};

class AspectRatioBinding : public ComponentBinding<Platform::UI::AspectRatioFitter, float> {
 public:
  void OnValueChanged(const float& value) override;
};

class ButtonInteractiveBinding : public ComponentBinding<Platform::UI::Button, bool> {
 public:
  void OnValueChanged(const bool& value) override;
};

// Makes the button run the callback at the path, in place of every listener
// code added before (the layout's own listeners stay).
class ButtonListenerBinding : public ComponentBinding<Platform::UI::Button, Core::Action> {
 public:
  void OnValueChanged(const Core::Action& value) override;
};

class ButtonStateBinding : public ComponentBinding<Platform::UI::Button, std::string> {
 public:
  std::vector<State> buttonStates;
  void OnValueChanged(const std::string& value) override;
};

// A catalogue entry: the value is [type, id]; a click buys that item by the
// farm's rules (which show their own refusals).
class CatalogueItemBinding : public ComponentBinding<NoTarget, Core::StringArray> {
 public:
  std::string type;
  std::string id;

  void OnValueChanged(const Core::StringArray& value) override;
  void Start() override;
  void OnClick();

 private:
  Platform::Subscription click_;
};

// Fits a building popup's height one frame after a new value.
class CustomBuildingMenuSizeBinding : public ComponentBinding<Platform::UI::RectTransform, float> {
 public:
  Platform::Ref<Platform::UI::CanvasGroup> popupGroup;
  Platform::Ref<Platform::UI::RectTransform> content;
  void OnValueChanged(const float& value) override;

 private:
  static Platform::Task Fit(Platform::Ref<CustomBuildingMenuSizeBinding> self, float value);
};

// 1: locked (black, lock shown, not clickable); 2: white, no lock, not
// clickable; anything else: white, no lock, clickable.
class DisabledItemBinding : public ComponentBinding<Platform::UI::Image, int32_t> {
 public:
  Platform::Ref<Platform::GameObject> lockImage;
  Platform::Ref<Platform::UI::Button> button;
  void OnValueChanged(const int32_t& value) override;
};

class SceneObjectToggleBinding : public ComponentBinding<NoTarget, bool> {
 public:
  Platform::Ref<Platform::GameObject> sceneObject;
  bool invert = false;
  void OnValueChanged(const bool& value) override;
};

class ImageBinding : public ComponentBinding<Platform::UI::Image, std::shared_ptr<Platform::Sprite>> {
 public:
  bool setNativeSize = false;
  std::shared_ptr<Platform::Sprite> LoadResource(const std::string& path) override;
  void OnValueChanged(const std::shared_ptr<Platform::Sprite>& value) override;
};

class ImageColorBinding : public ComponentBinding<Platform::UI::Image, Platform::Color> {
 public:
  void OnValueChanged(const Platform::Color& value) override;
};

// Animates the fill from the previous target to the new one.
class ImageFillBinding : public ComponentBinding<Platform::UI::Image, float> {
 public:
  float targetValue = 0.0f;
  float fromValue = 0.0f;
  float timeCount = 0.0f;
  float fillAnimationLength = 0.0f;  // seconds, set in the layout
  void OnValueChanged(const float& value) override;
  void Update() override;
};

class ImageMaterialBinding : public ComponentBinding<Platform::UI::Image, std::shared_ptr<Platform::Material>> {
 public:
  void OnValueChanged(const std::shared_ptr<Platform::Material>& value) override;
};

class ParticleActiveBinding : public ComponentBinding<Platform::ParticleSystem, bool> {
 public:
  void OnValueChanged(const bool& value) override;
};

class ProgressBinding : public ComponentBinding<Platform::UI::Image, float> {
 public:
  void OnValueChanged(const float& value) override;
};

class RectTransformSizeBinding : public ComponentBinding<Platform::UI::RectTransform, Platform::Vector2> {
 public:
  void OnValueChanged(const Platform::Vector2& value) override;
};

class ScaleBinding : public ComponentBinding<Platform::Transform, Platform::Vector3> {
 public:
  void OnValueChanged(const Platform::Vector3& value) override;
};

class ScaleProgressBinding : public ComponentBinding<Platform::Transform, float> {
 public:
  Platform::Vector2 minMaxValues{0.0f, 1.0f};
  void OnValueChanged(const float& value) override;
};

class SpriteBinding : public ComponentBinding<Platform::SpriteRenderer, std::shared_ptr<Platform::Sprite>> {
 public:
  std::shared_ptr<Platform::Sprite> LoadResource(const std::string& path) override;
  void OnValueChanged(const std::shared_ptr<Platform::Sprite>& value) override;
};

class StateBinding : public ComponentBinding<NoTarget, std::string> {
 public:
  std::vector<State> states;
  void OnValueChanged(const std::string& value) override;
};

class TextBinding : public ComponentBinding<Platform::UI::Text, std::string> {
 public:
  void OnValueChanged(const std::string& value) override;
};

class TextColorBinding : public ComponentBinding<Platform::UI::Text, Platform::Color> {
 public:
  void OnValueChanged(const Platform::Color& value) override;
};

class RichTextBinding : public ComponentBinding<Platform::UI::RichText, std::string> {
 public:
  std::string format = "{0}";
  void OnValueChanged(const std::string& value) override;
};

class ToggleBinding : public ComponentBinding<Platform::UI::Toggle, bool> {
 public:
  void OnValueChanged(const bool& value) override;
};

// Stores the objects the tutorial points at under "tutorialref.{ID}".
class TutorialReferenceBinding : public ComponentBinding<NoTarget, Platform::GameObject*> {
 public:
  std::vector<Sowmere::TutorialReference> references;
  void Awake() override;
  void OnValueChanged(Platform::GameObject* const& value) override;
};

// Shows the first state with this id: its enabled objects, then hides its disabled ones.
const State* ApplyState(const std::vector<State>& states, const std::string& stateId);

}  // namespace TarvellGames::DataBinding::Components
