#pragma once
// Short texts that rise, grow and fade out on the UI canvas, once or repeated
// every second. The configuration is static, so the operations can be called
// from anywhere once a manager has started in the scene.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Layout.h"

namespace TarvellGames::Sowmere {

class FloatingTextManager : public Platform::Component {
 public:
  static inline std::string DEFAULT_FONT_NAME = "Arial.ttf";
  static inline Platform::Color DEFAULT_COLOR = Platform::Color(1, 1, 1, 1);
  static inline int DEFAULT_FONT_SIZE = 50;
  static inline Platform::Vector3 DEFAULT_POSITION{};
  static inline int DEFAULT_TRANSLATION = 0;
  static inline std::shared_ptr<Platform::Font> DEFAULT_FONT;
  static inline bool continuous = false;
  static inline Platform::Ref<Platform::GameObject> CANVAS_TRANSFORM;
  static inline Platform::Vector2 DEFAULT_RECT_SIZE{100, 100};
  static inline float timer = 0.0f;
  static inline std::string _textToShow;
  static inline Platform::Vector3 _popupPosition{};

  Platform::Color editorColor = Platform::Color(1, 1, 1, 1);
  int editorFontSize = 50;
  Platform::Vector3 editorPosition{};
  int editorTranslation = 50;
  std::shared_ptr<Platform::Font> editorFont;
  Platform::Vector2 editorRectSize{};
  Platform::GameObject* canvasTransform = nullptr;

  void Start() override;
  void Update() override;

  // The text object, or null without a canvas. `parent` is accepted and not
  // used: texts always go under the canvas.
  static Platform::GameObject* CreateFloatingText(const std::string& text, std::optional<Platform::Vector3> position,
                                                  float timeOnScreen, std::optional<int> rise, float scaleFactor,
                                                  std::optional<Platform::Vector2> size,
                                                  std::shared_ptr<Platform::Font> font,
                                                  std::optional<Platform::Color> color, Platform::GameObject* parent,
                                                  Platform::UI::TextAnchor alignment);
  static void ContinuousFloatingText(const std::string& textToShow, const Platform::Vector3& popupPosition);
  static void StopFloatingText();
  // The statics as they are before any manager starts (tests).
  static void ResetForTests();
};

}  // namespace TarvellGames::Sowmere
