/*
 * Exercises the framework's small utilities, then its factories and its connectivity check. Most
 * utility tests walk a table of inputs and expected results in one loop and stream the input or a
 * label into the failure message. The factory and connectivity tests touch process-wide state (the
 * factory container, NetUtils, the settings and the logger), so their fixtures reset it before and
 * after each test. The connectivity tests use a real loopback socket for the address but advance
 * engine time by hand, so a ten-second limit passes without waiting.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <set>
#include <string>
#include <vector>

#include "framework/core/events/TaskController.h"
#include "framework/core/factory/Factory.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/core/net/NetUtils.h"
#include "framework/core/utils/Base64.h"
#include "framework/core/utils/CommonUtils.h"
#include "framework/core/utils/Extensions.h"
#include "framework/core/utils/Language.h"
#include "framework/core/utils/MD5Tool.h"
#include "framework/core/utils/StringUtils.h"
#include "framework/core/utils/TimeUtils.h"
#include "platform/core/Clock.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"

using namespace TarvellGames::Framework;
using namespace TarvellGames::Framework::Core;
using Platform::DateTime;
using Platform::DateTimeKind;

// The numbers have a gap and one registered name differs from its enumerator in case, so a lookup
// by position or by identifier would fail the tests below.
enum class Mode { DEBUG_MODE = 0, Release = 1, Production = 4 };
// The macro specialises a template of another namespace, so it has to stand at global scope,
// before the unnamed namespace opens.
TG_ENUM_NAMES(Mode, {Mode::DEBUG_MODE, "DEBUG_MODE"}, {Mode::Release, "Release"}, {Mode::Production, "PRODUCTION"})

namespace {

TEST(MD5ToolTest, KnownDigests) {
  // Digests are compared as lower-case hex. The last input is hashed as its two UTF-8 bytes, C3
  // A4, not as one character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"\xC3\xA4", "8419b71c87a225a2c70b50486fbee545"},  // "ä" as UTF-8
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MD5Tool::CalculateMD5Hash(in), out) << in;
  // Building a std::string from a null pointer is undefined, so the null has to be caught before
  // any conversion.
  const char* null = nullptr;
  EXPECT_THROW(MD5Tool::CalculateMD5Hash(null), std::invalid_argument);
  // Repeats an earlier digest to show that the refused call left nothing behind.
  EXPECT_EQ(MD5Tool::CalculateMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(TimeUtilsTest, EpochSecondsRoundDown) {
  struct Case {
    DateTime time;
    int64_t seconds;
  };
  // Rounding is towards the past, not towards zero: 23:59:59.500 on the last day of 1969 is -0.5 s
  // and gives -1, where a plain integer division would give 0. After the epoch, 0.9 s still gives
  // 0.
  const std::vector<Case> cases = {
      {DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc), -1},
      {DateTime(1970, 1, 1, 0, 0, 0, 900, DateTimeKind::Utc), 0},
      {DateTime(1970, 1, 1, 0, 0, 1, 0, DateTimeKind::Utc), 1},
      {DateTime(2024, 3, 5, 14, 7, 9, 999, DateTimeKind::Utc), 1709647629},
      {DateTime(1900, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc), -2208988800},
      {DateTime(2100, 1, 1), 4102444800},  // the kind is not converted
  };
  for (const auto& c : cases) EXPECT_EQ(TimeUtils::ToEpochSeconds(c.time), c.seconds) << c.time.ToIsoString();
  // The way back carries whole seconds only, so the 999 ms of the table's entry for this second
  // are gone.
  EXPECT_EQ(TimeUtils::FromEpochSeconds(1709647629), DateTime(2024, 3, 5, 14, 7, 9, 0, DateTimeKind::Utc));
  EXPECT_EQ(TimeUtils::FromEpochSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59, 0, DateTimeKind::Utc));
  EXPECT_EQ(TimeUtils::Epoch().kind(), DateTimeKind::Utc);
}

TEST(TimeUtilsTest, CurrentTimeComesFromTheClock) {
  // The clock is never handed to TimeUtils; constructing it is enough to redirect the time source.
  // It counts milliseconds, so this start lies 750 ms into second 1709647629.
  Platform::ManualClock clock(1709647629750);
  EXPECT_EQ(TimeUtils::GetEpochTimestamp(), 1709647629);
  EXPECT_EQ(TimeUtils::GetTime(), 1709647629);
  EXPECT_EQ(TimeUtils::GetCurrentDate().kind(), DateTimeKind::Utc);
  // Advance takes seconds: .750 + 0.3 = 1.050, which carries into the next whole second.
  clock.Advance(0.3);
  EXPECT_EQ(TimeUtils::GetEpochTimestamp(), 1709647630);
}

TEST(CommonUtilsTest, EnumNamesBothWays) {
  EXPECT_EQ(CommonUtils::EnumToString(Mode::Production, true), "production");
  EXPECT_EQ(CommonUtils::EnumToString(Mode::Production, false), "PRODUCTION");
  EXPECT_EQ(CommonUtils::EnumToString(Mode::DEBUG_MODE, true), "debug_mode");
  // No name is registered for 9, so the underlying number is printed instead.
  EXPECT_EQ(CommonUtils::EnumToString(static_cast<Mode>(9), false), "9");
  EXPECT_EQ(CommonUtils::EnumToString(Language::PT_BR, true), "pt_br");
  // ParseEnum trims the text and lower-cases both sides, which is why all four spellings meet the
  // one registered name.
  for (const char* text : {"production", "Production", "PRODUCTION", " production "})
    EXPECT_EQ(CommonUtils::ParseEnum<Mode>(text), Mode::Production) << text;
  EXPECT_EQ(CommonUtils::ParseEnum<Language>("tr"), Language::TR);
  // Caught by hand because the message is checked too; it quotes the text as passed in, before
  // trimming and lower-casing.
  try {
    CommonUtils::ParseEnum<Mode>("staging");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Requested value 'staging' was not found.");
  }
  EXPECT_THROW(CommonUtils::ParseEnum<Mode>(""), std::invalid_argument);
  EXPECT_FALSE(TGDeviceInfo::IsPhoneX());
}

TEST(Base64Test, RoundTripsAndRefusesMalformedText) {
  // The plain texts cover all three remainders of length modulo 3. The binary one needs its
  // explicit length, as the literal would otherwise end at the leading NUL; its bits 000000 001111
  // 111100 010000 are the indices 0, 15, 60, 16, hence "AP8Q".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {std::string("\0\xff\x10", 3), "AP8Q"}, {"Türkçe", "VMO8cmvDp2U="},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64::Encode(plain), encoded);
    EXPECT_EQ(Base64::Decode(encoded), plain);
    EXPECT_EQ(CryptoData::EncryptData(plain), encoded);
    EXPECT_EQ(CryptoData::DecryptData(encoded), plain);
  }
  EXPECT_EQ(Base64::Decode(" Zm9v\r\nYg==\t"), "foob");  // white space is skipped
  // "Zm9" and "Zm9v!" fail on length, "Zg=a" on a "=" inside the body, "Zm-v" on a character
  // outside the alphabet, and the others on three or more padding characters.
  for (const char* bad : {"Zm9", "Zm9v!", "Zg=a", "Z===", "====", "Zm9vY===", "Zm-v"})
    EXPECT_THROW(CryptoData::DecryptData(bad), std::invalid_argument) << bad;
}

TEST(StringUtilsTest, CharacterClasses) {
  struct Case {
    std::string text;
    bool alpha, alnum, word;
  };
  // A text belongs to a class when every character does, and an empty text belongs to none.
  // Letters are ASCII only, and a trailing newline counts as a character like any other.
  const std::vector<Case> cases = {
      {"abcXYZ", true, true, true}, {"abc123", false, true, true}, {"a_1", false, false, true},
      {"", false, false, false},    {"a b", false, false, false},  {"ä", false, false, false},
      {"abc\n", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringUtils::IsAlpha(c.text), c.alpha) << c.text;
    EXPECT_EQ(StringUtils::IsAlphaNumeric(c.text), c.alnum) << c.text;
    EXPECT_EQ(StringUtils::IsAlphaNumericWithUnderscore(c.text), c.word) << c.text;
  }
}

// Base64 of the prefix bytes followed by raw stream bytes.
std::string Packed(uint32_t length, const std::string& stream) {
  // The prefix is written low byte first, so 5 becomes 05 00 00 00. Length and stream are
  // independent here, which lets a test pair a stream with a false length.
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((length >> (8 * i)) & 0xff);
  return Base64::Encode(bytes + stream);
}
// Drops the four prefix bytes, leaving the bare GZIP stream to be packed again under another
// length.
std::string StreamOf(const std::string& packed) { return Base64::Decode(packed).substr(4); }

TEST(StringUtilsTest, GzipRoundTripWithItsLengthPrefix) {
  const std::string big(100000, 'x');
  // The prefix counts bytes, not letters: the Russian text has 11 two-byte letters and a space, so
  // 23.
  for (const std::string& text : {std::string(), std::string("hello"), std::string("русский язык"), big}) {
    const std::string packed = StringUtils::CompressGZIP(text);
    const std::string bytes = Base64::Decode(packed);
    // An ASSERT, because the lines below index into these bytes and must not run on a shorter
    // result.
    ASSERT_GE(bytes.size(), 4u + 18u);  // prefix + GZIP header and trailer
    // 1f 8b is the signature that opens a GZIP stream; it has to follow the prefix directly.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0x8b);
    // Without the casts a byte above 127 could be sign-extended and spoil the higher bits. 100000
    // is stored as A0 86 01 00, whose first two bytes are such values.
    const uint32_t prefix = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8 |
                            static_cast<unsigned char>(bytes[2]) << 16 | static_cast<unsigned char>(bytes[3]) << 24;
    EXPECT_EQ(prefix, text.size());
    EXPECT_EQ(StringUtils::DecompressGZIP(packed), text);
  }
  // The empty text: four zero bytes and an empty GZIP stream (or nothing after the prefix).
  EXPECT_EQ(Base64::Decode(StringUtils::CompressGZIP("")).substr(0, 4), std::string(4, '\0'));
  // Six "A" carry 36 zero bits, of which four whole bytes are kept: a zero prefix with no stream
  // is accepted, unlike the prefix of 3 without a stream in the next test.
  EXPECT_EQ(StringUtils::DecompressGZIP("AAAAAA=="), "");
}

TEST(StringUtilsTest, MalformedGzipIsAnErrorNeverAHugeAllocation) {
  const std::string hello = StreamOf(StringUtils::CompressGZIP("hello"));
  // "hello" has five bytes, so 5 is the one truthful prefix. Cases with another number test the
  // prefix against a good stream; cases with 5 test a damaged stream. Cutting six bytes reaches
  // only into the eight-byte GZIP trailer, so the compressed data itself is still whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not base64!", "not Base64"},
      {"AAA=", "prefix cut short"},
      {Packed(0x7fffffff, hello), "prefix far larger than the data"},
      {Packed(0xffffffff, hello), "negative prefix"},
      {Packed(4, hello), "prefix smaller than the data"},
      {Packed(6, hello), "prefix larger than the data"},
      {Packed(5, "plain text, not gzip"), "not a GZIP stream"},
      {Packed(5, hello.substr(0, hello.size() - 6)), "stream cut short"},
      {Packed(5, hello + "x"), "data after the stream"},
      {Packed(3, ""), "prefix without a stream"},
  };
  for (const auto& [text, what] : cases) EXPECT_THROW(StringUtils::DecompressGZIP(text), std::invalid_argument) << what;
  // The same helper with the true length succeeds, so the errors above come from what was altered
  // and not from Packed.
  EXPECT_EQ(StringUtils::DecompressGZIP(Packed(5, hello)), "hello");
}

TEST(LanguageTest, NamesAndSystemLanguages) {
  // NONE and a number outside the enumeration both fall back to the English name.
  const std::vector<std::pair<Language, std::string>> names = {
      {Language::NONE, "English"},  {Language::DE, "Deutsch"},        {Language::EN, "English"},
      {Language::ES, "Español"},    {Language::FR, "Français"},       {Language::IT, "Italiano"},
      {Language::PT_BR, "Português (BR)"}, {Language::RU, "русский язык"}, {Language::TR, "Türkçe"},
      {static_cast<Language>(42), "English"},
  };
  for (const auto& [l, name] : names) EXPECT_EQ(LanguageExtensions::GetName(l), name);
  using Platform::SystemLanguage;
  // System languages without a counterpart, here Japanese and Unknown, become English.
  const std::vector<std::pair<SystemLanguage, Language>> map = {
      {SystemLanguage::English, Language::EN},    {SystemLanguage::French, Language::FR},
      {SystemLanguage::German, Language::DE},     {SystemLanguage::Italian, Language::IT},
      {SystemLanguage::Portuguese, Language::PT_BR}, {SystemLanguage::Russian, Language::RU},
      {SystemLanguage::Spanish, Language::ES},    {SystemLanguage::Turkish, Language::TR},
      {SystemLanguage::Japanese, Language::EN},   {SystemLanguage::Unknown, Language::EN},
  };
  for (const auto& [sys, l] : map) EXPECT_EQ(LanguageExtensions::ToLanguage(sys), l);
}

TEST(ExtensionsTest, PathsCombineAsThePlatformJoinsThem) {
  EXPECT_EQ(PathExtension::Combine({}), "");
  EXPECT_EQ(PathExtension::Combine({"a", "b", "c.txt"}), "a/b/c.txt");
  // A separator already present is not doubled, and an empty part adds none.
  EXPECT_EQ(PathExtension::Combine({"a/", "b"}), "a/b");
  EXPECT_EQ(PathExtension::Combine({"a", "", "b"}), "a/b");
  // A rooted part discards everything before it.
  EXPECT_EQ(PathExtension::Combine({"a", "/root", "b"}), "/root/b");
}

TEST(ExtensionsTest, ShuffleKeepsTheElementsAndDiffersBetweenCalls) {
  // Ascending values, so sorting a shuffled copy must give back exactly this vector; a lost or
  // doubled element would show.
  std::vector<int> base(20);
  for (int i = 0; i < 20; ++i) base[i] = i;
  std::set<std::vector<int>> seen;
  for (int round = 0; round < 5; ++round) {
    auto v = base;
    ArrayExtensions::Shuffle(v);
    auto sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, base);
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 1u);  // 20! orders: repeats would mean a reseeded generator
  // Sizes 0 and 1 are the edges: an unsigned size() - 1 would wrap round on the empty vector.
  std::vector<int> empty, one{7};
  ArrayExtensions::Shuffle(empty);
  ArrayExtensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST(ExtensionsTest, ConversionsOfBoxedValues) {
  EXPECT_EQ(ObjectArrayExtensions::ConvertTo<int>(std::any(3)), 3);
  try {
    ObjectArrayExtensions::ConvertTo<int>(std::any());
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Can't convert!");
  }
  // Nothing is parsed: text holding a digit is still the wrong type. That error differs from the
  // one for an empty std::any above.
  EXPECT_THROW(ObjectArrayExtensions::ConvertTo<int>(std::any(std::string("3"))), std::bad_any_cast);
  // As keeps the elements of exactly the asked type, in order; the 5 and the empty std::any are
  // dropped without an error.
  const std::vector<std::any> objects = {std::string("a"), 5, std::string("c"), std::any(), std::string("d")};
  EXPECT_EQ(ObjectArrayExtensions::As<std::string>(objects), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_TRUE(ObjectArrayExtensions::As<float>(objects).empty());
}

// ---- factories ----

struct Named : Factory::ISingletonInstance {
  explicit Named(std::string k) : key(std::move(k)) {}
  std::string GetSingletonKey() const override { return key; }
  std::string key;
};

struct Initializer : Factory::IFactoryInitalizer<std::shared_ptr<Factory::ISingletonInstance>> {
  void Init() override {}
  // Includes a null and a second "audio", so of four entries only two can be stored.
  std::vector<std::shared_ptr<Factory::ISingletonInstance>> GetAllData() override {
    return {std::make_shared<Named>("audio"), nullptr, std::make_shared<Named>("ads"),
            std::make_shared<Named>("audio")};
  }
};

// Counts Destroy calls, so a test can tell a removal that destroys the factory from one that only
// lets go of it.
struct CountingFactory : Factory::AbstractFactory<std::string, int> {
  bool Destroy() override {
    ++destroyed;
    return true;
  }
  int destroyed = 0;
};

class FactoryTest : public ::testing::Test {
 protected:
  // The container is static and would carry registrations from one test into the next.
  void SetUp() override { Factory::FactoryContainer::Clear(); }
  void TearDown() override { Factory::FactoryContainer::Clear(); }
};

TEST_F(FactoryTest, AFactoryStoresNothingBeforeInitAndNeverReplaces) {
  CountingFactory f;
  f.Add("a", 1);
  EXPECT_FALSE(f.IsInitialized());
  EXPECT_EQ(f.Count(), 0);
  EXPECT_FALSE(f.Contains("a"));
  // 0 is also what a missing key gives, so Contains is needed to tell it from a stored 0.
  EXPECT_EQ(f.Get("a"), 0);
  EXPECT_TRUE(f.Init(false));
  f.Add("a", 1);
  // The first value stays: a second Add under the same key is ignored.
  f.Add("a", 2);
  EXPECT_EQ(f.Get("a"), 1);
  EXPECT_EQ(f.Count(), 1);
  f.Remove("a");
  EXPECT_FALSE(f.Contains("a"));
}

TEST_F(FactoryTest, SingletonFactoryIsFilledByItsInitializer) {
  Factory::SingletonFactory f(std::make_shared<Initializer>());
  EXPECT_TRUE(f.Init(true));
  EXPECT_EQ(f.Count(), 2);
  ASSERT_NE(f.Get("ads"), nullptr);
  EXPECT_EQ(f.Get("ads")->GetSingletonKey(), "ads");
  EXPECT_EQ(f.Get("missing"), nullptr);
}

TEST_F(FactoryTest, ContainerRegistersGetsAndRemoves) {
  auto a = std::make_shared<CountingFactory>();
  auto b = std::make_shared<CountingFactory>();
  using C = Factory::FactoryContainer;
  EXPECT_EQ(C::Size(), 0);
  EXPECT_TRUE(C::Register("a", a));
  EXPECT_FALSE(C::Register("", a));
  EXPECT_FALSE(C::Register("n", nullptr));
  // With false as third argument an occupied key is refused and the earlier factory stays.
  EXPECT_FALSE(C::Register("a", b, false));
  EXPECT_EQ(C::Get("a"), a);
  EXPECT_TRUE(C::Register("a", b));  // override by default
  EXPECT_EQ(C::Get("a"), b);
  EXPECT_EQ(C::Get("zzz"), nullptr);
  // Removing by key alone hands the factory back undestroyed and throws when the key is absent.
  // The form with a flag destroys it on true and reports an absent key as false.
  EXPECT_EQ(C::Remove("a"), b);
  EXPECT_EQ(b->destroyed, 0);
  EXPECT_THROW(C::Remove("a"), std::out_of_range);
  C::Register("x", a);
  EXPECT_TRUE(C::Remove("x", true));  // reports the removal it did
  EXPECT_EQ(a->destroyed, 1);
  EXPECT_FALSE(C::Remove("x", true));
  C::Register("y", a);
  C::Register("z", b);
  EXPECT_EQ(C::Size(), 2);
  C::Clear();
  EXPECT_EQ(C::Size(), 0);
  EXPECT_EQ(a->destroyed, 1);  // cleared, not destroyed
}

// ---- connectivity ----

class NetUtilsTest : public Platform::Testing::EngineFixture {
 protected:
  // The engine fixture comes first, and the plugin is added after the logger reset so that it sees
  // this test's messages.
  void SetUp() override {
    EngineFixture::SetUp();
    Net::NetUtils::ResetForTests();
    Logger::TGLogger::ResetForTests();
    Logger::TGLogger::GetLogWriter("Setup");
    plugin = std::make_shared<Logger::Plugin::TestPlugin>();
    Logger::TGLogger::GetPluginContainer().AddPlugin(plugin);
  }
  // Settings are reloaded because the tests write the ping address there; the engine goes last,
  // mirroring SetUp.
  void TearDown() override {
    Platform::Settings::Reload();
    Net::NetUtils::ResetForTests();
    Logger::TGLogger::ResetForTests();
    EngineFixture::TearDown();
  }
  // A listening socket on 127.0.0.1; its port, or 0 when none could be opened.
  int Listen(bool keepOpen) {
    // The port stays 0 in the zeroed address, so the system picks a free one and getsockname reads
    // it back. Nobody calls accept: the kernel completes the handshake for a listening socket by
    // itself.
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return 0;
    // The port number remains known after closing. Setting fd to -1 keeps the destructor from
    // closing a descriptor number that may have been reused.
    if (!keepOpen) {
      close(fd);
      fd = -1;
    }
    // The port is held in network byte order: 8080 is stored as 1F 90, which a little-endian
    // machine would read as 36895.
    return ntohs(a.sin_port);
  }
  // Has to run before CheckConnection, which takes no address of its own.
  void Target(int port) {
    Platform::Settings::Set(Net::NetUtils::PING_HOST_SETTING, "127.0.0.1");
    Platform::Settings::Set(Net::NetUtils::PING_PORT_SETTING, std::to_string(port));
  }
  // Closes the socket even when a failed ASSERT left the test body early.
  ~NetUtilsTest() override {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  std::shared_ptr<Logger::Plugin::TestPlugin> plugin;
  TaskController::TaskControllerImpl controller;
};

TEST_F(NetUtilsTest, AnsweredPingIsConnected) {
  const int port = Listen(true);
  ASSERT_NE(port, 0);
  Target(port);
  Platform::ManualClock clock(1709647629000);
  int calls = 0;
  bool seenInCallback = false;
  // The lambda captures locals by reference, so they must outlive every step in which it may run.
  Net::NetUtils::CheckConnection(controller, [&](bool connected) {
    ++calls;
    EXPECT_TRUE(connected);
    seenInCallback = Net::NetUtils::Connected() && Net::NetUtils::Initialized();
  });
  // The bound makes a missing callback a test failure instead of an endless loop.
  EXPECT_TRUE(Platform::Testing::StepUntil([&] { return calls > 0; }, 300));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seenInCallback);  // the state is set before the callback runs
  EXPECT_EQ(Net::NetUtils::LastCheckTimestamp(), 1709647629);
  EXPECT_EQ(plugin->Pop()->message(), "Client connection status: CONNECTED!");
  // Further steps show that the callback does not fire again.
  for (int i = 0; i < 5; ++i) Platform::Engine::Current().Step(0.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(NetUtilsTest, NoAnswerWithinTenSecondsIsDisconnected) {
  const int port = Listen(false);  // closed again: nothing answers there
  ASSERT_NE(port, 0);
  Target(port);
  Platform::Engine::Current().setTimeScale(0.0f);  // the limit counts unscaled time
  std::vector<bool> results;
  Net::NetUtils::CheckConnection(controller, [&](bool connected) { results.push_back(connected); });
  // 20 × 0.5 is 10.0 without rounding error, since 0.5 is exact in binary. Reaching the limit is
  // not enough; the next step, at 10.5 s, passes it.
  for (int i = 0; i < 20; ++i) Platform::Engine::Current().Step(0.5f);  // exactly 10 s
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(Net::NetUtils::Initialized());
  Platform::Engine::Current().Step(0.5f);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(Net::NetUtils::Initialized());
  EXPECT_FALSE(Net::NetUtils::Connected());
  EXPECT_EQ(plugin->Pop()->message(), "Client connection status: DISCONNECTED!");
}

TEST_F(NetUtilsTest, MissingOrInvalidAddressEndsDisconnected) {
  for (const char* host : {"", "not-an-address"}) {
    // Both hosts run inside one test, so the state left by the first has to be cleared here.
    Net::NetUtils::ResetForTests();
    Platform::Settings::Set(Net::NetUtils::PING_HOST_SETTING, host);
    Platform::Settings::Set(Net::NetUtils::PING_PORT_SETTING, "53");
    std::vector<bool> results;
    Net::NetUtils::CheckConnection(controller, [&](bool c) { results.push_back(c); });
    // 21 steps make 10.5 s, just past the limit, so the result must be there whether the check
    // gives up at once or waits.
    for (int i = 0; i < 21; ++i) Platform::Engine::Current().Step(0.5f);
    EXPECT_EQ(results, std::vector<bool>{false}) << host;
  }
}

}  // namespace
