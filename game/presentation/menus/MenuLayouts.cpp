/*
 * Puts the whole screen tree together and keeps the list of builders that other areas add to it.
 * Build() registers the item templates, makes the root inactive, fills the menu manager with one
 * menu after another, then runs the extensions in the order they were added and wakes the tree at
 * the end. An extension therefore takes part only in builds that start after AddExtension.
 */
#include "game/presentation/menus/MenuLayouts.h"

#include <functional>
#include <utility>
#include <vector>

#include "game/presentation/binding/Context.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuLayoutsParts.h"
#include "game/simulation/tutorial/TutorialPanel.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::MenuLayouts {

using namespace Parts;

namespace {

// A function-local static is constructed on first use, so extensions can be added even while other
// globals are still being initialised.
std::vector<std::pair<int, std::function<void(GameObject&)>>>& Extensions() {
  static std::vector<std::pair<int, std::function<void(GameObject&)>>> list;
  return list;
}

}  // namespace

void RegisterTemplates() {
  Templates::Register("CatalogueItem", CatalogueItem);
  Templates::Register("OrderItem", OrderItem);
  Templates::Register("ShopItem", ShopItem);
  Templates::Register("StorageItem", StorageItem);
  Templates::Register("RecipeItem", RecipeItem);
  Templates::Register("ChallengeItem", ChallengeItem);
  Templates::Register("CropLevelItem", CropLevelItem);
}

GameObject& Build(GameObject* parent) {
  RegisterTemplates();
  auto& root = GameObject::Create("Screens", parent);
  root.SetActive(false);  // every binding wakes with its path set
  root.setLayer(LayerMask::NameToLayer("UI"));
  if (!DataBinding::Core::ContextManager::Inst()["ui"]) root.AddComponent<DataBinding::Core::Context>().contextName = "ui";
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = 0;
  auto& scaler = root.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {kWidth, kHeight};
  scaler.matchWidthOrHeight = 0.5f;
  if (!EventSystem::current()) GameObject::Create("EventSystem", &root).AddComponent<EventSystem>();

  auto& managerGo = Fill(root, "MenuManager");
  auto& manager = managerGo.AddComponent<MenuManager>();
  manager.mainCanvasScaler = scaler.ref<CanvasScaler>();
  auto& main = MenuObject<MainMenu>(managerGo, "MainMenu", MenuType::Main, false);
  manager._rootMenu = main.ref<Menu>();
  BuildHud(managerGo, nullptr);
  // Tutorial overlays go here: over the HUD, under every popup built after it.
  Fill(managerGo, TutorialPanel::kLayerName);
  BuildSettings(managerGo);
  BuildShop(managerGo);
  BuildStorage(managerGo);
  BuildDailyChallenge(managerGo);
  BuildLevelUp(managerGo);
  BuildCredits(managerGo);
  BuildItemPopups(managerGo);
  // Iterates the live list, so a builder must not add or remove extensions while it runs; that
  // would invalidate the loop's iterators.
  for (const auto& [id, build] : Extensions()) build(managerGo);
  root.SetActive(true);
  BuildScreenshot(parent);
  return root;
}

// Ids count up from 1 and are not reused: after adding 1 and 2 and removing 2, the next is 3.
int AddExtension(std::function<void(GameObject&)> build) {
  static int next = 0;
  Extensions().emplace_back(++next, std::move(build));
  return next;
}

// An unknown id leaves the list as it is.
void RemoveExtension(int id) {
  auto& list = Extensions();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == id) {
      list.erase(it);
      return;
    }
}

}  // namespace TarvellGames::Sowmere::MenuLayouts
