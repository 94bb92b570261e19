#include "game/presentation/menus/MenuLayoutsParts.h"

#include "game/presentation/menus/ItemPopups.h"
#include "game/presentation/screenshot/Screenshot.h"
#include "platform/device/Device.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

void BuildShareScreenshot(GameObject& manager) {
  auto& menu = MenuObject<ShareScreenshotMenu>(manager, "ShareScreenshotMenu", MenuType::ScreenshotShare, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Your farm", {950, 1300}, &close);
  menu.CloseButton = RefOf(*close);
  // The facade sizes the frame to the picture's proportions; the picture keeps
  // them inside it (the capture is the screen's size).
  Bind<Comp::RectTransformSizeBinding>(panel, "screenshotshare.size");
  auto& area = Fill(panel, "PictureArea");
  auto& art = RectTransform::Of(area);
  art.setSizeDelta({-40, -340});
  art.setAnchoredPosition({0, 30});
  auto& picture = Fill(area, "Picture");
  Paint(picture, kWhite);
  Bind<Comp::ImageBinding>(picture, "screenshotshare.image");
  auto& fitter = picture.AddComponent<AspectRatioFitter>();
  const float w = static_cast<float>(Device::screenWidth()), h = static_cast<float>(Device::screenHeight());
  fitter.setAspectRatio(w > 0 && h > 0 ? w / h : kWidth / kHeight);
  fitter.setAspectMode(AspectRatioFitter::AspectMode::FitInParent);
  auto& share = MakeButton(panel, "ShareButton", "Share", {0.5f, 0}, {0, 100}, {420, 120});
  Bind<Comp::ButtonListenerBinding>(share.gameObject(), "screenshotshare.sharebutton");
}

// The screenshot object and its picture overlay (shown only in the picture).
void BuildScreenshot(GameObject* parent) {
  auto& go = GameObject::Create("Screenshot", parent);
  go.AddComponent<Screenshot>();
  auto& overlay = GameObject::Create("Canvas", &go);
  overlay.AddComponent<Canvas>().sortingOrder = 50;
  auto& scaler = overlay.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {kWidth, kHeight};
  scaler.matchWidthOrHeight = 0.5f;
  auto& stamp = Box(overlay, "Stamp", {1, 0}, {-180, 60}, {340, 90});
  Paint(stamp, Color(1, 1, 1, 0.8f));
  Label(stamp, "Text", "My Sowmere farm", 40);
  // Drawn by the capture camera, which leaves the "UI" layer out.
  for (auto* o : {&overlay, &stamp, stamp.children().front()}) o->setLayer(0);
  overlay.SetActive(false);
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
