#pragma once
// The screens as widget trees: what an engine project keeps as editor
// content, built here in code, one builder per menu. Build() makes the screen
// root: the "ui" binding context (when the scene has none), an overlay canvas
// scaled with the screen, the event system, and the menu manager with every
// menu below it. Every list item is a registered template.
#include <string>

#include "platform/Scene.h"

namespace TarvellGames::Sowmere::MenuLayouts {

// The reference resolution the layouts are drawn for.
constexpr float kWidth = 1080.0f;
constexpr float kHeight = 1920.0f;

// Builds the screens under `parent` (a root when null) and returns their root.
Platform::GameObject& Build(Platform::GameObject* parent = nullptr);

// The list item templates ("CatalogueItem", "OrderItem", "ShopItem",
// "StorageItem", "RecipeItem", "ChallengeItem", "CropLevelItem").
void RegisterTemplates();

}  // namespace TarvellGames::Sowmere::MenuLayouts
