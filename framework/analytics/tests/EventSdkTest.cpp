#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/analytics/sdk/Buffer.h"
#include "framework/analytics/sdk/DictionaryFile.h"
#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/analytics/sdk/TAnalytics.h"
#include "framework/analytics/service/AnalyticsService.h"
#include "framework/analytics/service/AnalyticsServiceConsts.h"
#include "framework/analytics/service/TarvellAnalyticsAdapter.h"
#include "framework/app/tests/AppTestSupport.h"
#include "framework/core/crypto/Crypter.h"
#include "framework/core/crypto/LineFiles.h"
#include "platform/core/Clock.h"
#include "platform/device/Device.h"
#include "platform/network/Http.h"
#include "platform/scene/Settings.h"
#include "platform/testing/LoopbackServer.h"

namespace {

using namespace TGAnalytics::SDK;
namespace fs = std::filesystem;
using nlohmann::json;
using Platform::Testing::LoopbackReply;
using Platform::Testing::LoopbackServer;
using Platform::Testing::RecordedRequest;
using Platform::Testing::StepUntil;
using TarvellGames::Framework::Services::Database::CrypterError;
using TarvellGames::Framework::Services::Database::EncryptedLineFile;

constexpr int64_t kStart = 1'750'000'000'000;  // ms

// Waits on the wall clock for the buffer's worker thread, which runs apart from the frames.
bool WaitFor(const std::function<bool()>& done, int ms = 2000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Steps frames while the worker thread (which writes and fsyncs the buffer file
// at its own pace) catches up; the wait is for the thread, not for game time.
bool StepWhileWorking(const std::function<bool()>& done, int ms = 3000) {
  return WaitFor([&] {
    Platform::Engine::Current().Step(1.0f / 60.0f);
    return done();
  }, ms);
}

TEST(SdkCrypter, LinesRoundTripAndMatchAesCbcWithIso10126Padding) {
  const Crypter::Iv iv{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  const Crypter crypter("000102030405060708090a0b0c0d0e0f", iv);
  // Made with `openssl enc -aes-128-cbc -nopad` over the text and its padding
  // (random bytes, then the pad length; a whole block when the text fills one).
  EXPECT_EQ(crypter.decrypt("Hes2/8r2K6WXXBm5dauA4g=="), "hello world");
  EXPECT_EQ(crypter.decrypt("/xTb5AXMDuJNDeQSifD8mFH9nWCPTbJernluN7tdsXE="), "0123456789abcdef");

  for (const std::string& text : std::vector<std::string>{"a", "0123456789abcde", "0123456789abcdef",
                                                          R"({"k":"v","ü":"ß"})", std::string(1000, 'x')}) {
    const std::string line = crypter.encrypt(text);
    EXPECT_EQ(crypter.decrypt(line), text);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  // The padding is random, so equal texts do not give equal lines.
  EXPECT_NE(crypter.encrypt("same text"), crypter.encrypt("same text"));
  EXPECT_EQ(crypter.encrypt("   "), "");
  EXPECT_EQ(crypter.decrypt(" \t"), "");
  for (const char* damaged : {"not base64!", "AAAA", "Hes2/8r2K6WXXBm5dauA4g", "Hes2/8r2K6WXXBm5dauB4g=="})
    EXPECT_THROW(crypter.decrypt(damaged), CrypterError) << damaged;
  EXPECT_THROW(Crypter("0011", iv), std::invalid_argument);
  EXPECT_EQ(Crypter::fromHexString("0aFf"), (std::vector<uint8_t>{0x0a, 0xff}));
  EXPECT_TRUE(Crypter::fromHexString("  ").empty());
}

TEST(SdkMd5, UpperCaseDigestOfAsciiWithQuestionMarks) {
  struct Case {
    std::string text, digest;
  };
  for (const Case& c : std::vector<Case>{{"", "D41D8CD98F00B204E9800998ECF8427E"},
                                         {"abc", "900150983CD24FB0D6963F7D28E17F72"},
                                         {"?", "D1457B72C3FB323A2671125AEF3EAB5D"},
                                         {"\xC3\xA9", "D1457B72C3FB323A2671125AEF3EAB5D"},
                                         {"caf\xC3\xA9", "333027B148FC48B3494F9B895F9C857A"}})
    EXPECT_EQ(MD5Tool::CalculateMD5Hash(c.text), c.digest) << c.text;
}

class EventSdkTest : public AppTests::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    clock = std::make_unique<Platform::ManualClock>(kStart);
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }
  void TearDown() override {
    sdk.reset();
    Platform::Settings::Reload();
    AppFixture::TearDown();
  }
  void Serve() { Platform::Settings::Set(TAConfig::SETTING__ANALYTICS_URL_PROD, server.url("/")); }
  // What the back end answers each event: "ok" or anything else.
  void Answer(std::string body, int status = 200) {
    server.Reply("POST", "/", status, std::move(body));
  }
  TAConfig Config(BufferType type = BufferType::SYNC) {
    TAConfig config(true);
    config.SetApplicationId("sowmerea").SetUserId("user-1").SetIDFA("ad-1").SetMode(Mode::PROD).SetBuffertype(type);
    return config;
  }
  fs::path DataFile(const char* name) const { return fs::path(Platform::Device::dataPath()) / name; }
  // The events in the buffer file, oldest first.
  std::vector<json> BufferedEvents() const {
    std::vector<json> out;
    for (const auto& line : EncryptedLineFile::ReadAll(DataFile("tarvell_analytics_buffer"), SdkSettings::MakeCrypter()).lines)
      out.push_back(json::parse(line));
    return out;
  }
  std::vector<std::string> Codes(const std::vector<json>& events) const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e["e"].get<std::string>() + (e["d"].contains("ev") ? ":" + e["d"]["ev"].get<std::string>() : ""));
    return out;
  }
  std::vector<json> Uploaded() const {
    std::vector<json> out;
    for (const auto& r : server.requests()) out.push_back(json::parse(r.body));
    return out;
  }
  void Quit() {
    RestartProcess();
    sdk.reset();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }

  LoopbackServer server;
  std::unique_ptr<Platform::ManualClock> clock;
  std::unique_ptr<TAnalytics> sdk;
};

TEST_F(EventSdkTest, InstallOnceThenLoginPerNewSessionWithoutABackEnd) {
  sdk = std::make_unique<TAnalytics>(Config());
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l"})) << "no address: the events stay local";
  const json install = BufferedEvents()[0];
  EXPECT_EQ(install["u"], "user-1");
  EXPECT_EQ(install["a"], "sowmerea");
  EXPECT_EQ(install["t"], kStart / 1000);
  EXPECT_EQ(install["s"], (json{{"i", "1"}, {"st", "0"}}));
  EXPECT_EQ(install["d"]["idfa_gaid"], "ad-1");
  EXPECT_TRUE(install["p"].is_null());
  EXPECT_EQ(BufferedEvents()[1]["d"]["sdk_version"], "2.0.1");
  EXPECT_EQ(sdk->sessionIndex(), 1);

  // A pause below 300 s continues the session; 300 s make a new one with a login.
  struct Case {
    double away;
    int64_t index;
    size_t events;
  };
  for (const Case& c : std::vector<Case>{{299, 1, 2}, {300, 2, 3}}) {
    sdk->OnApplicationPause(true);
    sdk->OnApplicationPause(true);  // a second notice changes nothing
    clock->Advance(c.away);
    sdk->OnApplicationPause(false);
    EXPECT_EQ(sdk->sessionIndex(), c.index) << c.away;
    EXPECT_EQ(BufferedEvents().size(), c.events) << c.away;
  }
  sdk->TrackEvent("ui", TextMap{{"control", "play"}});
  EXPECT_EQ(Codes(BufferedEvents()).back(), "c:ui");
  EXPECT_EQ(BufferedEvents().back()["p"], (json{{"control", "play"}, {"o", "1"}, {"t", std::to_string(kStart / 1000 + 599)}}));

  // The next run, 10 s after the quit: the same session, only a login.
  clock->Advance(10);
  Quit();
  sdk = std::make_unique<TAnalytics>(Config());
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l", "l", "c:ui", "l"}));
  EXPECT_EQ(sdk->sessionIndex(), 2);
  EXPECT_EQ(BufferedEvents().back()["s"]["st"], "10");
}

// The game reports its session summary after the SDK heard of the pause.
TEST_F(EventSdkTest, EventsTrackedWhilePausedBelongToTheSessionThePauseEnded) {
  sdk = std::make_unique<TAnalytics>(Config());
  struct Case {
    double away;
    std::string pausedIndex, nextIndex;
  };
  for (const Case& c : std::vector<Case>{{10, "1", "1"}, {300, "1", "2"}, {5, "2", "2"}}) {
    SCOPED_TRACE(c.away);
    sdk->OnApplicationPause(true);
    sdk->TrackEvent("endgame", TextMap{{"duration", "12"}});
    ASSERT_NE(sdk->CreateServerRevenueEvent(3, std::nullopt), nullptr);
    EXPECT_EQ(sdk->sessionIndex(), std::nullopt) << "no session runs while paused";
    clock->Advance(c.away);
    sdk->OnApplicationPause(false);
    sdk->TrackEvent("after", std::nullopt);
    const auto events = BufferedEvents();
    ASSERT_GE(events.size(), 2u);
    const json& paused = events[events.size() - (c.nextIndex == c.pausedIndex ? 2 : 3)];
    EXPECT_EQ(Codes({paused}), std::vector<std::string>{"c:endgame"});
    EXPECT_EQ(paused["s"]["i"], c.pausedIndex);
    EXPECT_EQ(paused["p"]["duration"], "12");
    EXPECT_EQ(events.back()["s"]["i"], c.nextIndex);
  }
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l", "c:endgame", "c:after", "c:endgame", "l",
                                                               "c:after", "c:endgame", "c:after"}));
}

// No frame runs in the background: what is tracked before and during a pause
// reaches the file all the same, also behind an upload under way, and the
// uploads go on in order after the resume.
TEST_F(EventSdkTest, AsyncBufferWritesWhatIsTrackedAtAPauseWithoutFrames) {
  Serve();
  Answer("ok");
  server.Hold();
  sdk = std::make_unique<TAnalytics>(Config(BufferType::ASYNC));
  ASSERT_TRUE(StepWhileWorking([&] { return server.requestCount() == 1; }));
  sdk->TrackEvent("before", std::nullopt);
  sdk->OnApplicationPause(true);
  sdk->TrackEvent("endgame", TextMap{{"duration", "12"}});
  const std::vector<std::string> held{"i", "l", "c:before", "c:endgame"};
  EXPECT_TRUE(WaitFor([&] { return Codes(BufferedEvents()) == held; })) << json(Codes(BufferedEvents())).dump();

  clock->Advance(10);
  sdk->OnApplicationPause(false);
  server.Release();
  ASSERT_TRUE(StepWhileWorking([&] { return sdk->buffer()->queuedCount() == 0; }));
  EXPECT_EQ(Codes(Uploaded()), held);
}

// A parameter present with no value reaches the back end as null, also after a restart.
TEST_F(EventSdkTest, AParameterWithoutAValueIsWrittenAsNull) {
  sdk = std::make_unique<TAnalytics>(Config());
  sdk->TrackEvent("econ_spend", TextMap{{"type", "expand_grid"}, {"item_fid", NULL_VALUE}, {"amount", "50"}});
  auto check = [&](const json& event) {
    EXPECT_EQ(event["p"]["type"], "expand_grid");
    EXPECT_TRUE(event["p"].contains("item_fid"));
    EXPECT_TRUE(event["p"]["item_fid"].is_null()) << event.dump();
  };
  check(BufferedEvents().back());
  Quit();
  Serve();
  Answer("ok");
  sdk = std::make_unique<TAnalytics>(Config());
  ASSERT_TRUE(StepUntil([&] { return BufferedEvents().empty(); }, 120));
  const auto sent = Uploaded();
  ASSERT_EQ(Codes(sent), (std::vector<std::string>{"i", "l", "c:econ_spend", "l"}));
  check(sent[2]);
  EXPECT_FALSE(Logged("Failed to load from buffer: "));
}

TEST_F(EventSdkTest, PayloadAdditionsGiveWayToTheCallersParameters) {
  auto config = Config();
  config.AddToPayload("game_index", [] { return std::string("3"); });
  config.AddToPayload("test_key", [] { return std::string("t-1"); });
  sdk = std::make_unique<TAnalytics>(config);
  sdk->TrackEvent("x", std::nullopt);
  sdk->TrackEvent("y", TextMap{{"game_index", "9"}});
  const auto events = BufferedEvents();
  EXPECT_EQ(events[2]["p"], (json{{"game_index", "3"}, {"test_key", "t-1"}, {"o", "1"}, {"t", std::to_string(kStart / 1000)}}));
  EXPECT_EQ(events[3]["p"]["game_index"], "9");
  EXPECT_TRUE(Logged("Key collusion on key: game_index . Ignoring payload addition, continue with parameter provided."));
}

TEST_F(EventSdkTest, OnlyTheExactOkTakesAnEventOffAndFailuresAreRetriedOldestFirst) {
  Serve();
  struct Case {
    std::string body;
    int status;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{{"ok", 200, true}, {"OK", 200, false}, {"ok\n", 200, false},
                                         {"ok", 500, false}, {"", 200, false}}) {
    SCOPED_TRACE(c.body + " " + std::to_string(c.status));
    Answer(c.body, c.status);
    sdk = std::make_unique<TAnalytics>(Config());
    const size_t before = server.requestCount();
    ASSERT_TRUE(StepUntil([&] { return server.requestCount() > before && !sdk->HasPendingEvents(); }, 60) ||
                !c.accepted);
    StepUntil([&] { return false; }, 10);
    if (c.accepted) {
      EXPECT_TRUE(BufferedEvents().empty());
      EXPECT_EQ(sdk->buffer()->sentCount(), 2u);
    } else {
      EXPECT_EQ(server.requestCount(), before + 1) << "one attempt, no loop";
      ASSERT_EQ(BufferedEvents().size(), 2u);
      EXPECT_EQ(sdk->buffer()->sentCount(), 0u);
    }
    Quit();
    TAnalytics::DeleteLocalFiles(false);
  }

  // A failed event stays first; events made while offline carry "o" = "0";
  // the next event brings the old ones out first.
  Answer("down", 503);
  sdk = std::make_unique<TAnalytics>(Config());
  auto* buffer = dynamic_cast<BufferSync*>(sdk->buffer().get());
  ASSERT_TRUE(buffer);
  ASSERT_TRUE(StepUntil([&] { return buffer->isSDKOnline() == "0"; }, 120));
  sdk->TrackEvent("first", std::nullopt);
  StepUntil([&] { return false; }, 10);
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l", "c:first"}));
  Answer("ok");
  const size_t before = server.requestCount();
  sdk->TrackEvent("second", std::nullopt);
  ASSERT_TRUE(StepUntil([&] { return BufferedEvents().empty(); }, 120));
  const auto sent = Uploaded();
  ASSERT_EQ(sent.size(), before + 4);
  EXPECT_EQ(Codes({sent.begin() + static_cast<long>(before), sent.end()}),
            (std::vector<std::string>{"i", "l", "c:first", "c:second"}));
  EXPECT_EQ(sent[before + 2]["p"]["o"], "0") << "made while offline";
  EXPECT_EQ(sent[before + 3]["p"]["o"], "0") << "made before the first success";
  EXPECT_EQ(buffer->isSDKOnline(), "1");
}

TEST_F(EventSdkTest, AnUploadWithoutAnswerTimesOutAndIsTriedAgainLater) {
  Serve();
  Answer("ok");
  server.Hold();
  sdk = std::make_unique<TAnalytics>(Config());
  auto* buffer = dynamic_cast<BufferSync*>(sdk->buffer().get());
  ASSERT_TRUE(StepUntil([&] { return server.requestCount() == 1; }, 120));
  // Five seconds of unscaled frames, even with the game paused by a time scale of 0.
  Platform::Engine::Current().setTimeScale(0.0f);
  Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(0);
  for (int i = 0; i < 4; ++i) Platform::Engine::Current().Step(1.0f);
  EXPECT_EQ(buffer->isSDKOnline(), "1") << "still waiting after 4 s";
  ASSERT_TRUE(StepUntil([&] { return buffer->isSDKOnline() == "0"; }, 3, 1.0f));
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l"})) << "nothing lost";
  server.Release();

  Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  sdk->TrackEvent("next", std::nullopt);
  ASSERT_TRUE(StepUntil([&] { return BufferedEvents().empty(); }, 120));
  EXPECT_EQ(sdk->buffer()->sentCount(), 3u);
}

TEST_F(EventSdkTest, AsyncBufferKeepsSendsBehindTheUploadAndWritesEverythingAtQuit) {
  Serve();
  Answer("ok");
  server.Hold();
  sdk = std::make_unique<TAnalytics>(Config(BufferType::ASYNC));
  auto* buffer = dynamic_cast<BufferAsync*>(sdk->buffer().get());
  ASSERT_TRUE(buffer);
  // The install goes out and is held by the server; what comes now waits behind it.
  ASSERT_TRUE(StepWhileWorking([&] { return server.requestCount() == 1; }));
  sdk->TrackEvent("a", std::nullopt);
  EXPECT_EQ(buffer->waitingTaskCount(), 3u) << "ADD, PERSIST and SEND of a";
  server.Release();
  ASSERT_TRUE(StepWhileWorking([&] { return server.requestCount() == 3 && buffer->queuedCount() == 0; }));
  EXPECT_EQ(Codes(Uploaded()), (std::vector<std::string>{"i", "l", "c:a"}));
  ASSERT_TRUE(WaitFor([&] { return BufferedEvents().empty(); }));

  // Quit with tasks still queued: both events are written, nothing is sent.
  server.Hold();
  sdk->TrackEvent("b", std::nullopt);
  sdk->TrackEvent("c", std::nullopt);
  sdk->OnApplicationQuit();
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"c:b", "c:c"}));
  server.Release();
  StepUntil([&] { return false; }, 10);
  EXPECT_LE(server.requestCount(), 4u);
}

// The counts follow what the game handed over, not how far the worker thread
// got: with no back end each send holds the worker until the next frame, and
// the counts are the same before it catches up as after.
TEST_F(EventSdkTest, AsyncBufferCountsEveryEventHandedOverWhateverItsWorkerReached) {
  Platform::Settings::Set(SdkSettings::SETTING__MAX_BUFFERED_EVENTS, "4");
  sdk = std::make_unique<TAnalytics>(Config(BufferType::ASYNC));
  EXPECT_EQ(sdk->buffer()->queuedCount(), 2u) << "the install and the login";
  for (const char* name : {"a", "b", "c"}) sdk->TrackEvent(name, std::nullopt);
  EXPECT_EQ(sdk->buffer()->queuedCount(), 4u) << "five handed over, one past the cap";
  EXPECT_EQ(sdk->buffer()->droppedCount(), 1u);
  // Once the last one is in the file, the worker took them all.
  ASSERT_TRUE(StepWhileWorking([&] {
    const auto codes = Codes(BufferedEvents());
    EXPECT_EQ(sdk->buffer()->queuedCount(), 4u);
    EXPECT_EQ(sdk->buffer()->droppedCount(), 1u);
    return !codes.empty() && codes.back() == "c:c";
  }));
}

TEST_F(EventSdkTest, DamagedBufferLineIsSkippedAndTheRestKept) {
  sdk = std::make_unique<TAnalytics>(Config());
  sdk->TrackEvent("keep-1", std::nullopt);
  sdk->TrackEvent("keep-2", std::nullopt);
  Quit();
  // One line garbled in the middle, one that is not an event.
  std::vector<std::string> lines;
  {
    std::ifstream in(DataFile("tarvell_analytics_buffer"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 4u);
  lines[2][5] = lines[2][5] == 'A' ? 'B' : 'A';
  lines.insert(lines.begin() + 1, "%%%");
  lines.push_back(SdkSettings::MakeCrypter().encrypt("[1,2]"));
  {
    std::ofstream out(DataFile("tarvell_analytics_buffer"), std::ios::trunc);
    for (const auto& l : lines) out << l << "\n";
  }
  sdk = std::make_unique<TAnalytics>(Config());
  const auto codes = Codes(BufferedEvents());
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes[0], "i");
  EXPECT_EQ(codes[1], "l");
  EXPECT_EQ(codes.back(), "l") << "this run's login";
  EXPECT_NE(std::find(codes.begin(), codes.end(), "c:keep-2"), codes.end());
  EXPECT_TRUE(Logged("Failed to load from buffer: "));
}

TEST_F(EventSdkTest, FullBufferDropsTheOldestEvents) {
  Platform::Settings::Set(SdkSettings::SETTING__MAX_BUFFERED_EVENTS, "3");
  sdk = std::make_unique<TAnalytics>(Config());
  for (const char* name : {"a", "b", "c"}) sdk->TrackEvent(name, std::nullopt);
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"c:a", "c:b", "c:c"}));
  EXPECT_EQ(sdk->buffer()->droppedCount(), 2u);
  EXPECT_TRUE(Logged("oldest event(s) dropped"));
}

// The lines of the buffer file as they stand, encrypted.
std::vector<std::string> RawLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST_F(EventSdkTest, AnEventIsAppendedAsOneLineAndTheHeldLinesStayAsTheyWere) {
  for (BufferType type : {BufferType::SYNC, BufferType::ASYNC}) {
    SCOPED_TRACE(static_cast<int>(type));
    sdk = std::make_unique<TAnalytics>(Config(type));
    for (const char* name : {"a", "b", "c"}) sdk->TrackEvent(name, std::nullopt);
    const fs::path file = DataFile("tarvell_analytics_buffer");
    ASSERT_TRUE(StepWhileWorking([&] { return RawLines(file).size() == 5; }));
    const auto before = RawLines(file);
    sdk->TrackEvent("d", std::nullopt);
    ASSERT_TRUE(StepWhileWorking([&] { return RawLines(file).size() == 6; }));
    // Encryption pads with random bytes: a line written again would differ.
    const auto after = RawLines(file);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.end() - 1), before) << "the held lines were rewritten";
    EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l", "c:a", "c:b", "c:c", "c:d"}));
    Quit();
    TAnalytics::DeleteLocalFiles(false);
  }
}

// A kill during an append leaves a part of the last line, or a whole line
// without its line end: the lines before it are kept, and the next lines are
// appended after whole lines only.
TEST_F(EventSdkTest, ALineTornByAKillIsSkippedAndTheLinesBeforeItAreKept) {
  const fs::path file = DataFile("tarvell_analytics_buffer");
  struct Case {
    const char* name;
    size_t keep;  // characters of the last line that reached the disk
    bool lineEnd;
    std::vector<std::string> loaded;
  };
  for (const Case& c : std::vector<Case>{{"half a line", 20, false, {"i", "l", "c:a"}},
                                         {"a line without its end", std::string::npos, false, {"i", "l", "c:a", "c:b"}},
                                         {"a whole line", std::string::npos, true, {"i", "l", "c:a", "c:b"}}}) {
    SCOPED_TRACE(c.name);
    sdk = std::make_unique<TAnalytics>(Config());
    sdk->TrackEvent("a", std::nullopt);
    sdk->TrackEvent("b", std::nullopt);
    Quit();
    auto lines = RawLines(file);
    ASSERT_EQ(lines.size(), 4u);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      for (size_t i = 0; i + 1 < lines.size(); ++i) out << lines[i] << "\n";
      out << lines.back().substr(0, c.keep) << (c.lineEnd ? "\n" : "");
    }
    sdk = std::make_unique<TAnalytics>(Config());
    sdk->TrackEvent("next", std::nullopt);
    Quit();
    auto expected = c.loaded;
    expected.insert(expected.end(), {"l", "c:next"});
    const auto read = EncryptedLineFile::ReadAll(file, SdkSettings::MakeCrypter());
    EXPECT_EQ(read.damaged, 0u);
    EXPECT_EQ(Codes(BufferedEvents()), expected);
    TAnalytics::DeleteLocalFiles(false);
  }
}

// Events dropped at the cap may leave their lines in the file for a while; a
// load, after a quit or a kill, gives exactly the events the buffer kept.
TEST_F(EventSdkTest, AtTheCapALoadGivesTheEventsTheBufferKept) {
  Platform::Settings::Set(SdkSettings::SETTING__MAX_BUFFERED_EVENTS, "8");
  sdk = std::make_unique<TAnalytics>(Config());
  std::vector<std::string> kept{"i", "l"};
  for (int i = 0; i < 23; ++i) {
    sdk->TrackEvent("e" + std::to_string(i), std::nullopt);
    kept.push_back("c:e" + std::to_string(i));
    if (kept.size() > 8) kept.erase(kept.begin());
    // What a run killed now would find at its start.
    fs::copy_file(DataFile("tarvell_analytics_buffer"), DataFile("killed_copy"), fs::copy_options::overwrite_existing);
    const size_t lines = RawLines(DataFile("tarvell_analytics_buffer")).size();
    EXPECT_LE(lines, 8u + 8u / 4u - 1u) << "bounded: the lines of a quarter of the cap are shed";
    auto copy = BufferSync::Create("killed_copy", std::make_shared<TAConfig>(Config()), {});
    EXPECT_EQ(copy->droppedCount(), lines - kept.size());
    std::vector<std::string> loaded;
    for (const auto& line : EncryptedLineFile::ReadAll(DataFile("killed_copy"), SdkSettings::MakeCrypter()).lines)
      loaded.push_back(Codes({json::parse(line)}).front());
    EXPECT_EQ(loaded, kept) << i;
  }
  EXPECT_EQ(sdk->buffer()->droppedCount(), 23u + 2u - 8u);
  Quit();
  EXPECT_EQ(Codes(BufferedEvents()), kept) << "the quit sheds the dropped events' lines";
  sdk = std::make_unique<TAnalytics>(Config());
  EXPECT_EQ(sdk->buffer()->droppedCount(), 1u) << "only this run's login pushed one out";
}

TEST_F(EventSdkTest, StoreSurvivesAWriteCutShortAndRefusesAnEditedFile) {
  {
    DictionaryFile store("tarvell_analytics_store", "", "");
    EXPECT_FALSE(store.loaded()) << "first run";
    EXPECT_TRUE(fs::exists(store.filePath()));
    EXPECT_TRUE(fs::exists(store.signaturePath()));
    store.SetLong("lastSessionIndex", 4, false);
    store.SetBool("installSent", true, true);
  }
  DictionaryFile again("tarvell_analytics_store", "", "");
  EXPECT_TRUE(again.loaded());
  EXPECT_EQ(again.GetLong("lastSessionIndex", 0), 4);
  EXPECT_TRUE(again.GetBool("installSent", false));
  EXPECT_EQ(again.salt(), DictionaryFile::DeriveSalt("tarvell_analytics_store"));
  EXPECT_EQ(again.salt().size(), 32u);

  // A write that stopped after the new data file replaced the old one.
  const auto crypter = SdkSettings::MakeCrypter();
  const std::string next = R"({"installSent":"True","lastSessionIndex":"5"})";
  std::string error;
  ASSERT_TRUE(EncryptedLineFile::WriteAll(again.pendingSignaturePath(),
                                          {MD5Tool::CalculateMD5Hash(again.salt() + next + again.salt())}, crypter, error));
  ASSERT_TRUE(EncryptedLineFile::WriteAll(again.filePath(), {next}, crypter, error));
  DictionaryFile afterCrash("tarvell_analytics_store", "", "");
  EXPECT_TRUE(afterCrash.loaded());
  EXPECT_EQ(afterCrash.GetLong("lastSessionIndex", 0), 5);

  // One character of the data file changed: the store starts empty.
  std::string text;
  {
    std::ifstream in(afterCrash.filePath());
    std::getline(in, text);
  }
  text[3] = text[3] == 'x' ? 'y' : 'x';
  std::ofstream(afterCrash.filePath(), std::ios::trunc) << text << "\n";
  DictionaryFile edited("tarvell_analytics_store", "", "");
  EXPECT_FALSE(edited.loaded());
  EXPECT_FALSE(edited.HasKey("installSent"));
}

TEST_F(EventSdkTest, DestroyedDataLeavesNoFileAndAnInertFacade) {
  sdk = std::make_unique<TAnalytics>(Config());
  sdk->TrackEvent("x", std::nullopt);
  for (const char* name : {"tarvell_analytics_store", "tarvell_analytics_store.signature", "tarvell_analytics_buffer"})
    EXPECT_TRUE(fs::exists(DataFile(name))) << name;
  Platform::ConsoleCapture console;
  sdk->DestroyAnalyticsData();
  for (const char* name : TAnalytics::FILES) EXPECT_FALSE(fs::exists(DataFile(name))) << name;
  EXPECT_TRUE(console.Contains("------------------------------- delete 004"));
  EXPECT_TRUE(console.Contains("------------------------------- delete 008 " + Platform::Device::dataPath() +
                               "/tarvell_analytics_buffer -- True"));
  sdk->TrackEvent("y", std::nullopt);
  sdk->OnApplicationPause(true);
  EXPECT_FALSE(fs::exists(DataFile("tarvell_analytics_buffer")));
  EXPECT_FALSE(fs::exists(DataFile("tarvell_analytics_store")));
  EXPECT_EQ(sdk->CreateServerRevenueEvent(5, std::nullopt), nullptr);
}

// The framework's analytics service with its default adapters, as the game
// loads it: its events end in the SDK's buffer file in the data folder.
TEST_F(EventSdkTest, AnalyticsServiceHandsTheGamesEventsToTheSdkBuffer) {
  namespace Analytics = TarvellGames::Framework::Services::Analytics;
  using Keys = Analytics::AnalyticsServiceConsts::Context;
  TarvellGames::Framework::Context::ContextBuilder::Create()
      .BeginContext(Keys::NAME)
      .PutData(Keys::KEY__APPLICATION_ID, "sowmerea")
      .PutData(Keys::KEY__BUFFER_TYPE, BufferType::ASYNC)
      .PutData(Keys::KEY__ATTRIBUTION_APP_TOKEN, "tq7kd2wvphs5");
  auto service = std::make_shared<Analytics::AnalyticsService>();
  AppTests::Fw::Services::ServiceLocator::Instance().LoadServices(
      AppTests::Fw::Services::ServiceBatch()
          .Add<AppTests::Db::IPersistencyService>(RealPersistency())
          .Add<Analytics::IAnalyticsService>(service));
  ASSERT_TRUE(service->IsReady());
  service->TrackEvent("ui", Analytics::AnalyticsParameters{{"control", "play"}});
  auto* adapter = dynamic_cast<Analytics::TarvellAnalyticsAdapter*>(service->implementations()[0].get());
  ASSERT_TRUE(adapter && adapter->sdk());
  // The worker holds back behind each send until a frame's send task took it.
  ASSERT_TRUE(StepWhileWorking([&] { return BufferedEvents().size() == 3; }));
  EXPECT_EQ(Codes(BufferedEvents()), (std::vector<std::string>{"i", "l", "c:ui"}));
  EXPECT_EQ(adapter->sdk()->buffer()->queuedCount(), 3u);

  service->DestroyAnalyticsData();
  for (const char* name : TAnalytics::FILES) EXPECT_FALSE(fs::exists(DataFile(name))) << name;
}

}  // namespace
