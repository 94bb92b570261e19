/*
 * Changes or reads the live player, board, store and ad services for a developer, by direct method
 * call or by name. Call finds a name in a static table and takes its route from the functions
 * stored there: an operation runs and gives nothing back, a property is written when a value came
 * and then read. CropLevel and CropType are plain fields that wait for CreateCrop, so they are set
 * before it, while the other two properties go straight to the player's data. Code that touches
 * the player needs a loaded game, since Player() follows its pointers without a check.
 */
#include "game/simulation/entry/DebugOptions.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>

#include "framework/advertising/IAdvertising.h"
#include "framework/core/services/ServiceLocator.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/entry/Main.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AdPorts.h"
#include "game/simulation/ports/UiUtils.h"
#include "game/simulation/tutorial/TutorialController.h"
#include "game/simulation/values/SaveGate.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/storage/Preferences.h"

namespace TarvellGames::Sowmere {

namespace {

// A ceiling over the configuration: a crop configured with a top level of 15 is still created at
// 11 at most.
constexpr int kHighestCropLevel = 11;

// Every stored key: the persistency service's stores and cache, then the platform's preferences.
void DeleteEveryKey() {
  // Without a store the preferences are still cleared. Save then writes the emptied preferences
  // out.
  if (auto db = RuleSupport::GetDB()) db->DeleteAll();
  Platform::Preferences::DeleteAll();
  Platform::Preferences::Save();
}

// Both the game and its player must exist before this is called; it gives a reference, so there is
// no null to test for.
PlayerData& Player() { return *PlayerUtils::game()->player; }

// Holds either run alone, or get and set together. Call tests only run and takes the other two for
// granted, so a property entry needs both.
struct Entry {
  std::function<void(DebugOptions&)> run;                     // an operation
  std::function<int(DebugOptions&)> get;                      // a property
  std::function<void(DebugOptions&, int)> set;
};

const std::vector<std::pair<std::string, Entry>>& Table() {
  using D = DebugOptions;
  // A vector keeps the written order, which is why Names lists operations first; a new operation
  // belongs above the properties. SetCoin and LastGivenOrderId are overloaded, so lambdas choose
  // the getter or the setter by their arguments.
  static const std::vector<std::pair<std::string, Entry>> table = {
      {"DebugMode_ON", {&D::DebugMode_ON, {}, {}}},
      {"DebugMode_OFF", {&D::DebugMode_OFF, {}, {}}},
      {"ClearAllData", {&D::ClearAllData, {}, {}}},
      {"ClearAllData_AndQuit", {&D::ClearAllData_AndQuit, {}, {}}},
      {"Add10XP", {&D::Add10XP, {}, {}}},
      {"Add100XP", {&D::Add100XP, {}, {}}},
      {"Add1000XP", {&D::Add1000XP, {}, {}}},
      {"CreateCrop", {&D::CreateCrop, {}, {}}},
      {"UpgradeCrop", {&D::UpgradeCrop, {}, {}}},
      {"Add_100000_Coin", {&D::Add_100000_Coin, {}, {}}},
      {"Add_10000_Items", {&D::Add_10000_Items, {}, {}}},
      {"PrepareInterstitial", {&D::PrepareInterstitial, {}, {}}},
      {"ShowInterstitial", {&D::ShowInterstitial, {}, {}}},
      {"PrepareRewarded", {&D::PrepareRewarded, {}, {}}},
      {"ShowRewarded", {&D::ShowRewarded, {}, {}}},
      {"ResetDailyChallenges_AndQuit", {&D::ResetDailyChallenges_AndQuit, {}, {}}},
      {"LogVariant", {&D::LogVariant, {}, {}}},
      {"CropLevel", {{}, [](D& d) { return d.CropLevel; }, [](D& d, int v) { d.CropLevel = v; }}},
      {"CropType", {{}, [](D& d) { return d.CropType; }, [](D& d, int v) { d.CropType = v; }}},
      {"SetCoin", {{}, [](D& d) { return d.SetCoin(); }, [](D& d, int v) { d.SetCoin(v); }}},
      {"LastGivenOrderId",
       {{}, [](D& d) { return d.LastGivenOrderId(); }, [](D& d, int v) { d.LastGivenOrderId(v); }}},
  };
  return table;
}

}  // namespace

DebugOptions& DebugOptions::Current() {
  // One object lives for the whole process, so a CropLevel set in one call is still there when
  // CreateCrop runs in a later one.
  static DebugOptions current;
  return current;
}

// Assigns over the existing object, so references from Current stay valid. Only CropLevel and
// CropType go back to 0; the player and Main::DEBUG_MODE keep their values.
void DebugOptions::ResetForTests() { Current() = DebugOptions(); }

void DebugOptions::DebugMode_ON() { Main::DEBUG_MODE = true; }
void DebugOptions::DebugMode_OFF() { Main::DEBUG_MODE = false; }

void DebugOptions::ClearAllData() {
  // The save gate is not closed here, unlike in ClearAllData_AndQuit, because play goes on and the
  // fresh state may be saved.
  DeleteEveryKey();
  Pool& pool = RuleSupport::GamePool();
  // The crops leave the board at once (they are destroyed at the end of the
  // frame), so their cells are free for the new tomatoes.
  const Entity grid = RuleSupport::GridEntityOf(pool);
  for (Entity e : pool.GetGroup(GameMatcher::Crop())->GetEntities()) {
    // Only a crop that lies on this grid has cells to give back. Any other crop skips this step
    // and is just marked for destruction.
    if (grid.valid() && e.hasGridElement() && e.gridElement().gridEntity == grid)
      GridUtils::Remove(grid, e.gridElement().origin);
    e.isDestroy(true);
  }
  PlayerData& player = Player();
  player.xpLevel = 1;
  player.xpAfterCurrentLevel = 0;
  player.softCurrency = 100;
  // Each tomato goes to its cell when that is bought and free, else to a
  // random free bought cell; with none it is not made.
  for (const IntVector2 wanted : {IntVector2(0, 5), IntVector2(1, 5)}) {
    auto crop = std::make_shared<CropGridData>();
    crop->id = PlayerUtils::TOMATO;
    crop->level = 2;
    crop->fruitAmount = 0;
    crop->timer = 0;
    IntVector2 size;
    // Both tomatoes share one id, so a missing configuration would fail for the second as well:
    // the loop ends, and the rest of the reset still runs.
    try {
      size = CropUtils::GetCropConfig(crop->id).gridSize;
    } catch (const ConfigurationError& e) {
      Platform::Console::LogError(std::string(e.what()) + " No tomato is made.");
      break;
    }
    // The wanted cell is tried first with the crop's configured size, and the random search runs
    // only when it does not fit. The result (-1, -1) means that no cell was found.
    const IntVector2 cell =
        GridUtils::FitsAt(grid, wanted, size) ? wanted : GridUtils::GetRandomEmptyTileWithSize(grid, size);
    if (cell == IntVector2(-1, -1)) {
      Platform::Console::LogWarning("[DebugOptions] The board has no free bought cell for a tomato; none is made.");
      continue;
    }
    crop->gridPosition = cell;
    CropUtils::CreateCropEntity(pool, cell, crop);
  }
  // The configured steps too: a save copies their flags into the player. The
  // running tutorial starts again from its first step.
  const auto& steps = ConfigUtils::config()->tutorials;
  // A running tutorial is given the steps and restarts them itself; without one the flags are
  // cleared by hand, passing over null steps.
  if (auto* tutorial = TutorialController::current()) {
    tutorial->RestartAll(steps);
  } else {
    for (const auto& step : steps)
      if (step) step->isCompleted = false;
  }
  // The entries stay in the map and only their flags turn false.
  for (auto& [id, done] : player.tutorialData) done = false;
  player.crops.clear();
}

void DebugOptions::ClearAllData_AndQuit() {
  // The gate closes before anything is deleted, so that a save set off by the quit cannot write
  // the old data back.
  SaveGate::Close("The data was cleared to quit");
  DeleteEveryKey();
  Platform::Device::Quit();
}

// The amount must not be negative, since the cast to an unsigned type would turn it into a huge
// gain; the callers pass 10, 100 and 1000.
void DebugOptions::AddXpAndOrderIds(int amount) {
  PlayerUtils::AddXp(static_cast<uint64_t>(amount));
  PlayerData& player = Player();
  if (!player.orders) player.orders = std::make_shared<OrdersData>();
  // An id at the top of the integer stays there, as new order ids do.
  player.orders->lastGivenOrderId =
      RuleSupport::ClampToInt(static_cast<long long>(player.orders->lastGivenOrderId) + amount);
}

void DebugOptions::Add10XP() { AddXpAndOrderIds(10); }
void DebugOptions::Add100XP() { AddXpAndOrderIds(100); }
void DebugOptions::Add1000XP() { AddXpAndOrderIds(1000); }

void DebugOptions::CreateCrop() {
  const auto& crops = ConfigUtils::config()->crops;
  std::string id = PlayerUtils::TOMATO;
  // CropType counts along the iteration order of the configured crops, so the default 0 picks the
  // first of them and not the tomato. A negative number, or one at or past the size, leaves the
  // tomato.
  if (CropType >= 0 && static_cast<size_t>(CropType) < crops.size()) id = std::next(crops.begin(), CropType)->first;
  int top = kHighestCropLevel;
  // A configured top below 1 is ignored. This keeps top at 1 or more, which std::clamp needs, as
  // its lower bound may not exceed its upper one. With a top of 8, CropLevel 20 becomes 8 and the
  // default 0 becomes 1.
  if (auto it = crops.find(id); it != crops.end() && it->second.maxLevel >= 1)
    top = std::min(top, it->second.maxLevel);
  CropUtils::BuyCrop(id, std::clamp(CropLevel, 1, top), false);
}

void DebugOptions::UpgradeCrop() {
  // Works on the crop that UiUtils gives as current; CropLevel and CropType play no part.
  CropUtils::UpgradeCrop(UiUtils::Crop::GetCurrentCrop(), 1);
  UiUtils::UpdateContext();
}

void DebugOptions::Add_100000_Coin() { PlayerUtils::EarnSoftCurrency(100000); }

int DebugOptions::SetCoin() const { return Player().softCurrency; }

// Replaces the balance instead of adding to it, then refreshes the UI, which a plain write to the
// player's data does not do.
void DebugOptions::SetCoin(int value) {
  Player().softCurrency = value;
  UiUtils::UpdateContext();
}

void DebugOptions::Add_10000_Items() {
  // The ids are copied first, so the configuration's products are not being iterated while
  // AddRemoveProduct runs.
  std::vector<std::string> ids;
  for (const auto& [id, product] : ConfigUtils::config()->products) ids.push_back(id);
  for (const auto& id : ids) ProductUtils::AddRemoveProduct(id, 10000);
}

namespace {
// Gives null while no ad service is loaded; the interstitial operations then do nothing. The
// rewarded ones go through AdManagerPort instead.
std::shared_ptr<Framework::Advertising::IAdvertising> AdService() {
  return Framework::Services::ServiceLocator::Instance().TryGetService<Framework::Advertising::IAdvertising>();
}
}  // namespace

void DebugOptions::PrepareInterstitial() {
  if (auto ads = AdService()) ads->PrepareInterstitial("INTERSTITIAL");
}
void DebugOptions::ShowInterstitial() {
  if (auto ads = AdService()) ads->ShowInterstitial("INTERSTITIAL", true);
}
void DebugOptions::PrepareRewarded() { AdManagerPort::PrepareRewardedVideo(); }
void DebugOptions::ShowRewarded() {
  // The reward callback only logs, so watching the video through this option grants the player
  // nothing.
  AdManagerPort::ShowRewardedVideo([] { Platform::Console::Log("On Rewarded Reward"); });
}

int DebugOptions::LastGivenOrderId() const {
  const auto& orders = Player().orders;
  // Reading does not create the orders record: a player without one reads as 0. The setter makes
  // the record when it is missing.
  return orders ? orders->lastGivenOrderId : 0;
}

void DebugOptions::LastGivenOrderId(int value) {
  PlayerData& player = Player();
  if (!player.orders) player.orders = std::make_shared<OrdersData>();
  player.orders->lastGivenOrderId = value;
}

void DebugOptions::ResetDailyChallenges_AndQuit() {
  // The save gate stays open here, so the save made on quitting stores the player without a
  // challenge.
  Player().dailyChallenge = nullptr;
  Platform::Device::Quit();
}

void DebugOptions::LogVariant() {
  auto db = RuleSupport::GetDB();
  // A missing store and a missing key both log an empty variant.
  Platform::Console::Log("ABTEST Variant: " + (db ? db->GetString("data_ab", "") : std::string()));
}

// The lookup is exact and case-sensitive. For example, "SetCoin" with "250" stores 250 and gives
// 250, while "SetCoin" alone only reads. "Add10XP" with any value throws before the operation
// runs.
std::optional<int> DebugOptions::Call(const std::string& name, const std::optional<std::string>& value) {
  const auto& table = Table();
  auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == name; });
  if (it == table.end()) throw std::invalid_argument("There is no debug option \"" + name + "\".");
  const Entry& entry = it->second;
  if (entry.run) {
    if (value) throw std::invalid_argument("The debug option \"" + name + "\" takes no value.");
    entry.run(*this);
    return std::nullopt;
  }
  if (value) {
    int v = 0;
    const char* end = value->data() + value->size();
    // The whole text has to be consumed: "12a" stops at the letter and is refused, as are an empty
    // text, a leading space or plus sign, and a number too large for int. "-5" is accepted. The
    // check comes before set, so a refused value changes nothing.
    auto [ptr, ec] = std::from_chars(value->data(), end, v);
    if (ec != std::errc() || ptr != end)
      throw std::invalid_argument("The debug option \"" + name + "\" takes a whole number, not \"" + *value + "\".");
    entry.set(*this, v);
  }
  return entry.get(*this);
}

const std::vector<std::string>& DebugOptions::Names() {
  // Built once from the table, so the returned reference stays valid and the order matches it.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, entry] : Table()) out.push_back(name);
    return out;
  }();
  return names;
}

}  // namespace TarvellGames::Sowmere
