/*
 * Turns the game's balance JSON into plain structs, from single crops, buildings and orders up to
 * ConfigData, which gathers them. Each struct names its members in a SOWMERE_RECORD list, and the
 * single values go through the RecordJson::ReadScalar overloads, which refuse a value of the wrong
 * kind with a RecordError. Nested structs, lists and dictionaries follow the nesting of the JSON.
 * The structs hold data and check no relation between their fields, so the code that uses them
 * must check list lengths and looked-up ids itself.
 */
#pragma once
// The balance records read from the JSON resources under "Data/". Field names
// are the JSON keys. The four item configurations are values: reading one out
// of its dictionary gives a copy, so changing it changes nothing in the
// configuration.
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/records/Array2D.h"
#include "game/simulation/records/RecordJson.h"
#include "platform/core/Math.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/Task.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Sowmere {

// Maps a JSON object's keys to records of one type. If an object repeats a key, RecordJson::Parse
// keeps the key's first place and its last value: {"a":1,"b":2,"a":3} arrives as a = 3, then b =
// 2.
template <class T>
using Dictionary = Platform::OrderedMap<std::string, T>;

struct DataABTestVariant {
  std::string folder;
  // The member name doubles as the JSON key, so a change of spelling here needs the same change in
  // the resource.
  std::vector<std::string> effectedJsons;
  // The macro knows only the members named in its list. A new member must be both declared and
  // listed, or the JSON side passes it by, as it does TutorialData::loop.
  SOWMERE_RECORD(FIELD(folder) FIELD(effectedJsons))
};

// testVariant and defaultFolder are free texts. Nothing here ties testVariant to a key of
// variants, so a lookup must allow for a name that is not there.
struct DataABTestConfig {
  std::string defaultFolder;
  bool testModeEnabled = false;
  std::string testVariant;
  Dictionary<DataABTestVariant> variants;
  SOWMERE_RECORD(FIELD(defaultFolder) FIELD(testModeEnabled) FIELD(testVariant) FIELD(variants))
};

// The lists are separate vectors whose lengths are not held to maxLevel or to each other. With
// maxLevel 3 and two entries in yield, index 2 is past the end, so check an index against the very
// list it reads.
struct CropConfigData {
  std::string id;
  std::string type;
  int maxLevel = 0;
  // Both parts must be whole numbers: 2.0 is read as 2, while 2.5 or null is refused. A part that
  // is left out keeps the value of a default IntVector2.
  IntVector2 gridSize;
  std::vector<int> yield;
  std::vector<int> yieldInterval;
  std::vector<int> capacity;
  std::vector<float> seedPercentage;
  std::vector<int> quickGrowCost;
  std::vector<int> purchaseCost;
  std::vector<int> stockLevel;
  std::vector<int> sellReward;
  std::vector<std::string> plantNames;
  std::string resourceKey;
  SOWMERE_RECORD(FIELD(id) FIELD(type) FIELD(maxLevel) FIELD(gridSize) FIELD(yield) FIELD(yieldInterval)
                     FIELD(capacity) FIELD(seedPercentage) FIELD(quickGrowCost) FIELD(purchaseCost)
                         FIELD(stockLevel) FIELD(sellReward) FIELD(plantNames) FIELD(resourceKey))
};

struct UnidentifiedCropConfigData {
  int maxLevel = 0;
  std::vector<int> sellReward;
  std::vector<std::string> plantNames;
  std::string plantNameWhileIdentifying;
  std::string resourceKey;
  // Two lookups lead to a ratio: the outer key picks an inner dictionary, whose own key picks the
  // whole number.
  Dictionary<Dictionary<int>> ratiosForHighestUnlocked;
  SOWMERE_RECORD(FIELD(maxLevel) FIELD(sellReward) FIELD(plantNames) FIELD(plantNameWhileIdentifying)
                     FIELD(resourceKey) FIELD(ratiosForHighestUnlocked))
};

struct RecipeData {
  int id = 0;
  std::vector<std::string> inputId;
  std::vector<std::string> outputId;
  std::vector<int> inputAmount;
  std::vector<int> outputAmount;
  int requiredTime = 0;
  SOWMERE_RECORD(FIELD(id) FIELD(inputId) FIELD(outputId) FIELD(inputAmount) FIELD(outputAmount)
                     FIELD(requiredTime))
  // "input={first input id}, output={first output id}".
  std::string ToString() const;
  // Compares all the members, including any added later. Array2D's own comparison needs it to
  // compare two recipe tables cell by cell.
  bool operator==(const RecipeData&) const = default;
};

struct BuildingConfigData {
  std::string id;
  IntVector2 gridSize;
  // A whole number outside the 32-bit range, such as 3000000000, is refused at reading and never
  // wraps to a negative cost.
  int purchaseCost = 0;
  int constructionTime = 0;
  // The table is rectangular, so each level has the same number of slots. With 3 slots a level,
  // slot 1 of level 2 is at(1, 1), stored at 1 * 3 + 1 = 4. Passing the level itself reads the
  // next level's row, or throws std::out_of_range at the last one; a default table is 0 by 0 and
  // throws for any index.
  Array2D<RecipeData> recipes;  // [level - 1, recipe slot]
  int unlockLevel = 0;
  std::vector<int> sellPrice;
  int maxLevel = 0;
  std::vector<std::string> names;
  SOWMERE_RECORD(FIELD(id) FIELD(gridSize) FIELD(purchaseCost) FIELD(constructionTime) FIELD(recipes)
                     FIELD(unlockLevel) FIELD(sellPrice) FIELD(maxLevel) FIELD(names))
};

struct AnimalConfigData {
  std::string id;
  std::string name;
  std::string description;
  IntVector2 gridSize;
  int purchaseCost = 0;
  int unlockLevel = 0;
  int maxLevel = 0;
  int constructionTime = 0;
  std::vector<int> productInterval;
  std::vector<int> activeInterval;
  std::vector<int> capacity;
  std::vector<int> sellReward;
  std::vector<int> feedCost;
  std::vector<std::string> penNames;
  std::string animalFeed;
  std::string productId;
  std::string resourceKey;
  SOWMERE_RECORD(FIELD(id) FIELD(name) FIELD(description) FIELD(gridSize) FIELD(purchaseCost) FIELD(unlockLevel)
                     FIELD(maxLevel) FIELD(constructionTime) FIELD(productInterval) FIELD(activeInterval)
                         FIELD(capacity) FIELD(sellReward) FIELD(feedCost) FIELD(penNames) FIELD(animalFeed)
                             FIELD(productId) FIELD(resourceKey))
};

struct DecorationConfigData {
  std::string id;
  std::string name;
  std::string description;
  IntVector2 gridSize;
  int purchaseCost = 0;
  int unlockLevel = 0;
  // A single number here, whereas BuildingConfigData::sellPrice is a list, so the same key takes a
  // different JSON shape in the two records.
  int sellPrice = 0;
  SOWMERE_RECORD(FIELD(id) FIELD(name) FIELD(description) FIELD(gridSize) FIELD(purchaseCost) FIELD(unlockLevel)
                     FIELD(sellPrice))
};

struct ProductConfigData {
  std::string id;
  std::string name;
  std::string type;
  int unlockForOrdersAtOrderNumber = 0;
  // These floats accept whole and fractional JSON numbers. One too large for a float is held at
  // the largest float of its sign, so 1e39 does not become infinity.
  float capacityModifier = 0;
  float rewardGold = 0;
  float includeChance = 0;
  float periodCoefficient = 0;
  float amplitudeCoefficient = 0;
  SOWMERE_RECORD(FIELD(id) FIELD(name) FIELD(type) FIELD(unlockForOrdersAtOrderNumber) FIELD(capacityModifier)
                     FIELD(rewardGold) FIELD(includeChance) FIELD(periodCoefficient) FIELD(amplitudeCoefficient))
};

struct GridConfigData {
  IntVector2 gridSize;
  // Unlike gridSize, these vectors take fractions such as 0.5. A part that is left out keeps the
  // default of Vector2, but one given as null is refused.
  Platform::Vector2 tileSize;
  Platform::Vector2 spacing;
  Platform::Vector2 gridCenter;
  std::vector<int> tierPrices;
  int unlocksLevel = 0;
  SOWMERE_RECORD(FIELD(gridSize) FIELD(tileSize) FIELD(spacing) FIELD(gridCenter) FIELD(tierPrices)
                     FIELD(unlocksLevel))
};

struct OrdersConfigData {
  std::vector<int> cooldowns;
  int everyNthOrderFailsafe = 0;
  int everyNthOrderWeighted = 0;
  float logA = 0, logB = 0;
  float linM = 0, linB = 0;
  float expoA = 0, expoM = 0, expoB = 0;
  std::vector<float> rewardXp;
  std::vector<float> xpForNextLevel;
  std::vector<std::string> stories;
  SOWMERE_RECORD(FIELD(cooldowns) FIELD(everyNthOrderFailsafe) FIELD(everyNthOrderWeighted) FIELD(logA) FIELD(logB)
                     FIELD(linM) FIELD(linB) FIELD(expoA) FIELD(expoM) FIELD(expoB) FIELD(rewardXp)
                         FIELD(xpForNextLevel) FIELD(stories))
};

struct DailyChallengeConfigData {
  int dailyChallengesStartLevel = 0;
  // Rows may differ in length, unlike those of an Array2D, so take the size of the row being read
  // and not that of the first.
  std::vector<std::vector<float>> amountChances;
  std::vector<int> xpRewards;
  std::vector<int> cropWeights;
  std::vector<std::vector<int>> levelWeights;
  Dictionary<float> rewardSaleModifier;
  SOWMERE_RECORD(FIELD(dailyChallengesStartLevel) FIELD(amountChances) FIELD(xpRewards) FIELD(cropWeights)
                     FIELD(levelWeights) FIELD(rewardSaleModifier))
};

// The ad rules (the advertising side reads them).
struct AdRule {
  int completedOrdersThreshold = 0;
  int orderThreshold = 0;
  int storeThreshold = 0;
  int timeLimit = 0;
  SOWMERE_RECORD(FIELD(completedOrdersThreshold) FIELD(orderThreshold) FIELD(storeThreshold) FIELD(timeLimit))
};

struct AdsConfigData {
  int initialCompletedOrderLimit = 0;
  // Only JSON true and false are read; 0, 1 or the text "true" raises a RecordError.
  bool showInterstitialAfterFirstOrderOfSession = false;
  std::vector<AdRule> adRules;
  SOWMERE_RECORD(FIELD(initialCompletedOrderLimit) FIELD(showInterstitialAfterFirstOrderOfSession) FIELD(adRules))
};

// One step of the tutorial script ("Data/tutorial").
struct TutorialData {
  std::string id;
  std::string type;
  int step = 0;
  std::vector<std::string> conditions;
  bool showHighlight = false;
  // Each rectangle is reset before its parts are read, so a part missing from the JSON takes the
  // default of Rect and not an earlier value.
  std::vector<Platform::UI::Rect> highlightRects;
  Platform::UI::Rect popupRect;
  std::string popupText;
  Platform::UI::Rect buttonRect;
  std::string buttonText;
  bool showAnimation = false;
  std::string animation;
  Platform::Vector2 animationPosition;
  Platform::Vector2 endAnimationPosition;
  float animationRotation = 0;
  bool showCharacter = false;
  Platform::Vector2 characterPosition;
  Platform::Vector2 characterScale;
  bool showArrow = false;
  Platform::Vector2 arrowPosition;
  Platform::Vector2 arrowScale;
  std::string dismissWhen;
  // A JSON null is read as an empty text, so null means the same as "" here.
  std::string completeWhen;  // empty: completed at dismissal
  std::vector<std::string> hideUI;
  bool pauseGame = false;
  float delay = 0;
  float highlightTransparency = 0;
  // Run-time state, never in JSON: the step's running task and its completion.
  std::shared_ptr<Platform::Task> loop;
  // Copying a step copies this flag but shares the task in loop, so two copies can disagree on
  // completion while holding one task.
  bool isCompleted = false;

  // A step without "conditions" is a script error, refused at load.
  SOWMERE_RECORD(FIELD(id) FIELD(type) FIELD(step) REQUIRED_FIELD(conditions) FIELD(showHighlight)
                     FIELD(highlightRects) FIELD(popupRect) FIELD(popupText) FIELD(buttonRect) FIELD(buttonText)
                         FIELD(showAnimation) FIELD(animation) FIELD(animationPosition) FIELD(endAnimationPosition)
                             FIELD(animationRotation) FIELD(showCharacter) FIELD(characterPosition)
                                 FIELD(characterScale) FIELD(showArrow) FIELD(arrowPosition) FIELD(arrowScale)
                                     FIELD(dismissWhen) FIELD(completeWhen) FIELD(hideUI) FIELD(pauseGame)
                                         FIELD(delay) FIELD(highlightTransparency) FIELD(isCompleted))
};

// Every balance record of one game start.
struct ConfigData {
  Dictionary<CropConfigData> crops;
  // Null in a default ConfigData, as are grid, orders, dailyChallenges and ads, so test before
  // use. Copying a ConfigData copies the dictionaries but shares the records behind these pointers
  // and the tutorial steps: a change to grid through one copy shows in the other, a change to a
  // crop does not.
  std::shared_ptr<UnidentifiedCropConfigData> unidentifiedCrop;
  Dictionary<BuildingConfigData> buildings;
  Dictionary<DecorationConfigData> decoration;
  Dictionary<AnimalConfigData> animals;
  std::vector<std::shared_ptr<TutorialData>> tutorials;  // empty until ConfigUtils::InitTutorialData
  std::shared_ptr<GridConfigData> grid;
  std::shared_ptr<OrdersConfigData> orders;
  Dictionary<ProductConfigData> products;
  std::shared_ptr<DailyChallengeConfigData> dailyChallenges;
  std::shared_ptr<AdsConfigData> ads;
  SOWMERE_RECORD(FIELD(crops) FIELD(unidentifiedCrop) FIELD(buildings) FIELD(decoration) FIELD(animals)
                     FIELD(tutorials) FIELD(grid) FIELD(orders) FIELD(products) FIELD(dailyChallenges) FIELD(ads))
};

}  // namespace TarvellGames::Sowmere
