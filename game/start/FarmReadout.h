#pragma once
// What a driver of the game reads of it, as sections of a state line: the
// game module, the player, the board, the orders, the UI's values, the
// tutorial, the open menus, the ads, the analytics manager and the touch
// input; and the board's views as a player sees them on the screen.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {
class GameObject;
}

namespace TarvellGames::Sowmere::FarmReadout {

using Section = std::function<nlohmann::ordered_json()>;
// The farm's sections in the order a state line shows them: "game",
// "player", "board", "orders", "ui", "tutorial", "menus", "ads", "analyticsManager".
std::vector<std::pair<std::string, Section>> FarmSections();
// The touch input: the input status, the camera's position, the gesture.
nlohmann::ordered_json Input();
// What a player can see of the ads: the consent the ad side was given, what
// the mediation SDK has ready or shows, the running boosts and the reward balance.
nlohmann::ordered_json Ads();

// One line per view drawn on the screen: entity, template, sprite, layer,
// order, the screen rectangle of what is on the screen; nothing when the
// game has no views.
std::optional<std::vector<std::string>> ViewLines();
// Whether `hit` is the tutorial's overlay with one of its holes at a screen
// pixel (a touch there goes on to what lies under it).
bool TutorialHoleAt(Platform::GameObject& hit, const Platform::Vector2& pixel);

}  // namespace TarvellGames::Sowmere::FarmReadout
