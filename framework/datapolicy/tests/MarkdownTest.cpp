// Markdown to the dialogs' rich text.
#include <gtest/gtest.h>

#include "framework/datapolicy/DataPolicyUtil.h"
#include "framework/datapolicy/RichTextFormatter.h"

namespace {

namespace DP = TarvellGames::Framework::Services::DataPolicy;

TEST(MarkdownTest, BlocksAndInlinesBecomeRichTextTags) {
  // Code and quotes share one frame, so the expected texts below are put together from these two
  // parts.
  const std::string hl = "<margin=5em><mark=#cecece><color=#000000>";
  const std::string end = "</color></mark></margin>";
  // The heading level becomes the size step: "###" gives +3. Items without a blank line between
  // them stay on one line inside the tag, while a blank line puts line breaks around each.
  // Emphasis and images keep just their text.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"# Title", "<size=+1>Title</size>"},
      {"### Small", "<size=+3>Small</size>"},
      {"Some **strong** words", "Some <b>strong</b> words"},
      {"Some *emphasised* words", "Some emphasised words"},
      {"Click [here](legalAds).", "Click <color=#1078FC><b><link=\"legalAds\">here</link></b></color>."},
      {"- one\n- two", "<indent=15%>one</indent>\n<indent=15%>two</indent>"},
      {"- one\n\n- two", "<indent=15%>\none\n</indent>\n<indent=15%>\ntwo\n</indent>"},
      {"Run `make` now", "Run \n" + hl + "make" + end + "\n\n now"},
      {"```\ncode <b>\n```", hl + "code <noparse><</noparse>b>\n" + end},
      {"> quoted", hl + "\nquoted\n" + end},
      {"![alt **text**](pic.png)", "alt text"},
  };
  for (const auto& [markdown, rich] : cases) EXPECT_EQ(DP::Util::MarkDownToRichText(markdown), rich) << markdown;
}

// Markdown from the back end can neither open tags nor leave a link's attribute.
TEST(MarkdownTest, TextIsEscapedSoItCannotOpenTags) {
  // Each "<" in the text is wrapped so that it shows as a plain character, while ">" can stay as
  // it is. A link target with a quote in it would end the attribute early, so that link is dropped
  // and its text kept.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"a <color=#ff0000>red</color> word", "a <noparse><</noparse>color=#ff0000>red<noparse><</noparse>/color> word"},
      {"<div><link=\"tosLink\">x</link></div>", "<noparse><</noparse>div><noparse><</noparse>link=\"tosLink\">x"
                                                "<noparse><</noparse>/link><noparse><</noparse>/div>"},
      {"[x](<a\"b>)", "x"},
  };
  for (const auto& [markdown, rich] : cases) EXPECT_EQ(DP::Util::MarkDownToRichText(markdown), rich) << markdown;
}

// The second conversion passes no resolver and must give the raw target "ads", which shows that
// the first call left nothing behind.
TEST(MarkdownTest, ALinkResolverMapsTargetsForOneCallOnly) {
  auto resolver = [](const std::string& target) { return target == "ads" ? std::string("legalAds") : target; };
  EXPECT_EQ(DP::RichTextFormatter::Convert("[here](ads)", resolver),
            "<color=#1078FC><b><link=\"legalAds\">here</link></b></color>");
  EXPECT_EQ(DP::Util::MarkDownToRichText("[here](ads)"), "<color=#1078FC><b><link=\"ads\">here</link></b></color>");
}

}  // namespace
