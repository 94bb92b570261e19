/*
 * Creates short-lived text objects under one shared canvas and lets tweens move, grow, fade and
 * finally destroy them. Start copies a manager's editor values and canvas into statics, and the
 * static operations read those, so a manager must have started before a text can appear. Repeated
 * texts need a living manager too, because its Update counts the seconds. As the state is static,
 * it outlasts the manager that set it.
 */
#include "game/presentation/board/FloatingTextManager.h"

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Sowmere {

void FloatingTextManager::Start() {
  if (!(editorColor == DEFAULT_COLOR)) DEFAULT_COLOR = editorColor;
  // Zero means not set for the font size and the translation, so it leaves the default alone. An
  // untouched manager has an editorTranslation of 50 and so raises the default rise from 0 to 50.
  if (editorFontSize != 0 && editorFontSize != DEFAULT_FONT_SIZE) DEFAULT_FONT_SIZE = editorFontSize;
  if (!(editorPosition == DEFAULT_POSITION)) DEFAULT_POSITION = editorPosition;
  if (editorTranslation != 0 && editorTranslation != DEFAULT_TRANSLATION) DEFAULT_TRANSLATION = editorTranslation;
  if (editorFont && editorFont != DEFAULT_FONT) DEFAULT_FONT = editorFont;
  if (!(editorRectSize == DEFAULT_RECT_SIZE)) DEFAULT_RECT_SIZE = editorRectSize;
  // The last manager to start decides the canvas. One without a canvas empties the reference,
  // after which CreateFloatingText returns null.
  CANVAS_TRANSFORM = canvasTransform ? canvasTransform->ref() : Platform::Ref<Platform::GameObject>();
}

void FloatingTextManager::Update() {
  if (!continuous) return;
  timer += Platform::Time::deltaTime();
  if (timer >= 1.0f) {
    CreateFloatingText(_textToShow, _popupPosition, 1.0f, 8, 3.0f, std::nullopt, nullptr, std::nullopt, nullptr,
                       Platform::UI::TextAnchor::MiddleCenter);
    // Subtracting a second instead of zeroing the timer keeps the remainder, so the pace does not
    // drift: 1.02 goes on from 0.02.
    timer -= 1.0f;
  }
}

// The returned object belongs to its own tweens and is destroyed after timeOnScreen seconds, so
// callers must not keep the plain pointer beyond that.
Platform::GameObject* FloatingTextManager::CreateFloatingText(const std::string& text,
                                                              std::optional<Platform::Vector3> position,
                                                              float timeOnScreen, std::optional<int> rise,
                                                              float scaleFactor, std::optional<Platform::Vector2> size,
                                                              std::shared_ptr<Platform::Font> font,
                                                              std::optional<Platform::Color> color,
                                                              Platform::GameObject* /*parent*/,
                                                              Platform::UI::TextAnchor alignment) {
  auto* canvas = CANVAS_TRANSFORM.get();
  if (!canvas) {
    Platform::Console::LogError("FloatingTextManager: no canvas for floating text: " + text);
    return nullptr;
  }
  auto& go = Platform::GameObject::Create("tempTextGC", canvas);
  go.transform().setLocalScale(Platform::Vector3::one());
  auto& rect = Platform::UI::RectTransform::Of(go);
  rect.setSizeDelta(size.value_or(DEFAULT_RECT_SIZE));
  go.transform().setPosition(position.value_or(DEFAULT_POSITION));
  auto& label = go.AddComponent<Platform::UI::Text>();
  std::string fontName = DEFAULT_FONT_NAME;
  // The font is looked up by name without its extension, so "Arial.ttf" becomes "Arial".
  if (const auto dot = fontName.rfind('.'); dot != std::string::npos) fontName = fontName.substr(0, dot);
  // The caller's font wins, then the shared default, and the lookup by name is the last resort. If
  // that also fails, the error is logged but the object is still created and animated.
  label.font = font ? font : DEFAULT_FONT ? DEFAULT_FONT : Platform::Font::Named(fontName);
  label.color = color.value_or(DEFAULT_COLOR);
  label.resizeTextForBestFit = true;
  label.resizeTextMaxSize = 250;
  label.resizeTextMinSize = 14;
  if (!label.font)
    Platform::Console::LogError("ERROR: Could not load font '" + DEFAULT_FONT_NAME +
                                "' from resources for floating text: " + text);
  label.text = text.empty() ? "ERROR" : text;
  label.alignment = alignment;
  // Keeps the text from catching clicks meant for the controls beneath it.
  label.raycastTarget = false;

  const float t = timeOnScreen;
  Platform::Tweens::Scale(go, scaleFactor, t);
  // Read after the position is set and in local space, to match the local move below. From a local
  // y of 120, a rise of 8 ends at 128.
  const float y = go.transform().localPosition().y;
  const int up = rise.value_or(DEFAULT_TRANSLATION);
  auto ref = go.ref();
  Platform::Tweens::MoveY(go, y + static_cast<float>(up), t, Platform::Space::Local)
      .SetEase(Platform::Ease::OutCubic)
      .OnComplete([ref] {
        // The object may already have been destroyed, for example with its canvas, so the
        // reference is asked again.
        if (auto* o = ref.get()) Platform::GameObject::Destroy(o);
      });
  // The text stays opaque for the first half and is gone 0.1 seconds before the object is: with t
  // at 1 the fade runs from 0.5 to 0.9. Its length is positive only for t above 0.2.
  Platform::Tweens::Fade(label, 0.0f, t * 0.5f - 0.1f).SetDelay(t * 0.5f);
  return &go;
}

void FloatingTextManager::ContinuousFloatingText(const std::string& textToShow, const Platform::Vector3& popupPosition) {
  // The timer is left as it is, so a second call swaps the text without disturbing the rhythm.
  // After a stop, the first text comes a full second later.
  continuous = true;
  _textToShow = textToShow;
  _popupPosition = popupPosition;
}

void FloatingTextManager::StopFloatingText() {
  // Texts already on screen are not touched and finish their own tweens.
  continuous = false;
  timer = 0.0f;
  _textToShow.clear();
}

void FloatingTextManager::ResetForTests() {
  DEFAULT_FONT_NAME = "Arial.ttf";
  DEFAULT_COLOR = Platform::Color(1, 1, 1, 1);
  DEFAULT_FONT_SIZE = 50;
  DEFAULT_POSITION = {};
  DEFAULT_TRANSLATION = 0;
  DEFAULT_FONT.reset();
  continuous = false;
  CANVAS_TRANSFORM.reset();
  DEFAULT_RECT_SIZE = {100, 100};
  timer = 0.0f;
  _textToShow.clear();
  _popupPosition = {};
}

}  // namespace TarvellGames::Sowmere
