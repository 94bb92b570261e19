// The panels of animal pens, buildings and decorations.
#include <cmath>
#include <cstdint>

#include "game/presentation/ui/UiFacade.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/presentation/ui/UiWriter.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/DecorationUtils.h"
#include "game/simulation/rules/ProductUtils.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"

namespace TarvellGames::Sowmere {

namespace {

// The engine's approximate float comparison: equal within a millionth of the
// larger magnitude, or within a few of the smallest float steps near zero.
bool Approximately(float a, float b) {
  // This is the smallest positive float. Without the floor built from it, two zeros would fail the
  // strict comparison below, since 0 < 0 is false.
  const float kEpsilon = 1.401298e-45f;
  // Against 0 the relative part can't be met by a nonzero value, so a timer of 0.001 still differs
  // from 0; only magnitudes below about 1.1e-44 count as equal to it.
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

Platform::TimeSpan Seconds(float seconds) { return UiFormats::SecondsToTimeSpan(seconds); }

// Builds the label for errors about a configuration table; kind "animal", id "x" and table
// "capacity" give: animal "x" capacity.
std::string Table(const char* kind, const std::string& id, const char* table) {
  return std::string(kind) + " \"" + id + "\" " + table;
}

// A share of a whole; a whole of 0 (a configuration without the duration)
// counts as done rather than dividing by zero.
float Progress(float part, float whole) { return whole == 0.0f ? 1.0f : part / whole; }

}  // namespace

// ---- Animal

void UiFacade::AnimalEnableInfoPanel(const Entity& item) {
  // The entity must be stored first, because the update takes no argument and reads currentAnimal.
  // The values are written before the menu is presented, and the menu is presented even when the
  // update returns early.
  currentAnimal = item;
  AnimalUpdateInfoPanel();
  Present(MenuType::AnimalInfo);
}

// Rebuilds the whole panel from currentAnimal, so it can be called again whenever the pen changes.
// With no valid animal entity or no data it writes nothing and the panel keeps its earlier values.
void UiFacade::AnimalUpdateInfoPanel() {
  Guarded("Animal.UpdateInfoPanel", [this] {
    if (!currentAnimal.valid() || !currentAnimal.hasAnimal() || !currentAnimal.animal().data) return;
    // A copy, so everything below is computed from one state of the pen.
    const AnimalGridData pen = *currentAnimal.animal().data;
    const AnimalConfigData& config = AnimalUtils::GetAnimalConfig(pen.id);
    const int level = pen.level;
    // Here a is the seconds one feeding lasts, p the seconds per product and c the most products
    // the pen holds, each for the pen's level.
    const int a = RuleSupport::LevelEntry(config.activeInterval, level, Table("animal", pen.id, "activeInterval"));
    const int p = RuleSupport::LevelEntry(config.productInterval, level, Table("animal", pen.id, "productInterval"));
    const int c = RuleSupport::LevelEntry(config.capacity, level, Table("animal", pen.id, "capacity"));

    // Food left; a pen that is not eating (timer at 0) shows an empty meter.
    const float foodLeft = static_cast<float>(a) - pen.generalTimer;
    // With a = 120 and a timer of 30 the meter is 90 / 120 = 0.75. An interval of 0 gives 0
    // instead of a division by zero, and a timer past the interval gives a negative value.
    float meter = 0.0f;
    if (!Approximately(pen.generalTimer, 0.0f)) meter = a == 0 ? 0.0f : foodLeft / static_cast<float>(a);

    // 150 gives "2 minutes 30 seconds" and 45 gives just "45 seconds"; a part that is zero is left
    // out.
    const std::string minutes = p >= 60 ? std::to_string(p / 60) + " minutes " : std::string();
    const std::string seconds = p % 60 != 0 ? std::to_string(p % 60) + " seconds" : std::string();
    const std::string sentence =
        foodLeft > 0.0f ? "1 " + config.productId + " every " + minutes + seconds : std::string("Out of food");

    UiWriter ui("Animal.UpdateInfoPanel");
    // The low panel has no room for a button below the details; it stays at 685 only when the pen
    // is full.
    int height = 685;
    if (pen.productAmount < c) {
      // The test is <= 0 because the meter goes negative once the timer has passed the interval. A
      // pen under construction can't be fed, so it takes the other branch whatever its meter says.
      if (!pen.isUnderConstruction && meter <= 0.0f) {
        ui.Set("animalInfoPanel.feedButtonContainer", true);
        ui.Set("animalInfoPanel.accelerateButtonContainer", false);
      } else {
        ui.Set("animalInfoPanel.feedButtonContainer", false);
        // Shown only while a video can be watched; never left over from an earlier state.
        ui.Set("animalInfoPanel.accelerateButtonContainer", IsRewardedReady());
      }
      height = 880;
    } else {
      ui.Set("animalInfoPanel.feedButtonContainer", false);
      ui.Set("animalInfoPanel.accelerateButtonContainer", false);
    }
    ui.Set("animalInfoPanel.backgroundSize", Platform::Vector2(599.0f, static_cast<float>(height)));
    ui.Set("animalInfoPanel.title", RuleSupport::LevelEntry(config.penNames, level, Table("animal", pen.id, "penNames")));

    std::string yieldText = sentence;
    // generalTimer has two meanings: seconds since feeding for a finished pen, seconds built so
    // far for one under construction. It is therefore subtracted from constructionTime here; 300 -
    // 120 leaves 180 seconds, shown as "03:00".
    if (pen.isUnderConstruction) {
      ui.Set("animalInfoPanel.harvestableText.active", true);
      ui.Set("animalInfoPanel.productinfo.active", false);
      ui.Set("animalInfoPanel.harvestableText.text", "Under Construction");
      ui.Set("animalInfoPanel.timerContainer", true);
      ui.Set("animalInfoPanel.produceTimeLeftText",
             UiFormats::FormatTime(Seconds(static_cast<float>(config.constructionTime) - pen.generalTimer)));
      // Replaces the production sentence, which was worked out from the feeding time and doesn't
      // apply yet.
      yieldText = " ";
    } else {
      // Both branches write the same set of paths, so a panel that showed construction before is
      // fully switched back.
      ui.Set("animalInfoPanel.harvestableText.active", pen.productAmount > 0);
      ui.Set("animalInfoPanel.productinfo.active", true);
      ui.Set("animalInfoPanel.harvestableText.text", "Harvestable");
      // The countdown is hidden once the pen is full or inactive, as no next product is on its
      // way.
      ui.Set("animalInfoPanel.timerContainer", pen.isActive && pen.productAmount < c);
      // The time to the next product, not to a full pen: p = 60 and productTimer = 15.4 leave 44.6
      // seconds, shown as "00:44".
      ui.Set("animalInfoPanel.produceTimeLeftText",
             UiFormats::FormatTime(Seconds(static_cast<float>(p) - pen.productTimer)));
    }

    auto& products = ProductVisualFactory::Instance();
    ui.Set("animalInfoPanel.image", AnimalVisualFactory::Instance().GetPreviewSprite(pen.id, level));
    ui.Set("animalInfoPanel.reward",
           "+" + std::to_string(RuleSupport::LevelEntry(config.sellReward, level, Table("animal", pen.id, "sellReward"))));
    ui.Set("animalInfoPanel.infotext", config.description);
    ui.Set("animalInfoPanel.productAmountText", std::to_string(pen.productAmount) + "/" + std::to_string(c));
    ui.Set("animalInfoPanel.yieldInfo", yieldText);
    ui.Set("animalInfoPanel.foodTypeImage", products.GetProductImage(config.animalFeed));
    ui.Set("animalInfoPanel.productTypeImage", products.GetProductImage(config.productId));
    ui.Set("animalInfoPanel.foodCostText",
           static_cast<int32_t>(RuleSupport::LevelEntry(config.feedCost, level, Table("animal", pen.id, "feedCost"))));
    ui.Set("animalInfoPanel.foodMeter", meter);
  });
}

// ---- Building

void UiFacade::BuildingEnableBuildingPanel(const Entity& item) {
  // Must be set before the update, which ignores any building other than currentBuilding. Unlike
  // the animal panel, the menu is presented first and filled afterwards.
  currentBuilding = item;
  AnalyticsUtils::SendUIEvent("building_info", "ingame_menu");
  Present(MenuType::Building);
  BuildingUpdateBuildingMenu(item);
}

// Fills the menu for one building and may be called for any of them: one that isn't on display is
// dropped by the first check, so it can't overwrite the open menu. Recipes are handled in two
// passes, first choosing the slots to list, then writing each slot.
void UiFacade::BuildingUpdateBuildingMenu(const Entity& building) {
  Guarded("Building.UpdateBuildingMenu", [&] {
    if (!(building == currentBuilding) || !building.valid() || !building.hasBuilding() || !building.building().data)
      return;
    const BuildingGridData data = *building.building().data;
    const BuildingConfigData& config = BuildingUtils::GetBuildingConfig(data.id);
    const int level = data.level;
    UiWriter ui("Building.UpdateBuildingMenu");
    ui.Set("building.reward",
           static_cast<int32_t>(RuleSupport::LevelEntry(config.sellPrice, level, Table("building", data.id, "sellPrice"))));
    ui.Set("building.popup.title", RuleSupport::LevelEntry(config.names, level, Table("building", data.id, "names")));
    // Needs both a video to watch and something to speed up, either the construction or a running
    // recipe.
    ui.Set("building.accelerateButtonContainer",
           IsRewardedReady() && (data.isUnderConstruction || data.activeRecipe != nullptr));

    if (data.isUnderConstruction) {
      ui.Set("building.popup.panelSize", static_cast<int32_t>(1150));
      ui.Set("building.popup.state", "construction");
      // Construction shows the level 1 sprite whatever the level. The return leaves the recipe
      // list as it was, and the remaining time is written by WriteBuildingTimers.
      ui.Set("building.popup.image", BuildingVisualFactory::Instance().GetBuildingSprite(data.id, 1));
      return;
    }

    ui.Set("building.popup.state", "ready");
    // Rows of the recipe table are levels and columns are slots: level 3 reads row 2, and levels
    // below 1 read row 0. WriteBuildingTimers derives the row the same way, and the two must agree
    // or the timer lands on the wrong slot.
    const int row = level < 1 ? 0 : level - 1;
    if (row >= config.recipes.GetLength(0))
      throw std::out_of_range(Table("building", data.id, "recipes") + " has no row for level " +
                              std::to_string(level));
    const int slots = config.recipes.GetLength(1);
    const std::string prefix = "building.popup.list.item";
    // Keeps the first pass's decision per slot, so the second pass fills in exactly the slots that
    // were listed.
    std::vector<bool> listed(static_cast<size_t>(slots), false);
    std::vector<std::string> list;
    for (int k = 0; k < slots; ++k) {
      const RecipeData& recipe = config.recipes(row, k);
      // A slot without inputs is blank and stays out. Otherwise the first input alone decides, and
      // it must be a crop the player's level has in stock.
      if (!recipe.inputId.empty() && CropUtils::IsCropInStock(recipe.inputId[0])) {
        listed[static_cast<size_t>(k)] = true;
        // The path keeps the column number, so the list can have gaps: with slots 0 and 2 listed
        // it reads "building.popup.list.item.0,building.popup.list.item.2".
        list.push_back(ItemPath(prefix, k));
      }
    }
    // An empty list is the empty text.
    ui.Set("building.popup.list", JoinList(list));

    auto& products = ProductVisualFactory::Instance();
    for (int k = 0; k < slots; ++k) {
      const RecipeData& recipe = config.recipes(row, k);
      const std::string item = ItemPath(prefix, k);
      bool selectable = true;
      // An unlisted slot skips the details but still gets the two writes at the end of the loop,
      // which clear a "crafting" state left from an earlier building.
      if (listed[static_cast<size_t>(k)]) {
        const std::string what = "recipe " + std::to_string(recipe.id) + " of building \"" + data.id + "\"";
        const std::string& input = RuleSupport::LevelEntry(recipe.inputId, 1, what + " inputId");
        const std::string& output = RuleSupport::LevelEntry(recipe.outputId, 1, what + " outputId");
        const int inputAmount = RuleSupport::LevelEntry(recipe.inputAmount, 1, what + " inputAmount");
        const int outputAmount = RuleSupport::LevelEntry(recipe.outputAmount, 1, what + " outputAmount");
        ui.Set(item + ".title", ProductUtils::GetProductConfig(output).name);
        ui.Set(item + ".inputAmount", static_cast<int32_t>(inputAmount));
        ui.Set(item + ".createText", "Create x" + std::to_string(outputAmount));
        ui.Set(item + ".inputImage", products.GetProductImage(input));
        ui.Set(item + ".outputImage", products.GetProductImage(output));
        // A copy of its own, so the bound value doesn't point into the configuration.
        ui.Set(item + ".recipe", std::make_shared<RecipeData>(recipe));
        // Written as text, not as a bool. Stock equal to the needed amount is enough: 4 of 4 gives
        // "true", 3 of 4 gives "false".
        ui.Set(item + ".craftableState", ProductUtils::GetNumberOfProduct(input) < inputAmount ? "false" : "true");
        // One recipe runs at a time. Its slot becomes "crafting", gets its timer and skips the
        // writes at the end of the loop, so its isSelectable is left alone; every other listed
        // slot becomes unselectable.
        if (data.activeRecipe) {
          if (data.activeRecipe->id == recipe.id) {
            ui.Set(item + ".state", "crafting");
            // Calls the helper directly because this code already runs inside Guarded.
            WriteBuildingTimers(building, data.activeRecipe);
            continue;
          }
          selectable = false;
        }
      }
      ui.Set(item + ".isSelectable", selectable);
      ui.Set(item + ".state", "selectable");
    }
    // Only the bakery shrinks, and only with fewer than three listed recipes: two give 770, three
    // give 1400. Other buildings use 1400 even with an empty list.
    const bool smallBakery = data.id == "bakery" && list.size() < 3;
    ui.Set("building.popup.panelSize", static_cast<int32_t>(smallBakery ? 770 : 1400));
  });
}

// The guarded way in for refreshing just the timer, without rebuilding the recipe list.
void UiFacade::BuildingUpdateBuildingMenuTimer(const Entity& building, const std::shared_ptr<RecipeData>& recipe) {
  Guarded("Building.UpdateBuildingMenuTimer", [&] { WriteBuildingTimers(building, recipe); });
}

// Writes the remaining time and progress of either the construction or the given recipe. It
// repeats the menu's check of the building because the timer update can reach it with one that
// isn't on display.
void UiFacade::WriteBuildingTimers(const Entity& building, const std::shared_ptr<RecipeData>& recipe) {
  if (!(building == currentBuilding) || !building.valid() || !building.hasBuilding() || !building.building().data)
    return;
  const BuildingGridData data = *building.building().data;
  const BuildingConfigData& config = BuildingUtils::GetBuildingConfig(data.id);
  UiWriter ui("Building.UpdateBuildingMenuTimer");
  // Construction comes first and ignores the recipe, which may be null. With a total of 600 and a
  // timer of 150 the text is "07:30" and the progress 0.25.
  if (data.isUnderConstruction) {
    const float total = static_cast<float>(config.constructionTime);
    ui.Set("building.popup.timer", UiFormats::FormatTime(Seconds(total - data.timer)));
    ui.Set("building.popup.timerProgress", Progress(data.timer, total));
    return;
  }
  if (!recipe) return;
  const int row = data.level < 1 ? 0 : data.level - 1;
  // The slot is found by recipe id, since the recipe passed in may be a copy; without a match it
  // stays 0.
  int slot = 0;
  if (row < config.recipes.GetLength(0)) {
    for (int k = 0; k < config.recipes.GetLength(1); ++k) {
      if (config.recipes(row, k).id == recipe->id) {
        slot = k;
        break;
      }
    }
  }
  // Left for the units still to make: requiredTime x activeAmount - timer.
  const float required = static_cast<float>(recipe->requiredTime);
  // The text covers the whole batch and the progress only the current unit: 60 seconds each, 3
  // units and a timer of 20 leave 160 seconds, "02:40", with progress 20 / 60.
  const float left = required * static_cast<float>(data.activeAmount) - data.timer;
  const std::string item = ItemPath("building.popup.list.item", slot);
  ui.Set(item + ".timer", UiFormats::FormatTime(Seconds(left)));
  ui.Set(item + ".timerProgress", Progress(data.timer, required));
}

// ---- Decoration

void UiFacade::DecorationEnableInfoPanel(const Entity& item) {
  // Stored before the update, which reads it, and presented only after the texts are written.
  currentDecoration = item;
  DecorationUpdateInfoPanel();
  Present(MenuType::DecorationInfo);
}

void UiFacade::DecorationUpdateInfoPanel() {
  Guarded("Decoration.UpdateInfoPanel", [this] {
    if (!currentDecoration.valid() || !currentDecoration.hasDecoration() || !currentDecoration.decoration().data)
      return;
    // The id is all that is needed from the entity; everything shown comes from the configuration,
    // so there is no level or timer to follow.
    const std::string id = currentDecoration.decoration().data->id;
    const DecorationConfigData& config = DecorationUtils::GetDecorationConfig(id);
    UiWriter ui("Decoration.UpdateInfoPanel");
    ui.Set("decoration.popup.title", config.name);
    ui.Set("decoration.popup.image", DecorationVisualFactory::Instance().GetDecorationSprite(id));
    ui.Set("decoration.popup.reward", "+" + std::to_string(config.sellPrice));
    ui.Set("decoration.popup.infotext", config.description);
  });
}

}  // namespace TarvellGames::Sowmere
