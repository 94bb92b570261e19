/*
 * Builds the level-up popup as a tree of objects below the given manager and ties it to data by
 * path. Texts, pictures and the visibility of the unlock boxes follow "levelup." paths through
 * bindings, while the menu component receives references to the star and the two buttons.
 * MenuObject returns the menu switched off, so the tree is put together while hidden.
 */
#include "game/presentation/menus/MenuLayoutsParts.h"

#include <string>

#include "game/presentation/menus/GameMenus.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

void BuildLevelUp(GameObject& manager) {
  auto& menu = MenuObject<LevelUpMenu>(manager, "LevelUpMenu", MenuType::LevelUp, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Level up!", {900, 1100}, &close);
  menu.CloseButton = RefOf(*close);
  auto& star = Box(panel, "AnimatedImage", {0.5f, 1}, {0, -300}, {260, 260});
  Paint(star, Color(1, 0.85f, 0.3f, 1));
  menu.AnimatedImage = RefOf(star);
  Bind<Comp::TextBinding>(Label(star, "Level", "", 90, TextAnchor::MiddleCenter, kInk, 10).gameObject(), "levelup.level");
  auto& gold = Box(panel, "Gold", {0.5f, 1}, {0, -520}, {400, 90});
  Paint(Box(gold, "Coin", {0, 0.5f}, {45, 0}, {70, 70}), kCoin);
  Bind<Comp::TextBinding>(Label(Box(gold, "Amount", {0.5f, 0.5f}, {40, 0}, {300, 90}), "Text", "", 56).gameObject(),
                          "levelup.goldamount");
  auto& unlocked = Box(panel, "Unlocked", {0.5f, 1}, {0, -700}, {800, 220});
  // The toggle sits on the panel and not on the box it hides, so its holder stays active when the
  // box is off.
  Bind<Comp::SceneObjectToggleBinding>(panel, "levelup.unlockedcontainer").sceneObject = RefOf(unlocked);
  const char* kinds[] = {"plant", "building", "animal"};
  // Each kind gives three paths, for example "levelup.plantimage", "levelup.plantname" and
  // "levelup.plantcontainer". The boxes stand at x 140, 400 and 660; a step of 260 for a width of
  // 240 leaves gaps of 20.
  for (int i = 0; i < 3; ++i) {
    auto& box = Box(unlocked, std::string(kinds[i]) + "Container", {0, 0.5f}, {140.0f + i * 260.0f, 0}, {240, 220});
    auto& image = Box(box, "Image", {0.5f, 0.5f}, {0, 25}, {150, 150});
    Paint(image, kWhite);
    Bind<Comp::ImageBinding>(image, std::string("levelup.") + kinds[i] + "image");
    Bind<Comp::TextBinding>(Label(Box(box, "Name", {0.5f, 0}, {0, 25}, {230, 50}), "Text", "", 30).gameObject(),
                            std::string("levelup.") + kinds[i] + "name");
    Bind<Comp::SceneObjectToggleBinding>(unlocked, std::string("levelup.") + kinds[i] + "container").sceneObject =
        RefOf(box);
  }
  menu.OkButton = RefOf(MakeButton(panel, "OkButton", "OK", {0.5f, 0}, {0, 120}, {420, 130}));
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
