/*
 * Checks how saved and configuration records turn into JSON text and back: defaults, key order,
 * extreme values, errors and speed. Most tests send text through FromJson and ToJson and compare
 * the result with a literal or with a second pass. Two writers are held against each other: ToJson
 * and AppendScalar produce text directly, while RecordJson::Write and WriteScalar build a value
 * tree whose dump serves as the reference. A change to a record's fields, their order or their
 * defaults therefore shows up here as a text difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/RecordJson.h"
#include "game/simulation/records/SavedRecords.h"
#include "platform/core/Clock.h"

using namespace TarvellGames::Sowmere;

// Three levels of absence are covered. A missing number keeps its member's default, a missing
// record stays a null pointer, and a record that is present but partial, such as orders with one
// key, gets defaults for the rest, hence version 2.
TEST(RecordsTest, AbsentKeysKeepTheirDefaultsAndUnknownKeysAreIgnored) {
  auto p = FromJson<PlayerData>(R"({"softCurrency": 12, "somethingNew": {"deep": [1, 2]},
      "crops": {"tomato": {"id": "tomato"}}, "orders": {"lastGivenOrderId": 4}})");
  EXPECT_EQ(p.softCurrency, 12);
  EXPECT_EQ(p.permanentHarvestMultiplier, 1);
  EXPECT_EQ(p.permanentTimeBoost, 1);
  EXPECT_EQ(p.xpAfterCurrentLevel, 0u);
  ASSERT_TRUE(p.crops.contains("tomato"));
  EXPECT_EQ(p.crops.at("tomato")->discoveredLevel, 1);
  ASSERT_TRUE(p.orders);
  EXPECT_EQ(p.orders->version, 2);
  EXPECT_EQ(p.orders->lastGivenOrderId, 4);
  EXPECT_FALSE(p.metrics) << "an absent record is none";
  EXPECT_FALSE(p.dailyChallenge);
  auto empty = FromJson<PlayerData>("{}");
  EXPECT_TRUE(empty.products.empty());
  EXPECT_FALSE(empty.orders);
}

// The keys wheat, tomato, bread are deliberately out of alphabetical order, so a dictionary that
// sorted its keys would fail both the key check and the exact text comparison.
TEST(RecordsTest, DictionariesKeepTheirOrderThroughReadAndWrite) {
  const std::string text =
      R"({"id":7,"requirements":{"wheat":3,"tomato":1,"bread":2},"customer":2,"rewardGold":40,"rewardXp":18,"story":"x"})";
  auto order = FromJson<OrderData>(text);
  EXPECT_EQ(order.requirements.keys(), (std::vector<std::string>{"wheat", "tomato", "bread"}));
  EXPECT_EQ(ToJson(order), text);
}

TEST(RecordsTest, WorldTextHasTheSavedKeyOrderAndWritesAbsentRecipesAsNull) {
  // The saved time is written with the local zone's offset, so the zone has to be fixed for the
  // literal's "+00:00" to hold on every machine.
  Platform::Clock::SetTimeZone("UTC");
  WorldData w;
  auto tile = std::make_shared<TileData>();
  tile->position = {3, 4};
  tile->isBought = true;
  w.tiles.push_back(tile);
  auto b = std::make_shared<BuildingGridData>();
  b->id = "bakery";
  b->level = 1;
  b->timer = 2.5f;
  b->readyRecipe = std::make_shared<RecipeData>();
  b->readyRecipe->inputId = {"wheat"};
  b->readyRecipe->outputId = {"bread"};
  w.buildings.push_back(b);
  // Converting to local time gives the value the Local kind, which is why the text ends in an
  // offset rather than "Z" and why the kind is checked again after reading.
  w.savedTime = Platform::DateTime(2024, 5, 6, 7, 8, 9, 0, Platform::DateTimeKind::Utc).ToLocalTime();
  std::string text = ToJson(w);
  EXPECT_EQ(text,
            R"({"tiles":[{"position":{"x":3,"y":4},"price":0,"isUnlocked":false,"isBought":true,"isSelected":false}],)"
            R"("crops":[],"unidentifiedCrops":[],"buildings":[{"id":"bakery","level":1,"gridPosition":{"x":0,"y":0},)"
            R"("activeRecipe":null,"readyRecipe":{"id":0,"inputId":["wheat"],"outputId":["bread"],"inputAmount":[],)"
            R"("outputAmount":[],"requiredTime":0},"readyAmount":0,"activeAmount":0,"timer":2.5,)"
            R"("isUnderConstruction":false}],"decorations":[],"animals":[],"savedTime":"2024-05-06T07:08:09+00:00"})");
  auto back = FromJson<WorldData>(text);
  // Writing the record that was read compares all the saved fields at once; a field lost in
  // reading would come out as its default and change the text.
  EXPECT_EQ(ToJson(back), text);
  EXPECT_EQ(back.savedTime.kind(), Platform::DateTimeKind::Local);
  EXPECT_FALSE(back.buildings[0]->activeRecipe);
  EXPECT_EQ(back.buildings[0]->readyRecipe->ToString(), "input=wheat, output=bread");
  Platform::Clock::SetTimeZone("");
}

// The float nearest 0.1 is about 0.100000001490116. Widened to double and printed in full it would
// show those extra digits; the shortest text that still reads back to the same float is 0.1.
TEST(RecordsTest, FloatsAreWrittenInTheirShortestForm) {
  CropGridData c;
  c.timer = 0.1f;
  EXPECT_EQ(ToJson(c), R"({"id":"","level":0,"timer":0.1,"fruitAmount":0,"gridPosition":{"x":0,"y":0},"hasSeedBoost":false})");
  EXPECT_EQ(FromJson<CropGridData>(ToJson(c)).timer, 0.1f);
}

// JSON has no form for NaN or infinity, so these values cannot return unchanged. The table states
// what each becomes: NaN reads back as 0, an infinity as the largest float of its sign, while the
// finite extremes come back exactly.
TEST(RecordsTest, EveryValueTheWriterWritesReadsBack) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float top = std::numeric_limits<float>::max();
  struct Case {
    const char* name;
    float value;
    float readBack;
  } cases[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {"infinity", inf, top},
      {"minus infinity", -inf, -top},
      {"largest", top, top},
      {"smallest", std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorldData w;
    auto crop = std::make_shared<CropGridData>();
    crop->timer = c.value;
    w.crops.push_back(crop);
    w.savedTime = Platform::DateTime::FromTicks(Platform::DateTime::MaxTicks, Platform::DateTimeKind::Utc);
    PlayerData p;
    p.seedBoostTimer = c.value;
    p.harvestAccelerateTimer = c.value;
    p.orders = std::make_shared<OrdersData>();
    // The span alone is larger than the whole date range, so this sum passes the last date. The
    // check for MaxTicks below requires it to end there instead of wrapping round or failing.
    p.orders->nextGenerationTime = Platform::DateTime::UtcNow() + Platform::TimeSpan(INT64_MAX);
    WorldData world;
    PlayerData player;
    ASSERT_NO_THROW(world = FromJson<WorldData>(ToJson(w))) << ToJson(w);
    ASSERT_NO_THROW(player = FromJson<PlayerData>(ToJson(p))) << ToJson(p);
    EXPECT_EQ(world.crops[0]->timer, c.readBack);
    EXPECT_EQ(player.seedBoostTimer, c.readBack);
    EXPECT_EQ(player.orders->nextGenerationTime.ticks(), Platform::DateTime::MaxTicks);
    // Replaced values must be stable: once NaN has become 0 and infinity the largest float,
    // another write and read may not change the text again.
    EXPECT_EQ(ToJson(FromJson<PlayerData>(ToJson(player))), ToJson(player));
  }
  // A number beyond the float's range reads as the largest float, not as infinity.
  EXPECT_EQ(FromJson<CropGridData>(R"({"timer": -1e300})").timer, -top);
}

// The text written straight from the records is the dump of the value tree,
// character for character, for every kind of field.
TEST(RecordsTest, TheTextWriterWritesWhatTheTreeDumps) {
  WorldData w;
  // The timers mix signed zeros, fractions, whole numbers and exponents. 16777216 is 2^24, beyond
  // which a float cannot hold every whole number: 123456789 is stored as 123456792, and both
  // writers have to print the same digits for it.
  for (float timer : {0.0f, -0.0f, 0.1f, -2.5f, 3.0f, -40.0f, 16777216.0f, 123456789.0f, 1e15f, 1e-7f, 1e20f,
                      std::numeric_limits<float>::quiet_NaN(),
                      -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()}) {
    auto crop = std::make_shared<CropGridData>();
    // One id holds a quote, a backslash, a newline, a control character and a two-byte UTF-8
    // letter, so escaped and unescaped bytes stand side by side.
    crop->id = "to\"ma\\to\n\x01\xc3\xa9";
    crop->timer = timer;
    crop->level = -7;
    crop->gridPosition = IntVector2(-3, 40);
    // False for NaN as well as for zeros and negatives, since a comparison with NaN is false; the
    // list thus yields both boolean texts.
    crop->hasSeedBoost = timer > 0;
    w.crops.push_back(crop);
  }
  // A null entry in a list must be written the same way by both routes.
  w.crops.push_back(nullptr);
  // The widest numbers fill the field's text to its bound.
  for (IntVector2 at : {IntVector2(INT32_MIN, INT32_MAX), IntVector2(INT32_MAX, INT32_MIN), IntVector2(-1, -1)}) {
    auto crop = std::make_shared<CropGridData>();
    // INT32_MIN takes eleven characters, one more than INT32_MAX. The first two pairs are each
    // other's mirror, so level, fruitAmount and both coordinates each receive the longest number
    // once.
    crop->level = at.x;
    crop->fruitAmount = at.y;
    crop->gridPosition = at;
    w.crops.push_back(crop);
    auto tile = std::make_shared<TileData>();
    tile->position = at;
    tile->price = at.y;
    tile->isBought = at.x < 0;
    w.tiles.push_back(tile);
  }
  w.tiles.push_back(std::make_shared<TileData>());
  w.savedTime = Platform::DateTime::FromTicks(Platform::DateTime::MaxTicks, Platform::DateTimeKind::Utc);
  EXPECT_EQ(ToJson(w), RecordJson::Write(w).dump());
  PlayerData p = FromJson<PlayerData>(ToJson(PlayerData{}));
  p.softCurrency = -5;
  p.xpAfterCurrentLevel = UINT64_MAX;
  p.acknowledgedLevel = INT32_MIN;
  p.seedBoostTimer = 12.75f;
  // Dictionary keys are data too: the quotes in this one must be escaped just as in a value.
  p.tutorialData.insert_or_assign("step \"1\"", true);
  p.tutorialData.insert_or_assign("2", false);
  p.products.insert_or_assign("none", nullptr);
  p.orders = std::make_shared<OrdersData>();
  p.orders->nextGenerationTime = Platform::DateTime::UtcNow();
  EXPECT_EQ(ToJson(p), RecordJson::Write(p).dump());
  // A text the tree's writer refuses is refused too.
  CropGridData bad;
  // The byte 0xFF never occurs in valid UTF-8, so no correct JSON text can carry this id.
  bad.id = "\xff";
  EXPECT_THROW(ToJson(bad), std::exception);
}

// The writer gathers a record's fields in a buffer of its own and takes a
// plain text as it is: texts of every length around the buffer's size, plain
// or holding one character that must be escaped (or is not ASCII) at its
// start, middle or end, each followed by the fields that must go after it.
TEST(RecordsTest, TheTextWriterWritesTextsOfEveryLengthAsTheTreeDumpsThem) {
  WorldData w;
  // The lengths step by one from 250 to 257, so the text ends just before, on and just after the
  // boundary. With 8 insertions and 3 positions for each of the 19 lengths, the world gets 456
  // crops and as many buildings.
  for (size_t length : {0u, 1u, 5u, 64u, 180u, 200u, 220u, 230u, 240u, 250u, 251u, 252u, 253u, 254u, 255u, 256u,
                        257u, 300u, 600u}) {
    // 0x1f is the last control character that JSON requires to be escaped and the space right
    // after it is the first that needs none, so an off-by-one in the test for plain text shows
    // here. 0x7f is ASCII and 0xc3 0xa9 is one letter of two bytes.
    for (const char* odd : {"", "\"", "\\", "\n", "\x1f", "\x7f", "\xc3\xa9", " "}) {
      for (size_t at : {size_t{0}, length / 2, length}) {
        std::string id(length, 'a');
        // Inserting at the string's own size appends. A position beyond the size would throw,
        // which the min rules out.
        id.insert(std::min(at, id.size()), odd);
        auto crop = std::make_shared<CropGridData>();
        crop->id = id;
        crop->level = static_cast<int>(length);
        // The product gives most lengths a timer with many digits, so the fields after the id
        // differ in width as well.
        crop->timer = 0.016666668f * static_cast<float>(length);
        crop->gridPosition = IntVector2(INT32_MIN, static_cast<int>(at));
        w.crops.push_back(crop);
        auto building = std::make_shared<BuildingGridData>();
        building->id = id;
        building->activeRecipe = std::make_shared<RecipeData>();
        building->activeRecipe->id = static_cast<int>(at);
        // The same id goes in twice as list elements, which tests the text inside an array and the
        // comma between two long texts.
        building->activeRecipe->inputId = {id, id};
        // Adding one keeps the value from being zero when the position is 0, so the timer stays a
        // tiny negative number.
        building->timer = -1e-7f * static_cast<float>(at + 1);
        building->readyAmount = INT32_MIN;
        w.buildings.push_back(building);
      }
    }
  }
  EXPECT_EQ(ToJson(w), RecordJson::Write(w).dump());
}

// A float's text is the tree's dump of it across every range the layout
// turns on: each power of two with the floats around it (whole numbers near
// 9e15, points near 15 places, "0.000" and exponents, denormals), and a
// stride through every bit pattern.
TEST(RecordsTest, TheTextWriterWritesEveryFloatAsTheTreeDumpsIt) {
  std::vector<uint32_t> patterns;
  // A float is a sign bit, 8 exponent bits and 23 mantissa bits; exponent 127 with mantissa 0
  // gives 0x3f800000, which is 1.0. Exponent 0 yields zeros and denormals, and 255 the infinities
  // and NaNs. The loops add 256 x 7 x 2 = 3584 patterns.
  for (uint32_t exponent = 0; exponent < 256; ++exponent)
    for (uint32_t mantissa : {0u, 1u, 2u, 0x7fffffu, 0x7ffffeu, 0x400000u, 0x123457u})
      for (uint32_t sign : {0u, 0x80000000u}) patterns.push_back(sign | exponent << 23 | mantissa);
  // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
  // would not end. The stride adds some 107,000 patterns.
  for (uint64_t bits = 12345; bits < (1ull << 32); bits += 40009) patterns.push_back(static_cast<uint32_t>(bits));
  for (float v : {1e-5f, 1e-4f, 9.999999e-5f, 0.001f, 1e15f, 9e15f, 8.999999e15f, 1e16f, 123456.79f, 0.016666668f})
    for (float s : {v, -v}) patterns.push_back(std::bit_cast<uint32_t>(s));
  int wrong = 0;
  for (uint32_t bits : patterns) {
    const float v = std::bit_cast<float>(bits);
    std::string text;
    RecordJson::AppendScalar(text, v);
    const std::string dumped = RecordJson::WriteScalar(v).dump();
    // Mismatches are all counted but just the first ten are printed, so a broad failure stays
    // readable. The hexadecimal bits identify the exact float, which its decimal text might not,
    // above all for NaNs.
    if (text != dumped && ++wrong <= 10) ADD_FAILURE() << std::hex << bits << ": " << text << " and " << dumped;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(RecordsTest, ARecordWithTensOfThousandsOfKeysLoadsAndSavesInLinearTime) {
  // Ten times the keys may take about ten times as long, not a hundred.
  auto text = [](int n) {
    // For n = 2 the products part is {"p0": {"amount": 1},"p1": {"amount": 1}}. All keys differ,
    // so each one has to be checked against those already read.
    std::string t = R"({"softCurrency": 5, "products": {)";
    for (int i = 0; i < n; ++i) t += (i ? "," : "") + std::string("\"p") + std::to_string(i) + R"(": {"amount": 1})";
    return t + "}}";
  };
  // The thread's own processor time, so that other processes on a busy machine
  // cannot make a linear reader look quadratic; the short run takes the best of three.
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
  };
  auto seconds = [&](const std::string& t, PlayerData& out, int runs) {
    double best = 1e9;
    // Each run times a read together with a write. The starting best of 1e9 seconds is simply
    // larger than any real run.
    for (int run = 0; run < runs; ++run) {
      const double start = cpuNow();
      out = FromJson<PlayerData>(t);
      EXPECT_FALSE(ToJson(out).empty());
      best = std::min(best, cpuNow() - start);
    }
    return best;
  };
  PlayerData small, large;
  const double tSmall = seconds(text(4000), small, 3);
  const double tLarge = seconds(text(40000), large, 1);
  ASSERT_EQ(large.products.size(), 40000u);
  EXPECT_EQ(large.products.keys()[39999], "p39999");
  EXPECT_EQ(large.products.at("p4")->amount, 1);
  // Going from 4,000 to 40,000 keys costs about 10 times as much when linear and 100 times when
  // quadratic, so a factor of 30 separates them. If the small run takes 0.01 s, the limit is 0.5
  // s: linear needs about 0.1 s, quadratic about 1 s. The added 0.2 s absorbs noise when the small
  // run is very short.
  EXPECT_LT(tLarge, 30 * tSmall + 0.2) << tSmall << " s for 4,000 keys, " << tLarge << " s for 40,000";
  // Of two equal keys the last holds, in the first one's place.
  auto twice = FromJson<Dictionary<int>>(R"({"a": 1, "b": 2, "a": 3})");
  EXPECT_EQ(twice.keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(twice.at("a"), 3);
}

// Paths join keys with dots and give list positions in brackets, as in activeOrders[0]. The cases
// also fix that numbers are not bent to fit: 1.5 is not truncated, 3000000000 exceeds the int
// range of 2147483647, and -1 is not wrapped into the unsigned field.
TEST(RecordsTest, ValuesOfTheWrongShapeNameTheirKeyPath) {
  struct Case {
    const char* text;
    const char* path;
  } cases[] = {
      {R"({"crops": {"tomato": {"discoveredLevel": "x"}}})", "crops.tomato.discoveredLevel"},
      {R"({"softCurrency": 1.5})", "softCurrency"},
      {R"({"softCurrency": 3000000000})", "softCurrency"},
      {R"({"xpAfterCurrentLevel": -1})", "xpAfterCurrentLevel"},
      {R"({"tutorialData": [true]})", "tutorialData"},
      {R"({"orders": {"activeOrders": [{"requirements": {"wheat": true}}]}})", "orders.activeOrders[0].requirements.wheat"},
      {R"({"orders": {"nextGenerationTime": "tomorrow"}})", "orders.nextGenerationTime"},
      {R"({"metrics": 4})", "metrics"},
      {R"({"hasRemoveAds": null})", "hasRemoveAds"},
  };
  for (const auto& c : cases) {
    try {
      FromJson<PlayerData>(c.text);
      // Reached when nothing was thrown. It notes the failure without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const RecordError& e) {
      EXPECT_EQ(e.path(), c.path) << c.text << " -> " << e.what();
    }
  }
  // Text that is not JSON, and valid JSON whose root is a list instead of an object, must raise
  // the same error type as a bad field.
  EXPECT_THROW(FromJson<PlayerData>("{not json"), RecordError);
  EXPECT_THROW(FromJson<PlayerData>("[]"), RecordError);
}

TEST(RecordsTest, RecipeTablesMustBeRectangular) {
  auto ok = FromJson<BuildingConfigData>(R"({"recipes": [[{"id": 1}, {"id": 2}], [{"id": 3}, {"id": 4}]]})");
  EXPECT_EQ(ok.recipes.GetLength(0), 2);
  EXPECT_EQ(ok.recipes.GetLength(1), 2);
  // The first index picks the row and the second the column, so (1, 0) is the first recipe of the
  // second row.
  EXPECT_EQ(ok.recipes(1, 0).id, 3);
  try {
    FromJson<BuildingConfigData>(R"({"recipes": [[{"id": 1}, {"id": 2}], [{"id": 3}]]})");
    FAIL();
  } catch (const RecordError& e) {
    // The first row sets the width to 2; the error names the whole short row, not a cell inside
    // it.
    EXPECT_EQ(e.path(), "recipes[1]");
  }
}

TEST(RecordsTest, LegacyQuestsReadTheirTimeSpanAndDate) {
  auto quests = FromJson<std::vector<QuestData>>(
      R"([{"id": 3, "completionTime": "2030-01-01T00:00:00Z", "recycleDuration": "1.02:03:04.5",
           "requirements": {"tomato": 2}, "customer": {"name": "Ann"}, "rewardGold": 9, "rewardXp": 4}])");
  ASSERT_EQ(quests.size(), 1u);
  // The text reads as days.hours:minutes:seconds with a fraction: 1 day, 2 hours, 3 minutes, 4
  // seconds, and .5 seconds, which is the 500 milliseconds of the last argument.
  EXPECT_EQ(quests[0].recycleDuration, Platform::TimeSpan(1, 2, 3, 4, 500));
  EXPECT_EQ(quests[0].completionTime.kind(), Platform::DateTimeKind::Utc);
  EXPECT_EQ(quests[0].customer.at("name"), "Ann");
}

// An empty conditions list is accepted but a missing key is an error, while completeWhen may be
// null and then reads as empty. The root is a list, so the path starts with the index and has no
// leading dot.
TEST(RecordsTest, TutorialStepsNeedTheirConditions) {
  auto steps = FromJson<std::vector<TutorialData>>(
      R"([{"id": "a", "conditions": [], "popupRect": {"x": 1, "y": 2, "width": 3, "height": 4}, "completeWhen": null}])");
  EXPECT_EQ(steps[0].popupRect.height, 4.0f);
  EXPECT_TRUE(steps[0].completeWhen.empty());
  try {
    FromJson<std::vector<TutorialData>>(R"([{"id": "a"}])");
    FAIL();
  } catch (const RecordError& e) {
    EXPECT_EQ(e.path(), "[0].conditions");
  }
}
