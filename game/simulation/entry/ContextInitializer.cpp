/*
 * Fills three framework contexts, for analytics, A/B tests and the data-policy client, from
 * deployment settings and a few fixed values. Initialize gathers the token map and the payload
 * extras first, then moves them into the analytics context. A missing setting does not stop the
 * start: it is logged by key and stored as an empty string.
 */
#include "game/simulation/entry/ContextInitializer.h"

#include <optional>

#include "framework/analytics/abtest/ABTestService.h"
#include "framework/analytics/sdk/TAConfig.h"
#include "framework/analytics/service/AnalyticsServiceConsts.h"
#include "framework/core/context/Context.h"
#include "platform/core/Console.h"
#include "platform/storage/Preferences.h"
#include "platform/scene/Settings.h"

namespace {

using TarvellGames::Framework::Context::ContextBuilder;
using Keys = TarvellGames::Framework::Services::Analytics::AnalyticsServiceConsts::Context;

// A deployment setting; a missing one is reported by name and reads as empty.
std::string Setting(const std::string& key) {
  // The warning names the key only, so no setting's value reaches the log.
  if (auto value = Platform::Settings::GetString(key)) return *value;
  Platform::Console::LogWarning("ContextInitializer: the setting " + key + " is missing");
  return "";
}

}  // namespace

std::string ContextInitializer::getGameIndex() {
  return std::to_string(Platform::Preferences::GetInt("game_index", 0));
}

void ContextInitializer::Initialize() {
  const std::string prefix = std::string(Keys::NAME) + ".";
  TarvellGames::Framework::Services::Analytics::AttributionTokenMap customTokens;
  // For "event_day_7" the key read is
  // "AnalyticsService.AttributionCustomEventTokenMap.event_day_7". Every listed event gets an
  // entry, even when its setting is missing.
  for (const char* event : kCustomTokenEvents)
    customTokens.insert_or_assign(event, Setting(prefix + Keys::KEY__ATTRIBUTION_CUSTOM_EVENT_TOKEN_MAP + "." + event));
  TGAnalytics::SDK::TAConfig::PayloadMap payloadExtras;
  // Registers the function rather than its current result, so the preference is read whenever the
  // payload function is called.
  payloadExtras.insert_or_assign("game_index", TGAnalytics::SDK::TAConfig::PayloadFunction(&getGameIndex));

  // The map and the extras are moved from in this chain and must not be used after it.
  ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__APPLICATION_ID, std::string("sowmerea"))
      .PutData(Keys::KEY__ATTRIBUTION_APP_TOKEN, Setting(prefix + Keys::KEY__ATTRIBUTION_APP_TOKEN))
      .PutData(Keys::KEY__ATTRIBUTION_EVENT_TOKEN, Setting(prefix + Keys::KEY__ATTRIBUTION_EVENT_TOKEN))
      .PutData(Keys::KEY__ATTRIBUTION_REVENUE_EVENT_TOKEN, Setting(prefix + Keys::KEY__ATTRIBUTION_REVENUE_EVENT_TOKEN))
      .PutData(Keys::KEY__ATTRIBUTION_CUSTOM_EVENT_TOKEN_MAP, std::move(customTokens))
      .PutData(Keys::KEY__PAYLOAD_EXTRAS, std::move(payloadExtras))
      .PutData(Keys::KEY__BUFFER_TYPE, TGAnalytics::SDK::BufferType::ASYNC);

  // The game's one client test: an accepted data variant chooses the balance
  // folder of the next start.
  namespace ABTest = TarvellGames::Framework::Services::ABTest;
  ContextBuilder::Create()
      .BeginContext(ABTest::ABTestServiceConsts::CONTEXT)
      .PutData(ABTest::ABTestServiceConsts::KEY__TEST_IMPLEMENTATIONS,
               ABTest::TestImplementations{std::make_shared<ABTest::DataVariantTestImpl>()});

  ContextBuilder::Create()
      .BeginContext("GDPRClientService")
      .PutData("HashSecretCode", Setting("GDPRClientService.HashSecretCode"))
      .PutData("RollbackTimeScaleValue", 1.0f);
}
