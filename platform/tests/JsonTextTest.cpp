#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/core/JsonText.h"

using namespace Platform;

namespace {

std::string Quoted(const std::string& s) {
  std::string out = "prefix:";
  EXPECT_TRUE(AppendJsonString(out, s)) << s;
  return out.substr(7);
}

}  // namespace

// Every byte that needs an escape, near the start and on both sides of the
// 255-byte blocks the size is counted in, comes out as the JSON writer writes it.
TEST(JsonTextTest, EscapesAsTheJsonWriterAtEveryOffset) {
  std::vector<std::string> specials = {"\"", "\\", "\n", "\t", "\b", "\f", "\r", std::string(1, '\0'), "\x01",
                                       "\x1f", " ", "!", "#", "[", "]", "\x7f", "/", "\xc3\xa9", "\xe2\x82\xac"};
  for (const std::string& special : specials) {
    for (size_t at : {0, 1, 2, 7, 8, 9, 253, 254, 255, 256, 509, 510, 511}) {
      for (size_t length : {at + 1, at + 9, size_t{600}}) {
        std::string text(length, 'a');
        text.replace(at, 1, special);
        EXPECT_EQ(Quoted(text), nlohmann::json(text).dump()) << "byte " << int(special[0]) << " at " << at;
      }
    }
  }
}

TEST(JsonTextTest, EscapesJsonTextsAndRefusesBrokenUtf8) {
  nlohmann::json tree = {{"tiles", {{{"x", 1}, {"y", "a\"b\\c\n"}}, {{"x", 2}, {"name", "caf\xc3\xa9"}}}}};
  const std::string texts[] = {"", "plain", tree.dump(), tree.dump(2), std::string(1000, '"'), std::string(600, '\x02'),
                               std::string(600, '\n')};
  for (const std::string& text : texts) EXPECT_EQ(Quoted(text), nlohmann::json(text).dump());

  std::string out = "kept";
  EXPECT_FALSE(AppendJsonString(out, "ab\xc3"));
  EXPECT_FALSE(AppendJsonString(out, "\"quoted\" \xed\xa0\x80"));
  EXPECT_EQ(out, "kept");
}

// Texts mixing plain bytes, quotes, backslashes, control characters and
// UTF-8 at random, of every length around the steps the fill takes.
TEST(JsonTextTest, MixedTextsOfEveryLengthComeOutAsTheJsonWriterWrites) {
  const std::vector<std::string> pieces = {"a", "7", "{", ":", "\"", "\\", "\n", "\t", "\x01", "\x1f", "\xc3\xa9", " "};
  std::mt19937 random(25);
  for (size_t length = 0; length < 300; ++length) {
    for (int round = 0; round < 4; ++round) {
      std::string text;
      // Mostly plain with quotes, as a text of JSON; now and then the rest.
      while (text.size() < length) {
        const unsigned draw = random() % 100;
        text += draw < 70 ? pieces[draw % 4] : draw < 90 ? pieces[4 + draw % 2] : pieces[draw % pieces.size()];
      }
      EXPECT_EQ(Quoted(text), nlohmann::json(text).dump()) << "length " << text.size();
    }
  }
}
