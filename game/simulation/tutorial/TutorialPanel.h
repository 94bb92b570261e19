#pragma once
// The screen overlay of one tutorial step: a dim over the whole screen with
// rounded holes cut around what the step points at, a text popup, a button,
// an arrow, a guide character and a finger; presses on it become the events
// that end a step. Canvas units throughout; the overlay fills the menu root.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/records/ConfigRecords.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

class TutorialPanel : public Platform::Component, public Platform::UI::IPointerDownHandler {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;
  static constexpr int kCorner = 12;
  static constexpr float kFingerSpeed = 400.0f;

  Platform::Ref<Platform::UI::RectTransform> panelRect;
  Platform::Ref<Platform::UI::Image> image;
  std::shared_ptr<Platform::Sprite> filledSprite;
  std::shared_ptr<Platform::Sprite> roundedSprite;
  Platform::Ref<Platform::UI::RectTransform> popupBox;
  Platform::Ref<Platform::UI::Text> PopupText;
  Platform::Ref<Platform::UI::Button> button;
  Platform::Ref<Platform::UI::Text> buttonText;
  Platform::Ref<Platform::UI::RectTransform> popupArrow;
  Platform::Ref<Platform::UI::RectTransform> characterImage;
  Platform::Ref<Platform::UI::RectTransform> fingerObject;
  Platform::Ref<Platform::UI::Image> handImg;
  std::shared_ptr<Platform::Sprite> basketSpr, tomatoLvl1Spr, tomatoLvl2Spr;
  std::shared_ptr<TutorialData> tutorialData;
  std::shared_ptr<Platform::Sprite> highlightSprite;
  std::vector<Platform::UI::Rect> highlightRectLocal;
  std::vector<Platform::UI::Rect> highlightRectWorld;
  std::vector<Platform::UI::Rect> highlightRect;
  float instanceTransparency = 0.4f;

  Platform::Event<> OnClickHighlight;
  Platform::Event<> OnButtonClick;
  Platform::Event<> OnClickOther;
  Platform::Event<> OnFingerDown;

  // The menu root's child, stretched over it between the HUD and the popups,
  // that holds the overlay when the menus have one.
  static constexpr const char* kLayerName = "TutorialLayer";

  // A new overlay over the menu root (its template is "TutorialPanel"), in
  // the root's tutorial layer when it has one.
  static TutorialPanel* Show(Platform::GameObject& menuRoot);
  // The overlay's object template.
  static void RegisterTemplate();

  // Moves the overlay over the menu holding the control one of its holes
  // points at, when that menu is drawn over the tutorial layer (a step that
  // points into the shop is shown over the shop), still under later menus.
  void PlaceOver(Platform::GameObject& menuRoot);
  // Whether a control (a button) lies under the centre of one of the holes.
  bool PointsAtControl() const;
  // Whether a screen point lies in one of the holes, where a touch reaches
  // the control under the overlay.
  bool HoleAt(const Platform::Vector2& screenPoint) const;
  void SetPopupText(const std::string& text);
  void SetButtonText(const std::string& text);
  void SetPopupPosition(const Platform::UI::Rect& rect, const Platform::UI::Rect& canvasRect);
  void SetButtonSizeAndPosition(const Platform::UI::Rect& rect, const Platform::UI::Rect& canvasRect);
  void SetArrow(const Platform::Vector2& position, const Platform::Vector2& scale, const Platform::UI::Rect& canvasRect);
  void SetCharacter(const Platform::Vector2& position, const Platform::Vector2& scale,
                    const Platform::UI::Rect& canvasRect);
  void SetButtonState(bool state);
  void SetAnimationActive(bool isActive);
  void SetAnimationPosition(const Platform::Vector2& position, const Platform::UI::Rect& canvasRect);
  void SetAnimationRotation(float rotation);
  void SetDataAnim(const std::string& tutorialID);
  void SetFingerAnimation(const Platform::Vector2& start, const Platform::Vector2& end,
                          const Platform::UI::Rect& canvasRect);
  void SetHighlight(Platform::UI::Rect rect, const Platform::UI::Rect& canvasRect, float transparency, bool raycast);
  void SetPixels(const Platform::UI::Rect& rect);
  bool IsHighlighted(float x, float y) const;
  void ClearHighlights() {}
  void SetTutorialData(std::shared_ptr<TutorialData> data) { tutorialData = std::move(data); }
  void ButtonClick();
  void Destroy();

  // The dim texture (null before the first hole).
  std::shared_ptr<Platform::Texture2D> texture() const;
  void OnPointerDown(Platform::UI::PointerEventData& data) override;
  void OnDestroy() override;

 private:
  void FingerAnimation(Platform::Vector2 start, Platform::Vector2 end);
  static Platform::Vector2 Shift(const Platform::UI::Rect& canvasRect);
  // The front-most control under each hole's centre, overlay left out.
  std::vector<Platform::GameObject*> ControlsUnderHoles() const;
  Platform::Subscription buttonClick_;
};

}  // namespace TarvellGames::Sowmere
