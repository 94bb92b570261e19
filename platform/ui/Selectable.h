#pragma once
// Controls the player presses: buttons, toggles and input fields.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Platform::UI {

// A control takes the pointer-down on itself, so that a handler above it (a
// full-screen panel, say) does not act on the touch the control receives.
class Selectable : public Component, public IPointerDownHandler {
 public:
  bool interactable = true;
  // Whether it reacts now: its own flag and every canvas group above it allow it.
  bool IsInteractable() const;
  void OnPointerDown(PointerEventData&) override {}

  void Awake() override { RectTransform::Of(gameObject()); }
};

// A button's click listeners. Listeners set in the layout (persistent) are
// kept apart from those added by code: RemoveAllListeners removes only the
// latter. Invoke runs the layout's listeners first, then the code's, each in
// the order added.
class ButtonClickedEvent {
 public:
  using Id = Event<>::Id;

  Id AddListener(std::function<void()> fn) { return runtime_.Add(std::move(fn)); }
  bool RemoveListener(Id id) { return runtime_.Remove(id); }
  [[nodiscard]] Subscription Subscribe(std::function<void()> fn) { return runtime_.Subscribe(std::move(fn)); }
  void RemoveAllListeners() { runtime_.Clear(); }

  // What a layout sets; code cannot remove it.
  void AddPersistentListener(std::function<void()> fn) { persistent_.Add(std::move(fn)); }
  size_t GetPersistentEventCount() const { return persistent_.count(); }
  size_t GetRuntimeEventCount() const { return runtime_.count(); }

  void Invoke() const {
    persistent_.Invoke();
    runtime_.Invoke();
  }

 private:
  Event<> persistent_;
  Event<> runtime_;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  ButtonClickedEvent onClick;

  // A click: runs the listeners when the button is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData&) override { Press(); }
};

// The enabled buttons of active objects with that exact name, in scene order
// (as a host or a test presses a button by name).
std::vector<Button*> ActiveButtonsNamed(const std::string& name);

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark, shown while on

  bool isOn() const { return isOn_; }
  void setIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

  void OnPointerClick(PointerEventData&) override;
  void Awake() override;

 private:
  void ApplyGraphic();
  bool isOn_ = false;
};

class InputField : public Selectable, public IPointerClickHandler {
 public:
  int characterLimit = 0;  // in characters; 0 is no limit
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void setText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused_; }

  void ActivateInputField();
  void DeactivateInputField();
  // Typing while focused: appends what fits the limit.
  void Type(const std::string& chars);
  void Backspace();

  void OnPointerClick(PointerEventData&) override;
  void Awake() override;
  void OnDisable() override;

 private:
  std::string Limit(const std::string& value) const;
  void Apply();
  std::string text_;
  bool focused_ = false;
};

}  // namespace Platform::UI
