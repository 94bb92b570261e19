#pragma once
// Small reusable components the screen layouts use beside the bindings: tab
// bars, an on/off switch, scroll views that snap back or report their drags,
// a counting label, a progress bar made by scaling, a frozen animation, the
// drag threshold scaled by screen density, and canvas/world conversions.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/events/Signal.h"
#include "platform/core/Event.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/Math.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

// A tab button; its button is on the same object.
class UITab : public Platform::Component {
 public:
  Platform::Event<UITab&> OnClickEvent;
  std::string id;
  Platform::Ref<Platform::UI::Image> background;
  Platform::Ref<Platform::UI::Text> text;
  Platform::Color activeTextColor = Platform::Color::white();
  Platform::Color deactiveTextColor = Platform::Color::white();
  Platform::Color activeBackgroundColor = Platform::Color::white();
  Platform::Color deactiveBackgroundColor = Platform::Color::white();

  void Start() override;
  void OnClick();
  // An active tab cannot be clicked again; colours follow the state.
  void SetTab(bool active);

 private:
  Platform::Subscription click_;
};

// A row of tabs: the tabs on its object and its active descendants, the first
// one selected at creation.
class UITabNavigation : public Platform::Component {
 public:
  using TabChangedEvent = Platform::Event<const std::string&>;
  // Static, so listeners are added and removed atomically.
  using ShopTabChangedEvent = Framework::Core::EventSystem::Signal<const std::string&>;

  TabChangedEvent OnTabSelected;
  std::string activeTabID;
  std::vector<std::pair<std::string, Platform::Ref<UITab>>> tabDict;  // in the order found

  // The shop's tab-changed event (raised by the UI facade), which every tab
  // bar follows from its creation on.
  static ShopTabChangedEvent& ShopTabChanged();

  void Awake() override;
  void SetActiveTab(const std::string& tabId);
  void OnTabClicked(UITab& tab);
  // Repaints the tabs only: the active id stays and nothing is raised.
  void OnTabChanged(const std::string& id);
  void DeactiveAllTabs();
  // Adds a listener, held by the returned subscription, and tells every
  // listener the current tab at once.
  [[nodiscard]] Platform::Subscription AddListener(std::function<void(const std::string&)> listener);
  const std::string& GetActiveTab() const { return activeTabID; }

 private:
  UITab* Find(const std::string& id) const;
  std::vector<Platform::Subscription> tabClicks_;
  Platform::Subscription shopTabChanged_;
};

// An on/off switch on a button: the handle slides and the backgrounds swap.
class SwitchButton : public Platform::Component {
 public:
  Platform::Event<bool> onToggle;
  Platform::Ref<Platform::GameObject> backgroundOff;
  Platform::Ref<Platform::GameObject> backgroundOn;
  Platform::Ref<Platform::GameObject> handle;
  bool InitiallyChecked = false;
  bool checkedStatus = false;

  bool IsChecked() const { return checkedStatus; }
  void setIsChecked(bool value);

  void Awake() override;
  void OnClick();
  void ChangedCheckedStatus();

 private:
  Platform::Subscription click_;
};

// A scroll view whose content glides back to a snap position after a drag.
class ScrollRectSnapBack : public Platform::UI::ScrollRect {
 public:
  Platform::Vector2 snapPosition{};

  void SetContentPosition(const Platform::Vector2& position);
  void OnBeginDrag(Platform::UI::PointerEventData& data) override;
  void OnEndDrag(Platform::UI::PointerEventData& data) override;
  // How long the current velocity takes to die down, in fixed time steps.
  float GetDecelerationTime() const;
};

// A scroll view that reports its drags.
class ScrollRectWithEvents : public Platform::UI::ScrollRect {
 public:
  Platform::Event<> OnBeginDragEvent;
  Platform::Event<> OnDragEvent;
  Platform::Event<> OnEndDragEvent;

  void OnBeginDrag(Platform::UI::PointerEventData& data) override;
  void OnDrag(Platform::UI::PointerEventData& data) override;
  void OnEndDrag(Platform::UI::PointerEventData& data) override;
};

// Counts the number of its label up or down to a new value.
class AnimatedText : public Platform::Component {
 public:
  Platform::Ref<Platform::UI::Text> animatedText;
  int32_t targetValue = 0;
  float animDuration = 0.5f;

  void Start() override;
  void SetInt(int32_t value);
};

// Progress shown by scaling the object along x; its x scale at creation is full.
class SpriteProgress : public Platform::Component {
 public:
  float maxScale = 1.0f;
  void Awake() override;
  void SetValue(float newValue);
};

struct ToggleSprites {
  std::shared_ptr<Platform::Sprite> onSprite;
  std::shared_ptr<Platform::Sprite> offSprite;
};

// Shows the end pose of the daily-challenge animation, frozen.
class PauseAnimation : public Platform::Component {
 public:
  void Start() override;
};

// Scales the event system's drag threshold with the screen's density.
class PixelDragThresholdFix : public Platform::Component {
 public:
  int32_t referenceDPI = 100;
  float referencePixelDrag = 8.0f;
  void Awake() override;
};

struct CanvasExtensions {
  // A world position in canvas units from the canvas centre (main camera when none).
  static Platform::Vector2 WorldToCanvas(Platform::UI::Canvas& canvas, const Platform::Vector3& worldPosition,
                                         Platform::Camera* camera = nullptr);
  static Platform::Vector2 CanvasToWorld(Platform::UI::Canvas& canvas, const Platform::Vector2& canvasPosition,
                                         Platform::Camera* camera = nullptr);
};

}  // namespace TarvellGames::Sowmere

namespace AutoLetterBox {

struct AutoLetterBoxDeviceUtil {
  static bool IsiPhoneX();
  static std::string GetIphoneVersion() { return "andorid"; }
};

}  // namespace AutoLetterBox
