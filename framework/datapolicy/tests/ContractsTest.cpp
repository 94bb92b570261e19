// The sanctions-check and public-IP contracts.
#include <gtest/gtest.h>

#include <chrono>

#include "framework/datapolicy/contracts/OFACIntegration.h"

namespace {

namespace DP = TarvellGames::Framework::Services::DataPolicy;

// An empty action counts as "enabled", just as "screen" does, while "unknown" and an unlisted word
// such as "other" both end in "error".
TEST(ContractsTest, TheRiskServicesActionGivesTheClientState) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "enabled"}, {"screen", "enabled"}, {"reject", "blocked"}, {"unknown", "error"}, {"other", "error"}};
  for (const auto& [action, state] : cases) {
    DP::CheckIPResponse reply;
    reply.Action = action;
    EXPECT_EQ(reply.ClientOFACStatus(), state) << action;
  }
  DP::CheckIPResponse ok;
  ok.Status = "ok";
  // Validation is stricter than the mapping above: an empty action maps to "enabled" but does not
  // validate, even with the status "ok".
  EXPECT_FALSE(ok.Validate()) << "no action";
  ok.Action = "screen";
  EXPECT_TRUE(ok.Validate());
}

TEST(ContractsTest, TheLookupStandInAnswersAtOnce) {
  DP::MockInstrumentsSDKServiceAPIAdapter mock;
  auto reply = mock.GetPublicIP();
  // A zero wait reports ready only when the result is already there; a deferred or still running
  // lookup fails here.
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  auto value = reply.get();
  EXPECT_EQ(value->IPAddress, "0.0.0.0");
  EXPECT_TRUE(value->Status.empty());
  value->ResponseTimestamp = 17;
  EXPECT_EQ(value->CreateValidationString("k"), "17-0.0.0.0-k");
}

}  // namespace
