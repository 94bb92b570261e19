#pragma once
// The farm picture: a capture of the bought part of the board through a
// camera of its own (the HUD's "UI" layer left out, the picture overlay
// canvas in), shown in the share popup, whose share button writes it as
// "NativeShareImage.png" into the persistent data folder.
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere {

// A world rectangle: x is its centre; only x and width are used.
struct PictureRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

class Screenshot : public Platform::Component {
 public:
  // The shared instance (the last one made; null once it is destroyed).
  static Screenshot* Instance();
  // True only during a capture; tile views hide the tiles not bought meanwhile.
  static bool IsTakingScreenshot();

  Platform::Ref<Platform::Camera> cam;
  std::shared_ptr<Platform::RenderTexture> renderTexture;
  Platform::Ref<Platform::UI::Canvas> canvas;
  bool isTakingScreenshot = false;

  void Awake() override;
  // One whole capture, ending in the share popup.
  void Take();
  void UpdateGame(bool taking);
  static PictureRect GetPictureRect();
  // The last picture taken (null before the first).
  const std::shared_ptr<Platform::Texture2D>& picture() const { return picture_; }

 private:
  std::shared_ptr<Platform::Texture2D> picture_;
};

struct NativeShare {
  static inline const std::string imageFileName = "NativeShareImage.png";
  // Writes the texture as PNG to GetImagePath(); false when it cannot be written.
  static bool ShareImage(const Platform::Texture2D& texture);
  // The data folder + "/" + imageFileName, any file of that name removed first.
  static std::string GetImagePath();
  // No platform share sheet here.
  static void Share(const std::string&, const std::string&, const std::string&, const std::string&) {}
};

struct NativeReviewRequest {
  static void RequestReview() {}
};

}  // namespace TarvellGames::Sowmere
