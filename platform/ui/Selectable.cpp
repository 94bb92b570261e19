/*
 * Runs the state and events behind buttons, toggles and text fields. Clicks count only while the
 * control is active and interactable. Toggle clicks and typed text end in the same setters that
 * code may call, which store the value, refresh the linked graphics and only then notify. The
 * WithoutNotify variants stop before that last step.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"

namespace Platform::UI {

namespace {
// Byte length of the first `count` UTF-8 characters of s.
size_t Utf8Prefix(const std::string& s, size_t count) {
  size_t i = 0, n = 0;
  while (i < s.size() && n < count) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length; a stray byte counts as one character, so the loop still
    // advances.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i += len;
    ++n;
  }
  // A character cut short at the end can push the count past the string.
  return i > s.size() ? s.size() : i;
}
}  // namespace

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ----

void Toggle::Awake() {
  Selectable::Awake();
  ApplyGraphic();
}

void Toggle::ApplyGraphic() {
  if (auto* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  ApplyGraphic();
}

void Toggle::setIsOn(bool value) {
  if (value == isOn_) return;
  SetIsOnWithoutNotify(value);
  onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  setIsOn(!isOn_);
}

// ---- InputField ----

void InputField::Awake() {
  Selectable::Awake();
  Apply();
}

std::string InputField::Limit(const std::string& value) const {
  if (characterLimit <= 0) return value;
  return value.substr(0, Utf8Prefix(value, static_cast<size_t>(characterLimit)));
}

void InputField::Apply() {
  if (auto* t = textComponent.get()) t->text = text_;
  if (auto* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::SetTextWithoutNotify(const std::string& value) {
  text_ = Limit(value);
  Apply();
}

void InputField::setText(const std::string& value) {
  // Limiting before the comparison means typing into a full field raises no event: with a limit of
  // 3, "abc" plus "d" is "abc" again.
  const std::string v = Limit(value);
  if (v == text_) return;
  SetTextWithoutNotify(v);
  onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (isActiveAndEnabled() && IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus goes first, so a listener that calls this again returns at once and the edit ends only
  // once.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::Type(const std::string& chars) {
  if (!focused_ || !IsInteractable()) return;
  setText(text_ + chars);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  // Steps back over continuation bytes to remove a whole character: "aé" is three bytes and
  // becomes "a".
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  setText(text_.substr(0, i));
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() { DeactivateInputField(); }

std::vector<Button*> ActiveButtonsNamed(const std::string& name) {
  std::vector<Button*> out;
  for (Button* b : Engine::Current().scene().FindObjectsOfType<Button>())
    if (b->gameObject().name() == name) out.push_back(b);
  return out;
}

}  // namespace Platform::UI
