#pragma once
// The common base of the analytics adapters: readiness, the owning service, a
// log writer of the concrete adapter's class, and the reading of configuration
// values from the context "AnalyticsService".
#include <any>
#include <string>
#include <type_traits>

#include "framework/analytics/service/AnalyticsServiceConsts.h"
#include "framework/analytics/service/IAnalyticsAdapter.h"
#include "framework/analytics/sdk/TAConfig.h"
#include "framework/core/common/Format.h"
#include "framework/core/common/Type.h"
#include "framework/core/context/Context.h"
#include "framework/core/logger/LogWriter.h"

namespace TarvellGames::Framework::Services::Analytics {

// How a configuration value may be read from the context; bit flags.
struct ConfigOptions {
  static constexpr int None = 0;
  static constexpr int Required = 1;
  static constexpr int Nullable = 2;
  // Every bit of option is set in options (None is always satisfied).
  static bool CheckOption(int options, int option) { return (options & option) == option; }
};

// The type name a configuration message shows.
template <class T>
struct ConfigTypeName {
  static std::string Get() { return Common::Type::Of<T>().Name(); }
};
template <>
struct ConfigTypeName<std::string> {
  static std::string Get() { return "String"; }
};
template <>
struct ConfigTypeName<AttributionTokenMap> {
  static std::string Get() { return "Dictionary`2"; }
};
template <>
struct ConfigTypeName<TGAnalytics::SDK::TAConfig::PayloadMap> {
  static std::string Get() { return "Dictionary`2"; }
};

class AbstractAnalyticsAdapter : public IAnalyticsAdapter {
 public:
  AbstractAnalyticsAdapter();

  void SetService(AnalyticsService* i_service) override { service = i_service; }
  IAnalyticsService* GetService() override;
  void Start() override {}
  void Awake() override {}
  void Destroy() override {}
  bool IsReady() override { return isReady; }

 protected:
  // Made on first use, with the concrete adapter's class as category.
  const Logger::LogWriter& logger();

  // Reads one value of the context "AnalyticsService" into target (see ConfigOptions).
  template <class T>
  bool SetConfigFromContext(T& target, const std::string& i_contextKey, int i_options) {
    auto& context = Context::Context::GetInstance();
    const std::string name = AnalyticsServiceConsts::Context::NAME;
    if (context.ContainsData(name, i_contextKey)) {
      const std::any value = context.GetData(name, i_contextKey);
      if (const T* typed = std::any_cast<T>(&value)) {
        target = *typed;
        return true;
      }
      if (!ConfigOptions::CheckOption(i_options, ConfigOptions::Nullable)) {
        logger().Critical(Common::FormatComposite(notValidTypeTemplate, {i_contextKey, ConfigTypeName<T>::Get()}));
        return false;
      }
      target = T{};
      return true;
    }
    if (ConfigOptions::CheckOption(i_options, ConfigOptions::Required)) {
      logger().Critical(Common::FormatComposite(mandatoryMissingTemplate, {i_contextKey}));
      return false;
    }
    return true;
  }
  // The same rules for an enumeration value.
  template <class T>
  bool SetConfigEnumFromContext(T& target, const std::string& i_contextKey, int i_options) {
    static_assert(std::is_enum_v<T>);
    return SetConfigFromContext(target, i_contextKey, i_options);
  }

  AnalyticsService* service = nullptr;
  bool isReady = false;
  std::string mandatoryMissingTemplate;
  std::string notValidTypeTemplate;

 private:
  Logger::LogWriter _logger;
};

}  // namespace TarvellGames::Framework::Services::Analytics
