#pragma once
// Loading the configuration: the variant table picks a folder per file, and
// each of the ten balance files is read by its own loader from
// "Data/<folder>/<file>".
#include <memory>
#include <string>
#include <vector>

#include "game/simulation/records/ConfigLoadError.h"
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

class ConfigFactory {
 public:
  // The ten configuration files, in the order ConfigData is filled.
  static const std::vector<std::string>& FileNames();

  // The whole configuration for a data-variant key; an empty key selects the
  // default folders, and so does a key that names no variant (logged).
  static std::shared_ptr<ConfigData> Create(const std::string& varientKey);
  // "Data/" + folder + "/" + file name.
  static std::string GetDataPath(const std::string& folderName, const std::string& fileName);
  // The variant table: "Data/data_variants_test" in a debug build (setting
  // "debugBuild"), "Data/data_variants" otherwise.
  static std::string VariantTableName();
  static DataABTestConfig LoadVariantTable();
  // File name -> folder for a key (see Create).
  static Platform::OrderedMap<std::string, std::string> FolderMap(const DataABTestConfig& table,
                                                                  const std::string& varientKey);
};

struct CropFactory {
  static Dictionary<CropConfigData> CreateDefault(const std::string& path);
};
struct UnidentifiedCropFactory {
  static std::shared_ptr<UnidentifiedCropConfigData> CreateDefault(const std::string& path);
};
struct BuildingFactory {
  static Dictionary<BuildingConfigData> CreateDefault(const std::string& path);
};
struct ProductFactory {
  static Dictionary<ProductConfigData> CreateDefault(const std::string& path);
};
struct DecorationFactory {
  static Dictionary<DecorationConfigData> CreateDefault(const std::string& path);
};
struct AnimalFactory {
  static Dictionary<AnimalConfigData> CreateDefault(const std::string& path);
};
struct DailyChallengeConfigFactory {
  static std::shared_ptr<DailyChallengeConfigData> CreateDefault(const std::string& path);
};
// The orders configuration ("orders").
struct OrdersConfigFactory {
  static std::shared_ptr<OrdersConfigData> CreateDefault(const std::string& path);
};
// A new player's orders record: version 2, no active orders, last order id 0,
// none completed, next generation now (UTC).
struct OrdersDataFactory {
  static std::shared_ptr<OrdersData> CreateDefault();
};
struct AdsConfigFactory {
  static std::shared_ptr<AdsConfigData> CreateDefault(const std::string& path);
};

// The tutorial script "Data/tutorial". Its text passes through the script
// preprocessor when one is installed (the tutorial engine does), else it is
// read as it stands.
class TutorialFactory {
 public:
  using Preprocessor = std::function<std::string(const std::string& text)>;
  static std::vector<std::shared_ptr<TutorialData>> Create();
  static void SetPreprocessor(Preprocessor preprocessor);
};

class PlayerFactory {
 public:
  // The new player from "Data/player", with empty crops, products and animals
  // whatever the resource holds, and a new orders record.
  static std::shared_ptr<PlayerData> CreateDefault();
};

}  // namespace TarvellGames::Sowmere
