#pragma once
// What the screen builders of the MenuLayouts*.cpp files share: the game's
// extra colours, bound widgets, scroll lists, popups and menu objects, and the
// builders that Build() calls, each in the file named for its screen. Only
// those files include it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/presentation/binding/Components.h"
#include "game/presentation/binding/ListBindings.h"
#include "game/presentation/menus/LayoutKit.h"
#include "game/presentation/menus/Menu.h"
#include "game/presentation/menus/MenuLayouts.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

using namespace Platform;
using namespace Platform::UI;
using namespace LayoutKit;
namespace Comp = DataBinding::Components;

inline Ref<Button> RefOf(Button& b) { return b.ref<Button>(); }
inline Ref<GameObject> RefOf(GameObject& go) { return go.ref(); }

inline const Color kReady(0.45f, 0.78f, 0.38f, 1);
inline const Color kQuiet(0.78f, 0.76f, 0.72f, 1);
inline const Color kWatch(0.4f, 0.7f, 0.95f, 1);
inline const Color kCoin(0.98f, 0.8f, 0.2f, 1);

// Shows, for each value at `path`, the objects named for it and hides those of
// the other values (the binding sits on `holder`).
inline void States(GameObject& holder, const std::string& path,
            const std::vector<std::pair<std::string, std::vector<GameObject*>>>& looks) {
  auto& b = Bind<Comp::StateBinding>(holder, path);
  std::vector<GameObject*> all;
  for (const auto& [id, shown] : looks) all.insert(all.end(), shown.begin(), shown.end());
  for (const auto& [id, shown] : looks) {
    Comp::State state;
    state.stateId = id;
    for (auto* go : all) {
      const bool on = std::find(shown.begin(), shown.end(), go) != shown.end();
      (on ? state.enabledState : state.disabledState).push_back(RefOf(*go));
    }
    b.states.push_back(std::move(state));
  }
}

// Shows `target` while the bool at `path` is true (the binding sits on `holder`, which stays shown).
inline void Toggle(GameObject& holder, GameObject& target, const std::string& path, bool invert = false) {
  auto& b = Bind<Comp::SceneObjectToggleBinding>(holder, path);
  b.sceneObject = RefOf(target);
  b.invert = invert;
}

// A bar whose fill follows the fraction at `path`.
inline GameObject& ProgressBar(GameObject& parent, const std::string& name, const std::string& path, Vector2 anchor,
                        Vector2 pos, Vector2 size, const Color& fillColor = kReady) {
  auto& bar = Box(parent, name, anchor, pos, size);
  Paint(bar, Color(0.25f, 0.22f, 0.18f, 1));
  auto& fill = Fill(bar, "Fill", 4);
  auto& image = Paint(fill, fillColor);
  image.type = Image::Type::Filled;
  image.fillMethod = Image::FillMethod::Horizontal;
  Bind<Comp::ProgressBinding>(fill, path);
  return bar;
}

inline GameObject& BoxOf(Text& label) { return *label.gameObject().parent(); }

// A small picture bound to a sprite path.
inline GameObject& Picture(GameObject& parent, const std::string& name, const std::string& path, Vector2 anchor, Vector2 pos,
                    Vector2 size) {
  auto& go = Box(parent, name, anchor, pos, size);
  Paint(go, kWhite);
  Bind<Comp::ImageBinding>(go, path);
  return go;
}

// A label in a box of its own.
inline Text& BoxLabel(GameObject& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos,
               Vector2 size, int fontSize, const Color& color = kInk) {
  return Label(Box(parent, name, anchor, pos, size), "Text", text, fontSize, TextAnchor::MiddleCenter, color, 2);
}

// A horizontal or vertical scroll view whose content grows with its items,
// with a list binding that places items from `itemTemplate`.
inline Comp::ListComponentBinding& ScrollList(GameObject& view, const std::string& path, const std::string& itemTemplate,
                                       bool horizontal, float spacing, bool grid = false, Vector2 cell = {}) {
  auto& viewport = RectTransform::Of(view);
  auto& content = Fill(view, "Content");
  auto& crt = RectTransform::Of(content);
  if (horizontal) {
    crt.setAnchors({0, 0}, {0, 1});
    crt.setPivot({0, 0.5f});
    crt.setSizeDelta({0, 0});
  } else {
    crt.setAnchors({0, 1}, {1, 1});
    crt.setPivot({0.5f, 1});
    crt.setSizeDelta({0, 0});
  }
  crt.setAnchoredPosition({0, 0});
  auto& fitter = content.AddComponent<ContentSizeFitter>();
  if (grid) {
    auto& g = content.AddComponent<GridLayoutGroup>();
    g.cellSize = cell;
    g.spacing = {spacing, spacing};
    g.padding = {spacing, spacing, spacing, spacing};
    g.childAlignment = TextAnchor::UpperCenter;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else if (horizontal) {
    auto& row = content.AddComponent<HorizontalLayoutGroup>();
    row.spacing = spacing;
    row.padding = {spacing, spacing, 0, 0};
    row.childAlignment = TextAnchor::MiddleLeft;
    fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else {
    auto& column = content.AddComponent<VerticalLayoutGroup>();
    column.spacing = spacing;
    column.padding = {spacing, spacing, spacing, spacing};
    column.childAlignment = TextAnchor::UpperCenter;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  }
  ScrollRect* scroll = view.GetComponent<ScrollRect>();
  if (!scroll) scroll = &view.AddComponent<ScrollRect>();
  scroll->content = crt.ref<RectTransform>();
  scroll->viewport = viewport.ref<RectTransform>();
  scroll->horizontal = horizontal;
  scroll->vertical = !horizontal;
  auto& list = Bind<Comp::ListComponentBinding>(view, path);
  list.itemTemplate = itemTemplate;
  list.scrollContent = content.ref();
  return list;
}

// A popup: a dimmed screen with a panel in the middle, a title and a close button.
inline GameObject& Popup(GameObject& menu, const std::string& title, Vector2 size, Button** close,
                  const std::string& titlePath = {}) {
  Paint(Fill(menu, "Dim"), kDim);
  auto& panel = Box(menu, "Panel", {0.5f, 0.5f}, {0, 0}, size);
  Paint(panel, kPanel);
  auto& head = Box(panel, "Title", {0.5f, 1}, {0, -70}, {size.x - 200, 100});
  auto& t = Label(head, "Text", title, 60);
  if (!titlePath.empty()) Bind<Comp::TextBinding>(t.gameObject(), titlePath);
  if (close) *close = &MakeButton(panel, "CloseButton", "X", {1, 1}, {-60, -60}, {90, 90}, Color(0.85f, 0.3f, 0.25f, 1));
  return panel;
}

template <class M>
M& MenuObject(GameObject& manager, const std::string& name, MenuType type, bool overlay) {
  auto& go = Fill(manager, name);
  go.SetActive(false);
  auto& m = go.AddComponent<M>();
  m._type = type;
  m._isOverlay = overlay;
  return m;
}

// The list item templates (MenuLayoutsListItems.cpp).
void CatalogueItem(GameObject& item);
void OrderItem(GameObject& item);
void ShopItem(GameObject& item);
void StorageItem(GameObject& item);
void RecipeItem(GameObject& item);
void ChallengeItem(GameObject& item);
void CropLevelItem(GameObject& item);

// The menus, in the files named for them.
void BuildHud(GameObject& manager, Component* orderTaskHost);
void BuildSettings(GameObject& manager);
void BuildCredits(GameObject& manager);
void BuildShop(GameObject& manager);
void BuildStorage(GameObject& manager);
void BuildDailyChallenge(GameObject& manager);
void BuildLevelUp(GameObject& manager);
// The item, animal, building and decoration popups, the new-item, custom and
// screenshot-sharing popups.
void BuildItemPopups(GameObject& manager);
void BuildShareScreenshot(GameObject& manager);
// The screenshot object beside the screens.
void BuildScreenshot(GameObject* parent);

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
