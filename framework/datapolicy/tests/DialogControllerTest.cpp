// The dialog controller's queue and its show and hide rules, over plain dialogs.
#include <gtest/gtest.h>

#include "framework/datapolicy/ui/Dialogs.h"
#include "framework/datapolicy/ui/GDPRDialogController.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/testing/EngineFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

namespace DP = TarvellGames::Framework::Services::DataPolicy;
using DP::DialogOptions;
using DP::DialogType;

// Shows itself with whatever options it is given and records them.
class PlainDialog : public Platform::Component, public DP::IGDPRControllerAware {
 public:
  explicit PlainDialog(DialogType type) : type_(type) {}
  void SetGDPRDialogController(DP::GDPRDialogController* c) override { controller = c; }
  DP::GDPRDialogController* GetGDPRDialogController() override { return controller; }
  // The options are overwritten on each showing, so shownWith tells what the latest one was given.
  // Both requests return true, which means that no dialog here ever refuses the controller.
  bool RequestShow(const DP::OptionalDialogOptions& options) override {
    shownWith = options;
    gameObject().SetActive(true);
    return true;
  }
  bool RequestHide() override {
    gameObject().SetActive(false);
    return true;
  }
  DialogType GetDialogType() override { return type_; }
  DP::GDPRDialogController* controller = nullptr;
  DP::OptionalDialogOptions shownWith;

 private:
  DialogType type_;
};

class DialogControllerTest : public Platform::Testing::EngineFixture {
 protected:
  // The dialog map and the spinner are filled in before Bind, which is when the dialogs receive
  // their controller. The root then starts inactive, so a test can see the controller switch the
  // canvas on. The log takes the events in order, for example "show Notice", "hide Consent close"
  // and "completed".
  void SetUp() override {
    EngineFixture::SetUp();
    auto& root = Platform::GameObject::Create("Canvas");
    c = &root.AddComponent<DP::GDPRDialogController>();
    // Only these three types exist on the canvas; a test further down relies on Success being
    // absent.
    for (DialogType t : {DialogType::Notice, DialogType::Consent, DialogType::Error}) {
      auto& d = Platform::GameObject::Create(DP::DialogTypeName(t) + std::string("Dialog"), &root);
      d.AddComponent<PlainDialog>(t);
      d.SetActive(false);
      c->dialogs[t] = d.ref();
    }
    auto& spinner = Platform::GameObject::Create("Spinner", &root);
    spinner.AddComponent<DP::LoadingIndicator>();
    spinner.SetActive(false);
    c->loadingIndicator = spinner.ref();
    c->Bind();
    root.SetActive(false);
    subs.push_back(c->OnShow.Subscribe([this](DialogType t) { log.push_back(std::string("show ") + DP::DialogTypeName(t)); }));
    subs.push_back(c->OnHide.Subscribe([this](DialogType t, bool close) {
      log.push_back(std::string("hide ") + DP::DialogTypeName(t) + (close ? " close" : ""));
    }));
    subs.push_back(c->OnQueueCompleted.Subscribe([this] { log.push_back("completed"); }));
  }
  PlainDialog* Dialog(DialogType t) { return c->dialogs[t].get()->GetComponent<PlainDialog>(); }

  DP::GDPRDialogController* c = nullptr;
  std::vector<std::string> log;
  std::vector<Platform::Subscription> subs;
};

TEST_F(DialogControllerTest, EveryDialogGetsTheController) {
  for (DialogType t : {DialogType::Notice, DialogType::Consent, DialogType::Error}) EXPECT_EQ(Dialog(t)->controller, c);
  EXPECT_THROW(c->SetClientService(nullptr), std::invalid_argument);
}

TEST_F(DialogControllerTest, TheQueueShowsOneDialogAtATimeAndCompletesAfterTheLast) {
  // An unbuilt queue differs from an empty one: here Dequeue raises nothing, while at the end of
  // this test, with the queue built and used up, the same call raises "completed".
  EXPECT_EQ(c->Dequeue(), DialogType::None) << "no queue yet: nothing, not even the completion";
  c->HideDialog(false);
  EXPECT_TRUE(log.empty());
  c->BuildQueue()
      .Add(DialogType::Notice, DP::DialogOptionMap{{DialogOptions::EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA, true}},
           nullptr)
      .Add(DialogType::Consent, std::nullopt, [this] { log.push_back("loaded"); });
  // A second BuildQueue call returns the existing queue, so entries can be added from several
  // places without losing earlier ones.
  EXPECT_EQ(&c->BuildQueue(), c->Queue());
  EXPECT_EQ(c->Dequeue(), DialogType::Notice);
  EXPECT_TRUE(c->gameObject().activeSelf());
  EXPECT_TRUE(DP::OptionBool(Dialog(DialogType::Notice)->shownWith, DialogOptions::EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA));
  // Hiding is what moves the queue on: Notice is hidden, Consent's callback logs "loaded", and
  // only then is Consent shown.
  c->HideDialog(false);
  EXPECT_EQ(c->CurrentDialogType(), DialogType::Consent);
  // The flag is passed on to OnHide, hence the "close" in the log. Nothing is left in the queue,
  // so completion follows and the canvas goes inactive.
  c->HideDialog(true);
  EXPECT_EQ(log, (std::vector<std::string>{"show Notice", "hide Notice", "loaded", "show Consent", "hide Consent close",
                                           "completed"}));
  EXPECT_FALSE(c->gameObject().activeSelf());
  log.clear();
  c->HideDialog(false);
  EXPECT_TRUE(log.empty()) << "hiding with nothing shown raises nothing";
  EXPECT_EQ(c->Dequeue(), DialogType::None);
  EXPECT_EQ(log, std::vector<std::string>{"completed"});
}

TEST_F(DialogControllerTest, ShowingReplacesSilentlyAndTheSameTypeKeepsItsOptions) {
  c->BuildQueue().Add(DialogType::Error, std::nullopt, nullptr);
  c->ShowDialog(DialogType::Consent, DP::DialogOptionMap{{DialogOptions::SHOW_WITH_ALLOW_DENY, true}}, nullptr);
  // Consent is already up, so this call changes nothing: the option stays true, and the log below
  // has a single "show Consent".
  c->ShowDialog(DialogType::Consent, DP::DialogOptionMap{{DialogOptions::SHOW_WITH_ALLOW_DENY, false}}, nullptr);
  EXPECT_TRUE(DP::OptionBool(Dialog(DialogType::Consent)->shownWith, DialogOptions::SHOW_WITH_ALLOW_DENY));
  c->ShowDialog(DialogType::Notice, std::nullopt, nullptr);
  EXPECT_FALSE(Dialog(DialogType::Consent)->gameObject().activeSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"show Consent", "show Notice"})) << "no hide, no dequeue";
  // ShowDialog goes past the queue, so the Error entry added at the start is still waiting.
  EXPECT_EQ(c->Queue()->size(), 1u);
  c->ShowDialog(DialogType::Success, std::nullopt, nullptr);  // no such dialog on this canvas
  EXPECT_EQ(c->CurrentDialogType(), DialogType::None);
  // With no current dialog, hiding does not move the queue on either; taking the waiting Error
  // entry would have put "show Error" last in the log.
  c->HideDialog(false);
  EXPECT_EQ(log.back(), "show Notice") << "nothing counts as shown";
}

TEST_F(DialogControllerTest, APromotedDialogComesBackWithItsFirstOptionsAfterTheError) {
  c->ShowDialog(DialogType::Notice, DP::DialogOptionMap{{DialogOptions::EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA, true}},
                nullptr);
  // The current dialog goes into the queue together with its options, before Error replaces it.
  // Hiding Error then takes it out again and shows it a second time.
  c->PromoteCurrentIntoQueue();
  c->ShowDialog(DialogType::Error, DP::DialogOptionMap{{DialogOptions::CONNECTION_ERROR, true}}, nullptr);
  // The record of the first showing is cleared, so the option checked at the end can only come
  // from the second one.
  Dialog(DialogType::Notice)->shownWith.reset();
  c->HideDialog(false);
  EXPECT_EQ(c->CurrentDialogType(), DialogType::Notice);
  EXPECT_TRUE(DP::OptionBool(Dialog(DialogType::Notice)->shownWith, DialogOptions::EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA));
}

TEST_F(DialogControllerTest, ACallbackEntryIsHandedTheControllerAndCompletesNothing) {
  DP::GDPRDialogController* handed = nullptr;
  // This form of Add takes a callback that receives the controller in place of options. Dequeue
  // still returns the entry's type, but no dialog is shown and, although the queue is now empty,
  // "completed" is not raised.
  c->BuildQueue().Add(DialogType::Error, [&](DP::GDPRDialogController& controller) { handed = &controller; });
  EXPECT_EQ(c->Dequeue(), DialogType::Error);
  EXPECT_EQ(handed, c);
  EXPECT_TRUE(log.empty());
}

TEST_F(DialogControllerTest, TheSpinnerKeepsTheCanvasUpAndTurns) {
  c->ShowDialog(DialogType::Error, std::nullopt, nullptr);
  c->ShowLoading();
  // Hiding the last dialog would normally switch the canvas off, but the spinner sits below it and
  // would vanish too. The canvas therefore stays up until HideLoading finds no dialog shown.
  c->HideDialog(false);
  EXPECT_TRUE(c->gameObject().activeSelf());
  Platform::Engine::Current().Step(0.5f);
  // Half a second gives -100 degrees, a turn of 200 degrees per second in the negative direction.
  EXPECT_FLOAT_EQ(c->loadingIndicator.get()->transform().localRotation(), -100.0f);
  c->HideLoading();
  EXPECT_FALSE(c->gameObject().activeSelf());
}

// The link router: a click on a link of a label inside a dialog reaches the
// dialog's controller with the dialog's type.
TEST_F(DialogControllerTest, AClickOnALinkOpensItsPageThroughTheController) {
  Platform::Device::SetScreen(1000, 1000);
  auto& canvas = Platform::GameObject::Create("Screen");
  canvas.AddComponent<Platform::UI::Canvas>();
  auto& notice = *c->dialogs[DialogType::Notice].get();
  // The dialog moves out from under the controller's object, which is inactive and would keep it
  // from being active in the scene. The controller is then no longer above the label, so the click
  // has to reach it through the reference the dialog was given in Bind.
  notice.SetParent(&canvas, false);
  notice.SetActive(true);
  auto& labelObject = Platform::GameObject::Create("Body", &notice);
  auto& rect = Platform::UI::RectTransform::Of(labelObject);
  rect.setSizeDelta({400.0f, 200.0f});
  auto& label = labelObject.AddComponent<Platform::UI::RichText>();
  label.text = "Read the <link=\"tosLink\">terms</link> or <link=\"legalAds\">ads</link> or <link=\"other\">x</link>.";
  auto& router = labelObject.AddComponent<DP::TextClickHandler>();
  std::vector<std::string> opened;
  subs.push_back(c->OnTermsOfServiceOpenRequest.Subscribe([&](DialogType from) { opened.push_back(std::string("tos ") + DP::DialogTypeName(from)); }));
  subs.push_back(c->OnLegalAdsOpenRequest.Subscribe([&](DialogType from) { opened.push_back(std::string("ads ") + DP::DialogTypeName(from)); }));
  // The three links are clicked in text order. The third has the id "other", which belongs to
  // neither page, so it adds nothing to the list.
  for (int i = 0; i < 3; ++i) router.ClickAt(label.LinkPosition(i));
  // Both coordinates are negative and so off the screen; a click that hits no link must not fall
  // back to one.
  router.ClickAt({-50.0f, -50.0f});  // no link there
  EXPECT_EQ(opened, (std::vector<std::string>{"tos Notice", "ads Notice"}));
}

}  // namespace
