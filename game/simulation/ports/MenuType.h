#pragma once
// The kinds of screen. The menu manager (presentation) registers its menus by
// these values; the rules name the screens they ask for with them.
#include <cstdint>

namespace TarvellGames::Sowmere {

enum class MenuType : int32_t {
  Main = 0,
  InGame = 1,
  ItemInfo = 2,
  Settings = 3,
  LevelUp = 4,
  Credits = 5,
  CustomPopup = 6,
  Building = 7,
  ItemDiscovered = 8,
  DecorationInfo = 9,
  Shop = 10,
  Storage = 11,
  ScreenshotShare = 12,
  AnimalInfo = 13,
  RewardedBoost = 14,
  DailyChallenge = 16,
};

}  // namespace TarvellGames::Sowmere
