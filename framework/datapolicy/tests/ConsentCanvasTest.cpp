// The consent dialogs as drawn: panel, text, buttons and links each in a colour
// of their own, so a player can read what is asked and find the answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "framework/datapolicy/ui/GDPRCanvas.h"
#include "platform/scene/Scene.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/UI.h"

namespace {

namespace DP = TarvellGames::Framework::Services::DataPolicy;
using namespace Platform;
using namespace Platform::UI;

// Calls f on o and everything below it, shown or not.
void Walk(const GameObject& o, const std::function<void(const GameObject&)>& f) {
  f(o);
  for (auto* child : o.children()) Walk(*child, f);
}

// How far apart two colours look (0: the same, about 1.7: black and white).
float Distance(const Color& a, const Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class ConsentCanvasTest : public Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    DP::GDPRCanvas::Register();
    canvas = Templates::Instantiate(DP::GDPRCanvas::TEMPLATE_NAME);
    ASSERT_NE(canvas, nullptr);
  }
  void TearDown() override {
    Templates::Clear();
    EngineFixture::TearDown();
  }
  GameObject* canvas = nullptr;
};

TEST_F(ConsentCanvasTest, EveryDialogsTextAndButtonsStandOutFromWhatTheyAreDrawnOn) {
  const char* dialogs[] = {"NoticeDialog",       "ConsentDialog",     "PrivacySettingsDialog",
                           "ShowMyDataDialog",   "ConfirmationDialog", "SuccessDialog",
                           "DeletedDataDialog",  "ErrorDialog",       "DeleteMyDataDialog",
                           "DeleteMyDataConfirmationDialog"};
  for (const char* name : dialogs) {
    SCOPED_TRACE(name);
    GameObject* dialog = canvas->FindChild(name);
    ASSERT_NE(dialog, nullptr);
    const Color panel = dialog->GetComponent<Image>()->color;
    int buttons = 0, labels = 0;
    // The colour each graphic lies on: the nearest image above it.
    auto under = [&](const GameObject& o) {
      for (auto* p = o.parent(); p; p = p->parent())
        if (auto* image = p->GetComponent<Image>()) return image->color;
      return panel;
    };
    Walk(*dialog, [&](const GameObject& o) {
      if (o.GetComponent<Button>()) {
        ++buttons;
        EXPECT_GT(Distance(o.GetComponent<Image>()->color, panel), 0.2f) << o.name() << " is seen on the panel";
      }
      if (auto* t = o.GetComponent<Text>()) {
        ++labels;
        EXPECT_GT(Distance(t->color, under(o)), 0.6f) << o.name() << " can be read";
      }
      if (auto* t = o.GetComponent<RichText>()) {
        ++labels;
        EXPECT_GT(Distance(t->color, under(o)), 0.6f) << o.name() << " can be read";
      }
    });
    EXPECT_GT(buttons, 0);
    EXPECT_GT(labels, 0);
  }
  // Accept and deny are told apart.
  auto* consent = canvas->FindChild("ConsentDialog");
  auto colourOf = [&](const char* button) {
    const GameObject* found = nullptr;
    Walk(*consent, [&](const GameObject& o) {
      if (o.name() == button) found = &o;
    });
    return found ? found->GetComponent<Image>()->color : Color::white();
  };
  EXPECT_GT(Distance(colourOf("AcceptButton"), colourOf("DenyButton")), 0.2f);
}

}  // namespace
