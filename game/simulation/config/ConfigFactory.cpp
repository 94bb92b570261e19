/*
 * Turns JSON text resources into the configuration, the tutorial steps and the new player's
 * record, and gives the rules access to the loaded objects. ConfigFactory::Create first settles a
 * folder for every file name, then passes each resulting path to one loader and collects the
 * results in a single ConfigData. Tutorial steps are not part of that pass: InitTutorialData adds
 * them later, once both the configuration and the saved game can be found in the framework
 * context. Content that cannot be used ends in a ConfigLoadError carrying the resource path, while
 * asking for a configuration or game that is not loaded is a std::logic_error.
 */
#include "game/simulation/config/ConfigFactory.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "framework/core/context/Context.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/records/ResourceLoader.h"
#include "platform/core/Console.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Sowmere {

using FrameworkContext = Framework::Context::Context;

// Each name serves twice: as the key in the folder map and as the last part of the resource path.
// Create looks its files up in a map seeded from this list, so a file added there needs its name
// here as well.
const std::vector<std::string>& ConfigFactory::FileNames() {
  static const std::vector<std::string> names = {"crop",    "unidentifiedCrop", "building", "grid",
                                                 "orders",  "product",          "decoration", "animal",
                                                 "dailyChallenge", "ads"};
  return names;
}

std::string ConfigFactory::GetDataPath(const std::string& folderName, const std::string& fileName) {
  return "Data/" + folderName + "/" + fileName;
}

std::string ConfigFactory::VariantTableName() {
  return Platform::Settings::GetBool("debugBuild", false) ? "Data/data_variants_test" : "Data/data_variants";
}

DataABTestConfig ConfigFactory::LoadVariantTable() { return LoadResource<DataABTestConfig>(VariantTableName()); }

// Works in two layers: every known file starts in the default folder, then the chosen variant
// overrides the files it lists. With default folder "base" and a variant of folder "b" listing
// only "crop", "crop" maps to "b" and the other nine stay on "base".
Platform::OrderedMap<std::string, std::string> ConfigFactory::FolderMap(const DataABTestConfig& table,
                                                                        const std::string& varientKey) {
  Platform::OrderedMap<std::string, std::string> map;
  for (const auto& name : FileNames()) map[name] = table.defaultFolder;
  // No variant was asked for, so this returns before the lookup and its warning.
  if (varientKey.empty()) return map;
  auto it = table.variants.find(varientKey);
  if (it == table.variants.end()) {
    // The key comes from stored data; one that names nothing must not stop the game.
    Platform::Console::LogWarning("[ConfigFactory] Unknown data variant key: " + varientKey +
                                  "; the default folders are used.");
    return map;
  }
  // A listed name outside FileNames() only adds an entry that Create does not look up.
  for (const auto& name : it->second.effectedJsons) map[name] = it->second.folder;
  return map;
}

// Works on a local object, so a loader that throws leaves the caller with no half-filled
// configuration. The result is returned without being put in the context, and its tutorials are
// not loaded here.
std::shared_ptr<ConfigData> ConfigFactory::Create(const std::string& varientKey) {
  DataABTestConfig table = LoadVariantTable();
  auto folders = FolderMap(table, varientKey);
  Platform::Console::Log("[ConfigFactory] Data variant key: " + varientKey);
  auto path = [&](const std::string& file) { return GetDataPath(folders.at(file), file); };
  auto config = std::make_shared<ConfigData>();
  config->crops = CropFactory::CreateDefault(path("crop"));
  config->unidentifiedCrop = UnidentifiedCropFactory::CreateDefault(path("unidentifiedCrop"));
  config->buildings = BuildingFactory::CreateDefault(path("building"));
  config->grid = GridUtils::CreateGridConfigData(path("grid"));
  config->orders = OrdersConfigFactory::CreateDefault(path("orders"));
  config->products = ProductFactory::CreateDefault(path("product"));
  config->decoration = DecorationFactory::CreateDefault(path("decoration"));
  config->animals = AnimalFactory::CreateDefault(path("animal"));
  config->dailyChallenges = DailyChallengeConfigFactory::CreateDefault(path("dailyChallenge"));
  config->ads = AdsConfigFactory::CreateDefault(path("ads"));
  return config;
}

namespace {
// A record that is the whole text must be there: null is a wrong shape.
template <class T>
std::shared_ptr<T> LoadRecord(const std::string& path) {
  auto text = LoadResourceText(path);
  // Parsing into a shared_ptr lets a JSON null come back as an empty pointer, which the next check
  // turns into an error, so callers can dereference the result without a test of their own.
  auto record = ParseResourceText<std::shared_ptr<T>>(path, text);
  if (!record) throw ConfigLoadError(path, "", "expected an object, found null");
  return record;
}
}  // namespace

// Files that are tables keyed by id go straight through LoadResource; files that are one single
// record go through LoadRecord for its null check.
Dictionary<CropConfigData> CropFactory::CreateDefault(const std::string& path) {
  return LoadResource<Dictionary<CropConfigData>>(path);
}
std::shared_ptr<UnidentifiedCropConfigData> UnidentifiedCropFactory::CreateDefault(const std::string& path) {
  return LoadRecord<UnidentifiedCropConfigData>(path);
}
Dictionary<BuildingConfigData> BuildingFactory::CreateDefault(const std::string& path) {
  return LoadResource<Dictionary<BuildingConfigData>>(path);
}
Dictionary<ProductConfigData> ProductFactory::CreateDefault(const std::string& path) {
  return LoadResource<Dictionary<ProductConfigData>>(path);
}
Dictionary<DecorationConfigData> DecorationFactory::CreateDefault(const std::string& path) {
  return LoadResource<Dictionary<DecorationConfigData>>(path);
}
Dictionary<AnimalConfigData> AnimalFactory::CreateDefault(const std::string& path) {
  return LoadResource<Dictionary<AnimalConfigData>>(path);
}
std::shared_ptr<DailyChallengeConfigData> DailyChallengeConfigFactory::CreateDefault(const std::string& path) {
  return LoadRecord<DailyChallengeConfigData>(path);
}
// Reads the text in two passes: the first renames the keys of each ad rule to the field names, the
// second parses the renamed JSON into the record. A rule {"COT": 3, "storeLimit": 2} reaches the
// second pass as {"completedOrdersThreshold": 3, "storeThreshold": 2}.
std::shared_ptr<AdsConfigData> AdsConfigFactory::CreateDefault(const std::string& path) {
  const std::string text = LoadResourceText(path);
  // A rule's ints are read under the rule's constructor names (any letter
  // case) or under its field names.
  nlohmann::ordered_json json;
  // The JSON library's own exception does not know the resource, so it is rethrown with the path.
  try {
    json = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw ConfigLoadError(path, "", e.what());
  }
  // Any other shape is left untouched for the typed parse below to judge.
  if (json.is_object() && json.contains("adRules") && json["adRules"].is_array()) {
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"cot", "completedOrdersThreshold"},         {"completedordersthreshold", "completedOrdersThreshold"},
        {"orderlimit", "orderThreshold"},            {"orderthreshold", "orderThreshold"},
        {"storelimit", "storeThreshold"},            {"storethreshold", "storeThreshold"},
        {"timelimit", "timeLimit"}};
    for (auto& rule : json["adRules"]) {
      if (!rule.is_object()) continue;
      // Only keys found in the alias table are copied, so other keys of a rule are dropped. If a
      // rule holds two aliases of one field, the later one in the text wins.
      nlohmann::ordered_json named = nlohmann::ordered_json::object();
      for (auto it = rule.begin(); it != rule.end(); ++it) {
        std::string lower = it.key();
        // The unsigned char parameter matters: std::tolower is undefined for negative values other
        // than EOF, which a plain char may hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const auto& [alias, field] : names)
          if (lower == alias) named[field] = it.value();
      }
      // Replaced only after the inner loop, since that loop iterates over the old object.
      rule = std::move(named);
    }
  }
  auto record = ParseResourceText<std::shared_ptr<AdsConfigData>>(path, json.dump());
  if (!record) throw ConfigLoadError(path, "", "expected an object, found null");
  // The rule choice reads the first rule: an empty list cannot be used.
  if (record->adRules.empty()) throw ConfigLoadError(path, "adRules", "at least one ad rule is needed");
  return record;
}
std::shared_ptr<GridConfigData> GridUtils::CreateGridConfigData(const std::string& path) {
  return LoadRecord<GridConfigData>(path);
}
std::shared_ptr<OrdersConfigData> OrdersConfigFactory::CreateDefault(const std::string& path) {
  return LoadRecord<OrdersConfigData>(path);
}

std::shared_ptr<OrdersData> OrdersDataFactory::CreateDefault() {
  auto orders = std::make_shared<OrdersData>();
  orders->version = 2;
  orders->lastGivenOrderId = 0;
  orders->completedOrders = 0;
  orders->nextGenerationTime = Platform::DateTime::UtcNow();
  return orders;
}

namespace {
// A function-local static is built on first use, so a preprocessor can be installed even during
// static initialisation.
TutorialFactory::Preprocessor& CurrentPreprocessor() {
  static TutorialFactory::Preprocessor p;
  return p;
}
}  // namespace

// Affects later Create calls only; steps already loaded stay as they are. Passing an empty
// function removes the current preprocessor.
void TutorialFactory::SetPreprocessor(Preprocessor preprocessor) { CurrentPreprocessor() = std::move(preprocessor); }

std::vector<std::shared_ptr<TutorialData>> TutorialFactory::Create() {
  const std::string name = "Data/tutorial";
  std::string text = LoadResourceText(name);
  if (const auto& p = CurrentPreprocessor()) text = p(text);
  auto steps = ParseResourceText<std::vector<std::shared_ptr<TutorialData>>>(name, text);
  // InitTutorialData reads step->id without a test, so null steps are refused here. The error
  // gives the zero-based position: a null third step is reported as "[2]".
  for (size_t i = 0; i < steps.size(); ++i)
    if (!steps[i]) throw ConfigLoadError(name, "[" + std::to_string(i) + "]", "expected an object, found null");
  return steps;
}

std::shared_ptr<PlayerData> PlayerFactory::CreateDefault() {
  auto player = LoadRecord<PlayerData>("Data/player");
  player->crops = {};
  player->products = {};
  player->animals = {};
  player->orders = OrdersDataFactory::CreateDefault();
  // Logged after the replacements, so the output shows the record as the caller receives it.
  Platform::Console::Log("Player Debug: " + ToJson(*player));
  return player;
}

// Two cases count as not loaded: no entry under the key, and an entry holding a null pointer. The
// returned pointer shares ownership of the stored object, so a change made through it is seen by
// every other holder.
std::shared_ptr<ConfigData> ConfigUtils::config() {
  auto c = FrameworkContext::GetInstance().GetData<std::shared_ptr<ConfigData>>(CONTEXT_NAME, DATA_KEY);
  if (!c || !*c)
    throw std::logic_error("No configuration is loaded (context \"" + CONTEXT_NAME + "\", key \"" + DATA_KEY + "\").");
  return *c;
}

// Loads the steps afresh, then copies the saved completion flags onto them by id. The
// configuration must be in the context before the call, and so must the game: without one, game()
// throws after the steps have already been replaced.
void ConfigUtils::InitTutorialData() {
  auto c = config();
  c->tutorials = TutorialFactory::Create();
  auto g = PlayerUtils::game();
  // With no player record, the steps keep the flags they were loaded with.
  if (!g->player) return;
  // A saved id that matches no step is ignored; if several steps share an id, only the first takes
  // the flag.
  for (const auto& [id, completed] : g->player->tutorialData)
    for (const auto& step : c->tutorials)
      if (step->id == id) {
        step->isCompleted = completed;
        break;
      }
}

// Same contract as ConfigUtils::config(), for the saved game: never returns null, and the caller
// shares the stored object.
std::shared_ptr<GameData> PlayerUtils::game() {
  auto g = FrameworkContext::GetInstance().GetData<std::shared_ptr<GameData>>(CONTEXT_NAME, DATA_KEY);
  if (!g || !*g)
    throw std::logic_error("No saved game is loaded (context \"" + CONTEXT_NAME + "\", key \"" + DATA_KEY + "\").");
  return *g;
}

}  // namespace TarvellGames::Sowmere
