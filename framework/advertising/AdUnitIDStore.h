#pragma once
// Info ids ("BANNER", "INTERSTITIAL", "REWARDED_VID") to the ad network's
// units, for a phone or a tablet (by the screen's diagonal), and in test mode
// the test unit of the same ad type instead. Log lines go to the engine's log.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/advertising/AdTypes.h"

namespace TarvellGames::Framework::Advertising {

using AdUnitList = std::vector<std::shared_ptr<AdUnitInfo>>;

// One table of units: one per (device type, info id), in the order added.
class AdUnitIDStoreStack {
 public:
  // Throws std::invalid_argument for a pair already in the table (nothing added).
  void Add(std::shared_ptr<AdUnitInfo> unit);
  std::shared_ptr<AdUnitInfo> Find(AdDeviceType device, const std::string& infoId) const;
  void Clear();
  const AdUnitList& stackList() const { return stackList_; }

 private:
  std::map<AdDeviceType, std::map<std::string, std::shared_ptr<AdUnitInfo>>> stack_;
  AdUnitList stackList_;
};

class AdUnitIDStoreBackendAbstract {
 public:
  AdUnitIDStoreBackendAbstract() = default;
  virtual ~AdUnitIDStoreBackendAbstract() = default;

  virtual std::string TAG() const { return "[AdUnitIDStoreBackendAbstract]"; }
  virtual void SetScreenHasEnoughSpaceToShowBanner(bool value);
  virtual float GetTabletDiagonalInchesLimitRatio() const = 0;
  virtual std::shared_ptr<AdUnitInfo> GetAdUnitIdInfo(AdDeviceType deviceType, const std::string& infoId,
                                                      bool& foundMatch);
  virtual std::shared_ptr<AdUnitInfo> GetAdUnitInfoByAdUnitId(const std::string& adUnitId) const;
  virtual std::vector<std::string> GetAllAdUnitIds(AdDeviceType deviceType, AdType adTypeFilter) const;
  virtual AdUnitList GetAllAdInfo(AdDeviceType deviceType) const;

  void SetTestMode(bool value);
  bool GetTestMode() const { return testMode_; }
  void SetCustomTestModeIdList(const AdUnitList& list);
  void RestoreTestModeIdList();
  void SetAdUnitIdConfig(const AdUnitList& list) { SetAdUnitIdConfigWithIntoStack(list, adUnitIdStack); }
  static void SetAdUnitIdConfigWithIntoStack(const AdUnitList& list, AdUnitIDStoreStack& table);

  bool screenHasEnoughSpaceToShowBanner() const { return screenHasEnoughSpaceToShowBanner_; }

  AdUnitIDStoreStack adUnitIdStack;
  std::unique_ptr<AdUnitIDStoreStack> testAdUnitIdStack;

 protected:
  void Log(const std::string& text) const;

 private:
  bool testMode_ = false;
  bool screenHasEnoughSpaceToShowBanner_ = true;
};

class AdUnitIDStoreBackendAndroid : public AdUnitIDStoreBackendAbstract {
 public:
  static constexpr float tabletDiagonalInchesLimit = 6.0f;
  std::string TAG() const override { return "[AdUnitIDStoreBackendAndroid]"; }
  float GetTabletDiagonalInchesLimitRatio() const override { return tabletDiagonalInchesLimit; }
};

struct AdUnitIDStoreBackendFactory {
  // Always the Android backend; test mode is switched on after it is made.
  static std::unique_ptr<AdUnitIDStoreBackendAbstract> Create(bool testMode);
};

class AdUnitIDStore {
 public:
  static constexpr const char* TAG = "[AdUnitIDStore]";

  // Adds the units in order, then tells a tablet by the engine's screen size
  // and dpi. An unknown dpi (0 or less) has no diagonal: such a device counts
  // as a phone.
  AdUnitIDStore(const AdUnitList& adUnitIdInfoList, bool testMode);

  bool isTablet() const { return isTablet_; }
  AdDeviceType deviceType() const { return isTablet_ ? AdDeviceType::TABLET : AdDeviceType::MOBILE; }
  AdUnitIDStoreBackendAbstract& backend() { return *backend_; }

  void SetTestMode(bool value) { backend_->SetTestMode(value); }
  bool GetTestMode() const { return backend_->GetTestMode(); }
  void SetCustomTestModeIdList(const AdUnitList& list) { backend_->SetCustomTestModeIdList(list); }
  void RestoreTestModeIdList() { backend_->RestoreTestModeIdList(); }

  std::shared_ptr<AdUnitInfo> GetAdUnitInfo(const std::string& infoId, bool& foundMatch);
  std::shared_ptr<AdUnitInfo> GetAdUnitInfo(const std::string& infoId);
  std::optional<std::string> GetAdUnitId(const std::string& infoId);
  std::shared_ptr<AdUnitInfo> GetAdUnitInfoByAdUnitId(const std::string& adUnitId) const;
  std::vector<std::string> GetAllAdUnitIds(AdType adTypeFilter) const;
  AdUnitList GetAllAdInfo(AdDeviceType deviceType) const;
  // "BANNER", "INTERSTITIAL", "REWARDED_VIDEO" or "UNKOWN"; nothing (logged)
  // for an empty or unknown id.
  std::optional<std::string> GetStringTypeOfAdUnit(const std::string& adUnitId) const;

 private:
  static void Log(const std::string& text);
  std::unique_ptr<AdUnitIDStoreBackendAbstract> backend_;
  bool isTablet_ = false;
};

// The test units: their network ids are the settings "TestAdConfig.<DEVICE>.<info id>".
struct TestAdConfig {
  static constexpr const char* BANNER = "TEST_BANNER";
  static constexpr const char* INTERSTITIAL = "TEST_INTERSTITIAL";
  static constexpr const char* REWARDED_VID = "TEST_REWARDED_VID";
  static AdUnitList IDs();
};

// The game's units: network ids from the settings "NetworkAdConfig.<DEVICE>.<info id>".
struct NetworkAdConfig {
  static inline bool TestMode = false;
  static AdUnitList IDs();
  // The network's own test units (settings "NetworkAdConfig.Test.<DEVICE>.<info id>"); unused.
  static AdUnitList NetworkTestIDs();
};

}  // namespace TarvellGames::Framework::Advertising
