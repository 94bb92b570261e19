/*
 * Resolves an info id and a device type to an ad unit, from a table of the game's units and, in
 * test mode, a second table of test units. The store measures the screen once, when it is built,
 * and passes the resulting device type to its backend, which picks the unit, falls back from
 * tablet to phone banners and swaps in test units. Units are shared records; the configuration
 * functions at the end build them from the settings. Test mode and its table change together, so
 * the lookups check both.
 */
#include "framework/advertising/AdUnitIDStore.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/core/NumberText.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Advertising {

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
std::string Num(float v) { return Platform::NumberText::General(v); }
}  // namespace

// --- AdUnitIDStoreStack

void AdUnitIDStoreStack::Add(std::shared_ptr<AdUnitInfo> unit) {
  if (!unit) throw std::invalid_argument("unit");
  auto& byId = stack_[unit->deviceType];
  if (byId.count(unit->infoId))
    throw std::invalid_argument(std::string("An ad unit for ") + AdDeviceTypeName(unit->deviceType) + " " +
                                unit->infoId + " has already been added.");
  // The map takes a copy of the pointer first, since the list then takes the pointer itself. Both
  // hold the same record and must stay in step, the map for lookup and the list for order.
  byId.emplace(unit->infoId, unit);
  stackList_.push_back(std::move(unit));
}

std::shared_ptr<AdUnitInfo> AdUnitIDStoreStack::Find(AdDeviceType device, const std::string& infoId) const {
  auto d = stack_.find(device);
  if (d == stack_.end()) return nullptr;
  auto u = d->second.find(infoId);
  return u == d->second.end() ? nullptr : u->second;
}

void AdUnitIDStoreStack::Clear() {
  stack_.clear();
  stackList_.clear();
}

// --- backend

void AdUnitIDStoreBackendAbstract::Log(const std::string& text) const { Platform::Console::Log(TAG() + " " + text); }

void AdUnitIDStoreBackendAbstract::SetScreenHasEnoughSpaceToShowBanner(bool value) {
  if (value == screenHasEnoughSpaceToShowBanner_) return;
  screenHasEnoughSpaceToShowBanner_ = value;
  Log(std::string("Screen Has Enough Space To Show Banner Value Has Changed: ") + TrueFalse(value));
}

void AdUnitIDStoreBackendAbstract::SetTestMode(bool value) {
  if (value == testMode_) return;
  testMode_ = value;
  Log(std::string("Test Mode Value Has Changed: ") + TrueFalse(value));
  // Switching on builds a new table and reads the settings again; switching off drops it, along
  // with any custom list. Setting the mode it already has returns earlier, so a custom list
  // survives a repeated call.
  if (value) {
    testAdUnitIdStack = std::make_unique<AdUnitIDStoreStack>();
    SetAdUnitIdConfigWithIntoStack(TestAdConfig::IDs(), *testAdUnitIdStack);
  } else {
    testAdUnitIdStack.reset();
  }
}

void AdUnitIDStoreBackendAbstract::SetCustomTestModeIdList(const AdUnitList& list) {
  // SetTestMode makes the table that the lines below dereference. It also fills it with the
  // standard units, hence the Clear: Add would throw on a pair that is already there.
  if (!testMode_) SetTestMode(true);
  Log("Setting custom test mode id list.");
  testAdUnitIdStack->Clear();
  SetAdUnitIdConfigWithIntoStack(list, *testAdUnitIdStack);
}

void AdUnitIDStoreBackendAbstract::RestoreTestModeIdList() {
  if (!testMode_) {
    SetTestMode(true);
    return;
  }
  Log("Restoring actual test mode id list.");
  testAdUnitIdStack->Clear();
  SetAdUnitIdConfigWithIntoStack(TestAdConfig::IDs(), *testAdUnitIdStack);
}

void AdUnitIDStoreBackendAbstract::SetAdUnitIdConfigWithIntoStack(const AdUnitList& list, AdUnitIDStoreStack& table) {
  // A duplicate throws out of the loop and leaves the units before it in the table.
  for (const auto& unit : list) table.Add(unit);
}

std::shared_ptr<AdUnitInfo> AdUnitIDStoreBackendAbstract::GetAdUnitIdInfo(AdDeviceType deviceType,
                                                                          const std::string& infoId,
                                                                          bool& foundMatch) {
  // foundMatch tells whether the game's table has the pair, not whether a unit comes back: it is
  // true with a null result for a unit without a network id, and false for one found just in the
  // test table.
  foundMatch = false;
  std::shared_ptr<AdUnitInfo> unit = adUnitIdStack.Find(deviceType, infoId);
  if (unit) {
    foundMatch = true;
    if (unit->adUnitId.empty()) return nullptr;
    if (deviceType == AdDeviceType::TABLET && unit->adType == AdType::BANNER && !screenHasEnoughSpaceToShowBanner_) {
      auto mobile = adUnitIdStack.Find(AdDeviceType::MOBILE, infoId);
      // No phone unit to fall back to: nothing to show.
      if (!mobile || mobile->adUnitId.empty()) return nullptr;
      Log("[Fallback] Replacing Tablet Unit ID with Mobile Unit ID, because we don't have enough space to show "
          "banner. Replaced AdUnitID: " + mobile->adUnitId);
      unit = mobile;
      // The test lookup below must follow the fallback: a tablet asking for "BANNER" without
      // enough space gets the test unit of (MOBILE, "TEST_BANNER").
      deviceType = AdDeviceType::MOBILE;
    }
  } else {
    if (!testMode_ || !testAdUnitIdStack) return nullptr;
    unit = testAdUnitIdStack->Find(deviceType, infoId);
    if (!unit) return nullptr;
  }
  if (!testMode_ || !testAdUnitIdStack) return unit;

  const char* testId = nullptr;
  switch (unit->adType) {
    case AdType::BANNER: testId = TestAdConfig::BANNER; break;
    case AdType::INTERSTITIAL: testId = TestAdConfig::INTERSTITIAL; break;
    case AdType::REWARDED_VIDEO: testId = TestAdConfig::REWARDED_VID; break;
    case AdType::UNKOWN: return nullptr;
  }
  // The ad type, not the info id, chose the test unit. A custom list without this id gives null,
  // which the log line allows for.
  auto test = testAdUnitIdStack->Find(deviceType, testId);
  Log("[TestMode] We are replacing current ad unit " + infoId + " (" + unit->adUnitId + ") with " + testId + " (" +
      (test ? test->adUnitId : std::string()) + ")");
  return test;
}

// Goes by the order added, the game's units before the test units. When a phone and a tablet unit
// share a network id, the one added first is returned.
std::shared_ptr<AdUnitInfo> AdUnitIDStoreBackendAbstract::GetAdUnitInfoByAdUnitId(const std::string& adUnitId) const {
  for (const auto& u : adUnitIdStack.stackList())
    if (u->adUnitId == adUnitId) return u;
  if (testAdUnitIdStack)
    for (const auto& u : testAdUnitIdStack->stackList())
      if (u->adUnitId == adUnitId) return u;
  return nullptr;
}

AdUnitList AdUnitIDStoreBackendAbstract::GetAllAdInfo(AdDeviceType deviceType) const {
  const AdUnitList& list = testMode_ && testAdUnitIdStack ? testAdUnitIdStack->stackList() : adUnitIdStack.stackList();
  // A tablet short of space swaps its banners for the phone's, which come after its other units:
  // interstitial, rewarded video, then phone banner.
  const bool fallback = deviceType == AdDeviceType::TABLET && !screenHasEnoughSpaceToShowBanner_;
  AdUnitList out;
  for (const auto& u : list) {
    if (u->deviceType != deviceType || u->adUnitId.empty()) continue;
    if (fallback && u->adType == AdType::BANNER) continue;
    out.push_back(u);
  }
  if (fallback)
    for (const auto& u : list)
      if (u->deviceType == AdDeviceType::MOBILE && u->adType == AdType::BANNER && !u->adUnitId.empty())
        out.push_back(u);
  return out;
}

std::vector<std::string> AdUnitIDStoreBackendAbstract::GetAllAdUnitIds(AdDeviceType deviceType,
                                                                      AdType adTypeFilter) const {
  std::vector<std::string> ids;
  // UNKOWN serves as no filter here.
  for (const auto& u : GetAllAdInfo(deviceType))
    if (adTypeFilter == AdType::UNKOWN || u->adType == adTypeFilter) ids.push_back(u->adUnitId);
  return ids;
}

std::unique_ptr<AdUnitIDStoreBackendAbstract> AdUnitIDStoreBackendFactory::Create(bool testMode) {
  auto backend = std::make_unique<AdUnitIDStoreBackendAndroid>();
  backend->SetTestMode(testMode);
  return backend;
}

// --- store

void AdUnitIDStore::Log(const std::string& text) { Platform::Console::Log(std::string(TAG) + " " + text); }

AdUnitIDStore::AdUnitIDStore(const AdUnitList& adUnitIdInfoList, bool testMode)
    : backend_(AdUnitIDStoreBackendFactory::Create(testMode)) {
  backend_->SetAdUnitIdConfig(adUnitIdInfoList);

  const float dpi = Platform::Device::dpi();
  const int w = Platform::Device::screenWidth();
  const int h = Platform::Device::screenHeight();
  Log("Screen DPI: " + Num(dpi) + ", WxH: " + std::to_string(w) + "x" + std::to_string(h));
  // Written as a negation so that a NaN dpi is caught too, before the divisions below.
  if (!(dpi > 0)) {
    Log("Screen DPI is unknown, the device counts as a phone.");
    isTablet_ = false;
    backend_->SetScreenHasEnoughSpaceToShowBanner(true);
    Log("We are not a tablet!");
    return;
  }
  // 1080x1920 at 480 dpi is 2.25 by 4 inches, a diagonal of about 4.59, so a phone; 1600x2560 at
  // 320 dpi is 5 by 8 inches, about 9.43, so a tablet. A diagonal of exactly the limit, 6.0,
  // counts as a phone.
  const float wi = static_cast<float>(w) / dpi;
  const float hi = static_cast<float>(h) / dpi;
  const float diagonal = std::sqrt(wi * wi + hi * hi);
  Log("Screen DP: Width: " + Num(static_cast<float>(w) * 160.0f / dpi));
  Log("Device diagonal inches: " + Num(diagonal));
  if (diagonal > backend_->GetTabletDiagonalInchesLimitRatio()) {
    isTablet_ = true;
    Log("We are tablet!");
  } else {
    isTablet_ = false;
    backend_->SetScreenHasEnoughSpaceToShowBanner(true);
    Log("We are not a tablet!");
  }
}

std::shared_ptr<AdUnitInfo> AdUnitIDStore::GetAdUnitInfo(const std::string& infoId, bool& foundMatch) {
  if (infoId.empty()) return nullptr;
  return backend_->GetAdUnitIdInfo(deviceType(), infoId, foundMatch);
}

std::shared_ptr<AdUnitInfo> AdUnitIDStore::GetAdUnitInfo(const std::string& infoId) {
  bool ignored = false;
  return GetAdUnitInfo(infoId, ignored);
}

std::optional<std::string> AdUnitIDStore::GetAdUnitId(const std::string& infoId) {
  auto u = GetAdUnitInfo(infoId);
  if (!u) return std::nullopt;
  return u->adUnitId;
}

std::shared_ptr<AdUnitInfo> AdUnitIDStore::GetAdUnitInfoByAdUnitId(const std::string& adUnitId) const {
  // Units that are not configured hold an empty network id, so a search for empty text could match
  // one of them.
  if (adUnitId.empty()) return nullptr;
  return backend_->GetAdUnitInfoByAdUnitId(adUnitId);
}

std::vector<std::string> AdUnitIDStore::GetAllAdUnitIds(AdType adTypeFilter) const {
  return backend_->GetAllAdUnitIds(deviceType(), adTypeFilter);
}

AdUnitList AdUnitIDStore::GetAllAdInfo(AdDeviceType type) const { return backend_->GetAllAdInfo(type); }

std::optional<std::string> AdUnitIDStore::GetStringTypeOfAdUnit(const std::string& adUnitId) const {
  auto u = GetAdUnitInfoByAdUnitId(adUnitId);
  if (!u) {
    Log("Cannot found AdUnitInfo of ad unit id: " + adUnitId);
    return std::nullopt;
  }
  return std::string(AdTypeName(u->adType));
}

// --- configurations

namespace {
std::shared_ptr<AdUnitInfo> Unit(const std::string& prefix, AdDeviceType d, const std::string& infoId, AdType t) {
  // The device name is part of the key, as in "NetworkAdConfig.TABLET.BANNER". A missing setting
  // leaves the network id empty, which marks the unit as not configured.
  const std::string key = prefix + "." + AdDeviceTypeName(d) + "." + infoId;
  return std::make_shared<AdUnitInfo>(d, infoId, Platform::Settings::GetString(key, ""), t);
}

AdUnitList Six(const std::string& prefix, const std::vector<std::pair<std::string, AdType>>& rows) {
  AdUnitList list;
  // Three rows give six units, the phone's three before the tablet's, which decides the winner
  // when both share a network id.
  for (AdDeviceType d : {AdDeviceType::MOBILE, AdDeviceType::TABLET})
    for (const auto& [id, type] : rows) list.push_back(Unit(prefix, d, id, type));
  return list;
}
}  // namespace

AdUnitList TestAdConfig::IDs() {
  return Six("TestAdConfig", {{BANNER, AdType::BANNER},
                              {INTERSTITIAL, AdType::INTERSTITIAL},
                              {REWARDED_VID, AdType::REWARDED_VIDEO}});
}

AdUnitList NetworkAdConfig::IDs() {
  return Six("NetworkAdConfig", {{"REWARDED_VID", AdType::REWARDED_VIDEO},
                                 {"INTERSTITIAL", AdType::INTERSTITIAL},
                                 {"BANNER", AdType::BANNER}});
}

AdUnitList NetworkAdConfig::NetworkTestIDs() {
  // These info ids match the ones the test mode replacement looks for, so this list fits
  // SetCustomTestModeIdList.
  return Six("NetworkAdConfig.Test", {{TestAdConfig::BANNER, AdType::BANNER},
                                      {TestAdConfig::INTERSTITIAL, AdType::INTERSTITIAL},
                                      {TestAdConfig::REWARDED_VID, AdType::REWARDED_VIDEO}});
}

}  // namespace TarvellGames::Framework::Advertising
