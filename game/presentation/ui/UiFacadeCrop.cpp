// The crop catalogue and the crop info panel: a grown crop, an unidentified
// seed (a level-1 crop grown from an unidentified seed), an unidentified crop,
// the panel's timer and its strip of crop levels.
#include <cstdint>

#include "game/presentation/ui/UiFacade.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/presentation/ui/UiWriter.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"

namespace TarvellGames::Sowmere {

using DataBinding::Core::Value;

namespace {

const Platform::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// Fully transparent, so the spacer items of the level strip take up room without showing a
// picture.
const Platform::Color kClear(0.0f, 0.0f, 0.0f, 0.0f);

// Builds the label handed to each per-level lookup, so a missing entry can be traced to its crop
// and table: id "wheat" with "capacity" gives crop "wheat" capacity.
std::string Table(const std::string& cropId, const char* table) { return "crop \"" + cropId + "\" " + table; }

}  // namespace

void UiFacade::CropEnableItemInfoPanel(const Entity& item) {
  currentCrop = item;
  CropUpdateItemInfoPanel();
  CropUpdateItemInfoPanelTimer();
  AnalyticsUtils::SendUIEvent("plant_info", "ingame_menu");
  Present(MenuType::ItemInfo);
}

// Picks the writer by the component the entity carries; a crop component wins if both are present.
// A dead handle or an entity with neither writes nothing, so the panel keeps its last values.
void UiFacade::CropUpdateItemInfoPanel() {
  if (!currentCrop.valid()) return;
  if (currentCrop.hasCrop()) {
    CropUpdateItemInfoPanelForCrop();
  } else if (currentCrop.hasUnidentifiedCrop()) {
    CropUpdateItemInfoPanelForUnidentifiedCrop();
  }
}

// It can be called directly, so it repeats the checks of the dispatcher. A lookup that throws
// halfway ends the refresh: paths already written keep their new values, later ones their old.
void UiFacade::CropUpdateItemInfoPanelForCrop() {
  Guarded("Crop.UpdateItemInfoPanelForCrop", [this] {
    if (!currentCrop.valid() || !currentCrop.hasCrop() || !currentCrop.crop().data) return;
    const CropGridData crop = *currentCrop.crop().data;
    const CropConfigData& config = CropUtils::GetCropConfig(crop.id);
    const int level = crop.level;
    const bool seed = currentCrop.isUnidentifiedSeed();
    // Looked up before the first write, so a level without a capacity entry leaves the panel
    // untouched instead of half updated.
    const int capacity = RuleSupport::LevelEntry(config.capacity, level, Table(crop.id, "capacity"));
    UiWriter ui("Crop.UpdateItemInfoPanelForCrop");

    std::shared_ptr<Platform::Sprite> image;
    auto& crops = CropVisualFactory::Instance();
    // A seed shows the picture of the unidentified crop, not of crop.id, so the kind that is
    // growing stays hidden. The two image containers are switched as a pair; exactly one is on for
    // any level.
    if (seed) {
      image = crops.GetCropImage(CropUtils::UNIDENTIFIED, 3, false);
      ui.Set("itemInfoPanel.imageContainer.single", true);
      ui.Set("itemInfoPanel.imageContainer.multiple", false);
    } else {
      image = crops.GetCropImage(crop.id, level, false);
      ui.Set("itemInfoPanel.imageContainer.single", level < 2);
      ui.Set("itemInfoPanel.imageContainer.multiple", level > 1);
    }

    // There is still something to wait for while the crop is below level 2 or has room for fruit.
    // With capacity 5, a level 3 crop holding 3 fruits shows the timer, and one holding 5 does
    // not; level 1 shows it whatever the fruit count.
    if (level < 2 || crop.fruitAmount < capacity) {
      // Read once, so the button and the height that makes room for it agree: 758 with the button,
      // 606 without.
      const bool ready = IsRewardedReady();
      ui.Set("itemInfoPanel.accelerateButtonContainer", ready);
      ui.Set("itemInfoPanel.backgroundSize", ready ? Platform::Vector2(600, 758) : Platform::Vector2(600, 606));
      ui.Set("itemInfoPanel.timerContainer", true);
    } else {
      ui.Set("itemInfoPanel.accelerateButtonContainer", false);
      ui.Set("itemInfoPanel.timerContainer", false);
      ui.Set("itemInfoPanel.backgroundSize", Platform::Vector2(600, 606));
    }

    if (seed) {
      auto unidentified = ConfigUtils::config()->unidentifiedCrop;
      // A missing unidentified crop configuration gives an empty title here, whereas the
      // unidentified crop's own panel stops with an error.
      ui.Set("itemInfoPanel.title", unidentified ? unidentified->plantNameWhileIdentifying : std::string());
      ui.Set("itemInfoPanel.fruitInfo", "A budding, unknown plant. What could it be?");
      ui.Set("itemInfoPanel.yieldInfo", "\t");
    } else {
      ui.Set("itemInfoPanel.title", RuleSupport::LevelEntry(config.plantNames, level, Table(crop.id, "plantNames")));
      // A level 3 crop with 2 of 5 fruits reads "2/5"; level 1 gets a blank that replaces the
      // count of the crop shown before.
      ui.Set("itemInfoPanel.fruitInfo",
             level > 1 ? std::to_string(crop.fruitAmount) + "/" + std::to_string(capacity) : std::string(" "));
      ui.Set("itemInfoPanel.yieldInfo", std::to_string(RuleSupport::LevelEntry(config.yield, level, Table(crop.id, "yield"))) + " " +
                                            crop.id + " per " +
                                            std::to_string(RuleSupport::LevelEntry(config.yieldInterval, level,
                                                                   Table(crop.id, "yieldInterval"))) +
                                            " sec");
    }

    // The order of the tests matters: fruit is checked first, so a crop with any fruit is
    // harvestable whatever its level. Without fruit, level 3 waits for harvest, and a level 1 crop
    // that is not a seed falls through to the growing text.
    if (crop.fruitAmount > 0) {
      ui.Set("itemInfoPanel.harvestInfo", "Harvestable!");
    } else if (!seed && level >= 2) {
      ui.Set("itemInfoPanel.harvestInfo", "Wait for harvest!");
    } else if (seed) {
      ui.Set("itemInfoPanel.fruitInfo", " ");
      ui.Set("itemInfoPanel.harvestInfo", " ");
    } else {
      ui.Set("itemInfoPanel.harvestInfo", "Your plant is growing,\nplease wait...");
    }

    // The panel is shared with the unidentified crop, which hides the harvest
    // line and the reward and offers "destroy": a crop writes its own values.
    ui.Set("itemInfoPanel.harvestInfoContainer", true);
    ui.Set("itemInfoPanel.sellButtonContainer", true);
    ui.Set("itemInfoPanel.sellText", "sell");
    ui.Set("itemInfoPanel.rewardInfo", true);
    ui.Set("itemInfoPanel.plantImage", image);
    ui.Set("itemInfoPanel.reward",
           static_cast<int32_t>(RuleSupport::LevelEntry(config.sellReward, level, Table(crop.id, "sellReward"))));
    // The strip runs under its own guard, so a failure there is logged under its own name and the
    // panel values above stay written.
    CropUpdateCropLevelsForInfoPanel();
  });
}

void UiFacade::CropUpdateItemInfoPanelForUnidentifiedCrop() {
  Guarded("Crop.UpdateItemInfoPanelForUnidentifiedCrop", [this] {
    if (!currentCrop.valid() || !currentCrop.hasUnidentifiedCrop() || !currentCrop.unidentifiedCrop().data) return;
    const UnidentifiedCropData data = *currentCrop.unidentifiedCrop().data;
    auto config = ConfigUtils::config()->unidentifiedCrop;
    // Thrown before the writer exists, so no path changes; the guard logs it and the caller sees
    // nothing.
    if (!config) throw std::out_of_range("the unidentified crop is not configured");
    UiWriter ui("Crop.UpdateItemInfoPanelForUnidentifiedCrop");
    ui.Set("itemInfoPanel.accelerateButtonContainer", false);
    ui.Set("itemInfoPanel.harvestInfoContainer", false);
    ui.Set("itemInfoPanel.timerContainer", currentCrop.isUnidentifiedSeed());
    ui.Set("itemInfoPanel.imageContainer.single", true);
    // The cropLevels paths are not written for this kind of crop and keep the strip of the last
    // crop shown.
    ui.Set("itemInfoPanel.imageContainer.multiple", false);
    ui.Set("itemInfoPanel.title", RuleSupport::LevelEntry(config->plantNames, data.level, "the unidentified crop's plantNames"));
    ui.Set("itemInfoPanel.plantImage", CropVisualFactory::Instance().GetCropImage(data.id, data.level, false));
    ui.Set("itemInfoPanel.sellButtonContainer", true);
    ui.Set("itemInfoPanel.sellText", "destroy");
    ui.Set("itemInfoPanel.rewardInfo", false);
    // A fixed text, because the timer refresh handles entities with a crop component only and
    // would not fill this path.
    ui.Set("itemInfoPanel.timer", "??:??");
    ui.Set("itemInfoPanel.backgroundSize", Platform::Vector2(599, 600));
    ui.Set("itemInfoPanel.yieldInfo", "A strange seed. Merge it and maybe something will happen?");
    // The reward and harvest parts are hidden above, yet their values are overwritten too, so
    // nothing from an earlier crop remains in them.
    ui.Set("itemInfoPanel.reward", static_cast<int32_t>(0));
    ui.Set("itemInfoPanel.fruitInfo", "\t");
    ui.Set("itemInfoPanel.harvestInfo", "\t");
  });
}

// Writes the timer text alone, so it can be refreshed without rebuilding the panel. Whether the
// timer is visible is decided by the panel refresh.
void UiFacade::CropUpdateItemInfoPanelTimer() {
  Guarded("Crop.UpdateItemInfoPanelTimer", [this] {
    if (!currentCrop.valid() || !currentCrop.hasCrop() || !currentCrop.crop().data) return;
    const float seconds = CropUtils::GetRemainingFillTime(*currentCrop.crop().data);
    UiWriter ui("Crop.UpdateItemInfoPanelTimer");
    ui.Set("itemInfoPanel.timer", UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(seconds)));
  });
}

// Item k stands for crop level k + 1, so the strip starts at level 2. With maxLevel 5, items 1 to
// 4 are the pictures of levels 2 to 5, and items 0 and 5 are spacers.
void UiFacade::CropUpdateCropLevelsForInfoPanel() {
  Guarded("Crop.UpdateCropLevelsForInfoPanel", [this] {
    if (!currentCrop.valid() || !currentCrop.hasCrop() || !currentCrop.crop().data) return;
    const CropGridData crop = *currentCrop.crop().data;
    const CropConfigData& config = CropUtils::GetCropConfig(crop.id);
    const int level = crop.level;
    const int maxLevel = config.maxLevel;
    const int discovered = CropUtils::GetDiscoveredLevel(crop.id);
    const std::string prefix = "itemInfoPanel.cropLevels.item";

    // Items 0 and maxLevel are empty spacers that let the strip centre its ends.
    std::vector<std::string> list;
    // The base makes up for the leading spacer. At level 3 the list starts with item 1, the active
    // item is second, and 570 - 3 * 190 = 0. At level 2 item 0 comes first, the active item is
    // again second, and 380 - 2 * 190 = 0.
    float baseOffset = 570.0f;
    if (level == 1 || level == 2) {
      list.push_back(ItemPath(prefix, 0));
      baseOffset = 380.0f;
    }
    for (int k = 1; k <= maxLevel - 1; ++k) list.push_back(ItemPath(prefix, k));
    if (level == maxLevel) list.push_back(ItemPath(prefix, maxLevel));
    if (list.empty()) return;

    UiWriter ui("Crop.UpdateCropLevelsForInfoPanel");
    ui.Set("itemInfoPanel.cropLevels.content", JoinList(list));
    auto& crops = CropVisualFactory::Instance();
    // Every item is written, also a spacer the current list leaves out, so it is ready when a
    // level change brings it in.
    for (int k = 0; k <= maxLevel; ++k) {
      const std::string item = ItemPath(prefix, k);
      // Whether an index is a spacer depends on the crop: item 3 is one for maxLevel 3 but a
      // picture for maxLevel 5. The colour is therefore set in both cases, clear here and white
      // below.
      if (k == 0 || k == maxLevel) {
        ui.Set(item + ".image.color", kClear);
        ui.Set(item + ".state", "unlocked");
        continue;
      }
      ui.Set(item + ".image.color", kWhite);
      // The current level is enlarged and never tested against the discovered level, so it cannot
      // appear locked.
      if (k + 1 == level) {
        ui.Set(item + ".image.scale", Platform::Vector3(1.4f, 1.4f, 1.0f));
        ui.Set(item + ".state", "active");
      } else {
        ui.Set(item + ".image.scale", Platform::Vector3(1.0f, 1.0f, 1.0f));
        // With discovered level 3 and current level 2, item 2 (level 3) is unlocked and item 3
        // (level 4) is locked, its tint replacing the white set above.
        if (k + 1 > discovered) {
          ui.Set(item + ".state", "locked");
          ui.Set(item + ".image.color", lockedImageColor);
        } else {
          ui.Set(item + ".state", "unlocked");
        }
      }
      ui.Set(item + ".image", crops.GetCropImage(crop.id, k + 1, false));
      // The label is one below the crop level: the picture of level 2 is marked "1".
      ui.Set(item + ".text", std::to_string(k));
    }
    // Each level moves the strip 190 further left: from level 3 to 4 the position goes from 0 to
    // -190.
    ui.Set("itemInfoPanel.cropLevels.contentPosition",
           Platform::Vector2(baseOffset - static_cast<float>(level) * 190.0f, 0.0f));
  });
}

void UiFacade::CropUpdateCropCatalogue() {
  Guarded("Crop.UpdateCropCatalogue", [] {
    const auto& crops = ConfigUtils::config()->crops;
    if (crops.empty()) return;
    const std::string prefix = "catalogue.item";
    std::vector<std::string> list;
    for (size_t i = 0; i < crops.size(); ++i) list.push_back(ItemPath(prefix, i));
    UiWriter ui("Crop.UpdateCropCatalogue");
    ui.Set("catalogue.content", JoinList(list));
    auto& visuals = CropVisualFactory::Instance();
    // Counts along with the map so each crop gets the path listed at its position; both loops go
    // through the same container in the same order.
    size_t i = 0;
    for (const auto& [id, config] : crops) {
      const std::string item = list[i++];
      ui.Set(item + ".id", id);
      ui.Set(item + ".image", visuals.GetFruitImage(id));
      ui.Set(item + ".type", "crop");
      // Each branch writes just the paths its state needs: a locked item may keep an old price,
      // and an unlocked one an old unlockLevel. Readers must go by the state.
      if (CropUtils::IsCropInStock(id)) {
        // Cost and stock level are both taken from the level 1 entry. A crop lacking it stops the
        // loop, and the items after it keep their earlier values.
        ui.Set(item + ".price", static_cast<int32_t>(RuleSupport::LevelEntry(config.purchaseCost, 1, Table(id, "purchaseCost"))));
        ui.Set(item + ".state", "unlocked");
        ui.Set(item + ".image.color", kWhite);
      } else {
        ui.Set(item + ".desc", "locked");
        ui.Set(item + ".state", "locked");
        ui.Set(item + ".image.color", lockedImageColor);
        ui.Set(item + ".unlockLevel", static_cast<int32_t>(RuleSupport::LevelEntry(config.stockLevel, 1, Table(id, "stockLevel"))));
      }
      // The kind and the id travel together, for locked items as well.
      ui.Set(item + ".data", std::vector<std::string>{"crop", id});
    }
  });
}

}  // namespace TarvellGames::Sowmere
