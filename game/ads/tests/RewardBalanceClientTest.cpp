// The reward-balance client against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/ads/RewardBalanceClient.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/network/Http.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"
#include "platform/testing/LoopbackServer.h"

namespace {

using TarvellGames::Sowmere::RewardBalanceClient;
using Platform::Testing::LoopbackServer;

// Sends real HTTP requests from the reward-balance client to a loopback server and checks both
// what was posted and what the client keeps from the replies. The address and timeout come from
// settings, which are set for each test and reloaded afterwards. Requests finish while engine
// frames are stepped, so a test sends, settles until none is running, and then looks at the
// client. The server's recorded requests and the captured console lines show the other side of the
// exchange.
class RewardBalanceClientTest : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
    Platform::Settings::Set("RewardBalance.Url", server.url(""));
    // A short limit keeps the stalled-server test brief.
    Platform::Settings::Set("RewardBalance.TimeoutSeconds", "2");
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }
  void TearDown() override {
    Platform::Settings::Reload();
    EngineFixture::TearDown();
  }
  bool Settle(RewardBalanceClient& c) {
    // Bounded at 400 frames, so a request that never ends fails the test instead of hanging it.
    return Platform::Testing::StepUntil([&] { return c.running() == 0; }, 400);
  }
  // The body as sent, unescaped.
  static std::string Unescaped(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
      // Decodes one escape: for %20 the two digits are read as hexadecimal 20, giving 32, a space,
      // and the index skips them. A percent sign without two characters after it is copied as it
      // is. Digits that are not hexadecimal make stoi throw.
      if (body[i] == '%' && i + 2 < body.size()) {
        out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += body[i];
      }
    }
    return out;
  }

  LoopbackServer server;
  Platform::ConsoleCapture console;
};

TEST_F(RewardBalanceClientTest, EachRequestPostsEscapedJsonToItsPath) {
  server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"user_id":"x","rewards":{"amount":2.5}}})");
  server.Reply("POST", "/api_get_rewards.php", 200, R"({"data":[],"header_status_code":200})");
  server.Reply("POST", "/api_get_ccb.php", 200, "{}");
  server.Reply("POST", "/api_get_payment.php", 200, "ok");
  RewardBalanceClient client;
  client.SendAdsInfo();
  // The float 0.05 widened to double is 0.05000000074505806, the figure looked for in the posted
  // JSON. A reward written with float precision would not match it.
  client.SendCallback("pk 1", static_cast<double>(0.05f));
  client.SendPaymentRequest(3, "paypal", "a@b");
  ASSERT_TRUE(Settle(client));
  // Three sends lead to four requests, because a successful callback asks for the balance. That
  // follow-up may start only as the callback finishes, hence the wait here and the second settling
  // after it.
  ASSERT_TRUE(server.WaitForRequests(4));  // the callback's success asked for the balance too
  ASSERT_TRUE(Settle(client));

  auto requests = server.requests();
  std::vector<std::string> paths;
  for (const auto& r : requests) {
    paths.push_back(r.path);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Accept"), "application/json");
    // None of the characters that JSON is built from may appear raw, which shows that the whole
    // text was escaped and not just its values.
    EXPECT_EQ(r.body.find_first_of("{}\":, "), std::string::npos) << r.body;  // escaped as form data
  }
  // The requests run side by side, so their order of arrival is not fixed.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"/api_get_ccb.php", "/api_get_payment.php", "/api_get_rewards.php",
                                             "/api_get_user.php"}));
  for (const auto& r : requests) {
    const std::string json = Unescaped(r.body);
    // The ordered type keeps the keys as they were sent. The plain one would sort them and hide a
    // change in their order.
    auto j = nlohmann::ordered_json::parse(json);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(j["user_id"], Platform::Device::uniqueIdentifier());
    EXPECT_EQ(j["app_id"], "771");
    EXPECT_TRUE(j["ms"].is_string());
    if (r.path == "/api_get_ccb.php") {
      EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "app_id", "ms", "placement_key", "reward"}));
      EXPECT_NE(json.find("\"reward\":0.05000000074505806"), std::string::npos) << json;
      // The space in the placement key must travel as %20, not as a plus sign.
      EXPECT_NE(r.body.find("pk%201"), std::string::npos);
    } else if (r.path == "/api_get_payment.php") {
      EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "app_id", "ms", "amount", "method", "account"}));
    } else {
      EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "app_id", "ms"}));
    }
  }
  // The callback's success fetched the balance.
  EXPECT_FLOAT_EQ(client.currentBalance, 2.5f);
  // No line shows the device id.
  for (const auto& l : console.lines())
    EXPECT_EQ(l.text.find(Platform::Device::uniqueIdentifier()), std::string::npos) << l.text;
}

TEST_F(RewardBalanceClientTest, RepliesReplaceTheStateOnlyWhenTheyCanBeRead) {
  std::vector<float> shown;
  // The callback records each balance the client announces, so replies that must be ignored can be
  // checked for silence as well as for an unchanged value.
  RewardBalanceClient client([&](float b) { shown.push_back(b); });
  struct Case {
    int status;
    std::string userReply, adsReply;
    float balance;
    // No value means that the client holds no list at all, which differs from 0, an empty list.
    std::optional<size_t> offers;  // entries of the list afterwards
  };
  // The rows build on each other, because one client goes through them all: a row whose reply is
  // refused expects the values of the row before. One bad field refuses the whole list. A number
  // may come as text, and 200.0 passes as a whole number, but 2.5, a leading space or trailing
  // letters do not. A 500 inside the body does not matter, whereas an HTTP status of 500 does.
  const std::vector<Case> cases = {
      {200, R"({"data":{"rewards":{"amount":1.25}}})",
       R"({"data":[{"id":1,"type":"video","next_count":2,"reward":0.05,"placement_key":"pk"}],"header_status_code":500})",
       1.25f, 1},
      {500, R"({"data":{"rewards":{"amount":9}}})", R"({"data":[]})", 1.25f, 1},  // an HTTP error changes nothing
      {200, "<html>oops</html>", "[1,2", 1.25f, 1},                                   // nor does an unreadable reply
      {200, R"({"data":{}})", R"({"header_status_code":200})", 1.25f, std::nullopt},  // no list in the reply
      {200, R"({"data":{"rewards":{"amount":"3.5"}}})", R"({"data":[]})", 3.5f, 0},
      // Hostile numbers are unreadable replies: nothing changes, nothing shows.
      {200, R"({"data":{"rewards":{"amount":1e30}}})", R"({"data":[{"id":3e9,"reward":0.05}]})", 3.5f, 0},
      {200, R"({"data":{"rewards":{"amount":1000000000000000000000000000000}}})",
       R"({"data":[{"id":1,"reward":0.05}],"header_status_code":1e30})", 3.5f, 0},
      {200, R"({"data":{"rewards":{"amount":"nan"}}})", R"({"data":[{"id":"2abc","reward":0.05}]})", 3.5f, 0},
      {200, R"({"data":{"rewards":{"amount":"inf"}}})", R"({"data":[{"id":1,"reward":"inf"}]})", 3.5f, 0},
      {200, R"({"data":{"rewards":{"amount":"2abc"}}})", R"({"data":[{"id":1,"next_count":2.5,"reward":0.05}]})", 3.5f, 0},
      {200, R"({"data":{"rewards":{"amount":-4}}})", R"({"data":[{"id":1,"reward":-0.05}]})", 3.5f, 0},
      {200, R"({"data":{"rewards":{"amount":" 7"}}})", R"({"data":[{"id":1,"reward":100000.01}]})", 3.5f, 0},
      // The edges of the ranges still read.
      {200, R"({"data":{"rewards":{"amount":"100000"}}})",
       R"({"data":[{"id":2147483647,"next_count":"-2147483648","reward":"0"}],"header_status_code":200.0})", 100000.0f, 1},
  };
  for (const auto& c : cases) {
    server.Reply("POST", "/api_get_user.php", c.status, c.userReply);
    server.Reply("POST", "/api_get_rewards.php", c.status, c.adsReply);
    client.SendUserInfo();
    client.SendAdsInfo();
    // Both replies must be in before the state is compared, and before the next row changes what
    // the server answers.
    ASSERT_TRUE(Settle(client));
    EXPECT_FLOAT_EQ(client.currentBalance, c.balance) << c.userReply;
    EXPECT_EQ(client.adsData.data ? std::optional<size_t>(client.adsData.data->size()) : std::nullopt, c.offers)
        << c.adsReply;
  }
  ASSERT_NE(client.FirstOffer(), nullptr);
  EXPECT_EQ(client.FirstOffer()->id, 2147483647);
  // The last row sent this lowest 32-bit value as text. The literal needs a wider type because
  // 2147483648 itself does not fit in 32 signed bits.
  EXPECT_EQ(client.FirstOffer()->next_count, -2147483648LL);
  // Three rows brought a readable balance, and just those were announced.
  EXPECT_EQ(shown, (std::vector<float>{1.25f, 3.5f, 100000.0f}));
  server.Reply("POST", "/api_get_rewards.php", 200, R"({"data":[]})");
  client.SendAdsInfo();
  ASSERT_TRUE(Settle(client));
  EXPECT_EQ(client.FirstOffer(), nullptr);  // an empty list offers nothing
}

TEST_F(RewardBalanceClientTest, AStalledServerTimesOutAndARefusedOneChangesNothing) {
  server.Reply("POST", "/api_get_user.php", 200, R"({"data":{"rewards":{"amount":7}}})");
  // The server has a balance of 7 to give but holds it back, so the 0 expected below shows that
  // the request ended by timing out.
  server.Hold();
  RewardBalanceClient client;
  client.SendUserInfo();
  ASSERT_TRUE(Settle(client));
  EXPECT_FLOAT_EQ(client.currentBalance, 0.0f);
  EXPECT_TRUE(console.Contains("Request timeout"));
  server.Release();

  Platform::Testing::RefusingPort refusing;
  // The same client is used again: it takes the address from the settings at each send, not once
  // when it is built.
  Platform::Settings::Set("RewardBalance.Url", refusing.url(""));
  client.SendUserInfo();
  ASSERT_TRUE(Settle(client));
  EXPECT_FLOAT_EQ(client.currentBalance, 0.0f);

  // Without an address nothing is sent.
  Platform::Settings::Set("RewardBalance.Url", "");
  // The server has already seen earlier traffic, so the count is compared with this value and not
  // with zero.
  const size_t before = server.requestCount();
  client.SendUserInfo();
  client.SendAdsInfo();
  // Checked without stepping a frame: with an empty address the sends return without starting a
  // request.
  EXPECT_EQ(client.running(), 0u);
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_EQ(RewardBalanceClient::WithdrawUrl(), std::nullopt);
}

TEST_F(RewardBalanceClientTest, TheWithdrawPageCarriesTheDeviceIdInBase64) {
  // Three bytes fill exactly four characters, so this sample has no padding.
  EXPECT_EQ(RewardBalanceClient::Base64Encode("abc"), "YWJj");
  // The address ends in a slash, and the page address below must still have a single one before
  // its file name.
  Platform::Settings::Set("RewardBalance.Url", "https://cash.example/");
  const auto url = RewardBalanceClient::WithdrawUrl();
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "https://cash.example/index.php?user-info=" +
                      RewardBalanceClient::Base64Encode(Platform::Device::uniqueIdentifier()));
  EXPECT_EQ(RewardBalanceClient::WithdrawUrl(), url);
  // The masked form keeps the page address readable but replaces the encoded device id with stars.
  EXPECT_EQ(RewardBalanceClient::Masked(*url), "https://cash.example/index.php?user-info=***");
}

}  // namespace
