/*
 * Gives the ad layer's enums, unit records and loosely typed network values a text form. The name
 * functions return string literals, so callers need not copy or free them, and a value outside its
 * enum still gets text, not null. The device names also take part in settings keys and the value
 * text goes into analytics, so a changed spelling reaches further than the log.
 */
#include "framework/advertising/AdTypes.h"

#include "platform/core/NumberText.h"

namespace TarvellGames::Framework::Advertising {

const char* AdEventName(AdEvent e) {
  static const char* const names[kAdEventCount] = {
      "INITIALIZED",          "INTERSTITIAL_LOADED",     "INTERSTITIAL_SHOWN",       "INTERSTITIAL_DISMISSED",
      "INTERSTITIAL_FAILED",  "INTERSTITIAL_EXPIRED",    "INTERSTITIAL_CLICKED",     "BANNER_SHOWN",
      "BANNER_DISMISSED",     "BANNER_FAILED",           "BANNER_CLICKED",           "BANNER_VISIBILITY_CHANGED",
      "REWARDED_LOADED",      "REWARDED_SHOWN",          "REWARDED_DISMISSED",       "REWARDED_FAILED",
      "REWARDED_FAILED_TO_PLAY", "REWARDED_REWARD_RECEIVED", "REWARDED_EXPIRED",    "REWARDED_CLICKED",
  };
  // The table follows the enum's numbers, so a new event needs its name at the same index: 19
  // reads "REWARDED_CLICKED", while 20 or -1 gives empty text.
  const int i = static_cast<int>(e);
  return i >= 0 && i < kAdEventCount ? names[i] : "";
}

const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::BANNER: return "BANNER";
    case AdType::INTERSTITIAL: return "INTERSTITIAL";
    case AdType::REWARDED_VIDEO: return "REWARDED_VIDEO";
    case AdType::UNKOWN: break;
  }
  return "UNKOWN";
}

const char* AdDeviceTypeName(AdDeviceType t) { return t == AdDeviceType::TABLET ? "TABLET" : "MOBILE"; }

const char* BannerPositionName(BannerPosition p) {
  switch (p) {
    case BannerPosition::TopLeft: return "TopLeft";
    case BannerPosition::TopCenter: return "TopCenter";
    case BannerPosition::TopRight: return "TopRight";
    case BannerPosition::Centered: return "Centered";
    case BannerPosition::BottomLeft: return "BottomLeft";
    case BannerPosition::BottomCenter: return "BottomCenter";
    case BannerPosition::BottomRight: return "BottomRight";
  }
  return "";
}

std::string AdUnitInfo::ToString() const {
  return std::string("AdUnitInfo(") + AdDeviceTypeName(deviceType) + ", " + infoId + ", " + adUnitId + ", " +
         AdTypeName(adType) + ")";
}

std::string NetworkDataValueText(const std::any& value) {
  // The pointer form of any_cast gives null unless the stored type matches exactly, with no
  // conversion, so each type needs its own line; an unsigned 5 falls through to the empty text.
  if (const auto* s = std::any_cast<std::string>(&value)) return *s;
  if (const auto* c = std::any_cast<const char*>(&value)) return *c ? *c : "";
  if (const auto* i = std::any_cast<int>(&value)) return std::to_string(*i);
  if (const auto* l = std::any_cast<int64_t>(&value)) return std::to_string(*l);
  if (const auto* d = std::any_cast<double>(&value)) return Platform::NumberText::General(*d);
  if (const auto* f = std::any_cast<float>(&value)) return Platform::NumberText::General(*f);
  if (const auto* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
  return "";
}

}  // namespace TarvellGames::Framework::Advertising
