#pragma once
// The screens as widget trees: what an engine project keeps as editor
// content, built here in code, one builder per menu. Build() makes the screen
// root: the "ui" binding context (when the scene has none), an overlay canvas
// scaled with the screen, the event system, and the menu manager with every
// menu below it. Every list item is a registered template.
#include <functional>
#include <string>

#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere::MenuLayouts {

// The reference resolution the layouts are drawn for.
constexpr float kWidth = 1080.0f;
constexpr float kHeight = 1920.0f;

// Builds the screens under `parent` (a root when null) and returns their root.
Platform::GameObject& Build(Platform::GameObject* parent = nullptr);

// Screens of the areas above this one (the ads' menus): each extension is
// handed the menu manager's object while Build fills it, after the menus of
// this area. Extensions stay until removed with their id.
int AddExtension(std::function<void(Platform::GameObject& menuManagerObject)> build);
void RemoveExtension(int id);

// The list item templates ("CatalogueItem", "OrderItem", "ShopItem",
// "StorageItem", "RecipeItem", "ChallengeItem", "CropLevelItem").
void RegisterTemplates();

}  // namespace TarvellGames::Sowmere::MenuLayouts
