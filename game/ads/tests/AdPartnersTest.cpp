// The shipped ad-partner list is the game's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "framework/datapolicy/AdNetworkList.h"
#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "game/ads/AdPartners.h"
#include "platform/scene/Resources.h"
#include "platform/testing/EngineFixture.h"

namespace {

using TarvellGames::Framework::Services::DataPolicy::AdNetworkList;
using TarvellGames::Framework::Services::DataPolicy::GDPRClientServiceConsts;
using TarvellGames::Sowmere::AdPartners;

// Guards the shipped partner file against drifting from the list compiled into the game. The
// fixture points the resource root at the real assets, and the test then compares the two sides
// twice: first as parsed JSON, then after the game's own reader has turned the file into a list.
class AdPartnersTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
  }
};

// When the game's partners change, assets/NetworkList.json must be written
// again from AdPartners::NetworkListText() (the message shows the text).
TEST_F(AdPartnersTest, TheShippedNetworkListIsTheGamesPartnerList) {
  const auto shipped = Platform::Resources::LoadText(GDPRClientServiceConsts::Paths::NETWORK_LIST_FILE);
  ASSERT_TRUE(shipped.has_value()) << "no resource NetworkList; write assets/NetworkList.json:\n"
                                   << AdPartners::NetworkListText();
  // Comparing parsed values lets spacing and key order differ. With exceptions switched off, a
  // malformed file fails this comparison instead of throwing out of the test.
  EXPECT_EQ(nlohmann::json::parse(*shipped, nullptr, false), nlohmann::json::parse(AdPartners::NetworkListText()))
      << "assets/NetworkList.json differs from the game's partners; write:\n"
      << AdPartners::NetworkListText();
  const auto read = AdNetworkList::FromJson(*shipped);
  ASSERT_TRUE(read.has_value());
  // Equal JSON alone would not show that the reader understands the file, so the list it produces
  // is compared too.
  EXPECT_EQ(read->localNetworkList, AdPartners::List());
  EXPECT_FALSE(AdPartners::List().empty());
}

}  // namespace
