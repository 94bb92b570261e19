// Text between <noparse> and </noparse> is shown as it is.
#include <gtest/gtest.h>

#include "platform/testing/EngineFixture.h"
#include "platform/ui/Graphic.h"

namespace {

class RichTextNoparseTest : public Platform::Testing::EngineFixture {};

TEST_F(RichTextNoparseTest, TagsInsideNoparseAreText) {
  auto& label = Platform::GameObject::Create("Label").AddComponent<Platform::UI::RichText>();
  // The second case joins a protected "<" to plain text, giving what looks like a link tag. It
  // must stay text, so no link may be found. An unclosed noparse runs to the end.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"a <noparse><b></noparse>b", "a <b>b"},
      {"<noparse><</noparse>link=\"tosLink\">x", "<link=\"tosLink\">x"},
      {"<noparse>open to the end <b>", "open to the end <b>"},
  };
  for (const auto& [text, parsed] : cases) {
    label.text = text;
    EXPECT_EQ(label.GetParsedText(), parsed) << text;
    EXPECT_TRUE(label.GetLinks().empty()) << text;
  }
}

}  // namespace
