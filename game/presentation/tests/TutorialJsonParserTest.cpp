// Placeholders of the tutorial script become canvas positions of UI elements.
#include <gtest/gtest.h>

#include "game/presentation/tests/UiFacadeFixture.h"
#include "game/presentation/ui/TutorialJsonParser.h"
#include "platform/graphics/Graphics.h"

namespace {

using namespace UiFacadeTesting;
using TarvellGames::Sowmere::TutorialJsonParser;

// The storage button at canvas (150, 300) from the centre: the main camera
// shows the 1080 x 1920 screen 1:1 around world (540, 960).
class TutorialJsonParserTest : public UiFacadeFixture {
 protected:
  void SetUp() override {
    UiFacadeFixture::SetUp();
    auto& cam = Platform::GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({540, 960, -10});
    cam.AddComponent<Platform::Camera>().orthographicSize = 960;
    button = &Platform::GameObject::Create("StorageButton");
    button->transform().setPosition({690, 1260, 0});
    ui->SetValue("tutorialref.storageButton", Core::Value(button));
  }
  Platform::GameObject* button = nullptr;
};

TEST_F(TutorialJsonParserTest, PlaceholdersBecomeTheElementsCanvasPositionOrAMemberOfIt) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"({"p": *[[storageButton]]*})", R"({"p": {"x":150,"y":300}})"},
      {R"({"x": *[[storageButton]x]*})", R"({"x": 150})"},
      {R"({"y": *[[storageButton]y*2]*})", R"({"y": 600})"},
      {R"({"y": *[[storageButton]y-120]*})", R"({"y": 180})"},
      {R"({"y": *[[storageButton]y/4]*, "z": *[[storageButton]y/4]*})", R"({"y": 75, "z": 75})"},
      {R"({"p": *[[unknownThing]]*})", R"({"p": *[[unknownThing]]*})"},  // not registered: left as it is
  };
  for (const auto& c : cases) EXPECT_EQ(TutorialJsonParser::Parse(ui, c.in), c.out) << c.in;
  EXPECT_THROW(TutorialJsonParser::Parse(ui, "*[[storageButton]z]*"), std::invalid_argument);
}

}  // namespace
