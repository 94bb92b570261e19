// The consent dialogs on the real canvas, driven by button presses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "framework/datapolicy/tests/DataPolicyFixture.h"
#include "framework/datapolicy/ui/Dialogs.h"

namespace DataPolicyTests {
namespace {

using Keys = DP::GDPRClientServiceConsts;
using DP::DialogType;
namespace Db = TarvellGames::Framework::Services::Database;
using TarvellGames::Framework::Core::AppSettings;

// Fixture for tests that run the whole framework against a fake back end and press dialog buttons
// by name. A test seeds the store, sets the locale, starts the framework, then checks which dialog
// shows, what was stored, what was posted and which events were raised. Seeding must come before
// StartFramework, because the start decides from the stored answers which dialogs to show.
class DialogFlowTest : public DataPolicyFixture {
 protected:
  // The base set-up runs first. The canvas is registered before any test starts the framework, and
  // the looped tests register it again after each CrashProcess.
  void SetUp() override {
    DataPolicyFixture::SetUp();
    DP::GDPRCanvas::Register();
    UseBackEnd(backEnd);
  }
  void TearDown() override {
    // Templates are cleared before the base tears down, the reverse of the order in SetUp.
    Platform::Templates::Clear();
    DataPolicyFixture::TearDown();
  }
  // The start of a run that answered the notice before.
  void SeedAcceptedTerms(const std::string& locale = "en_US") {
    // The consent keys stay unset, so the player counts as never asked for consent. The synced
    // flag is set along with the answer, so a start in the same locale has nothing to post.
    Seed([locale](Db::IPersistencyService& db) {
      db.SetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true, true);
      db.SetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, true, true);
      db.SetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, locale, true);
    });
    UseBackEnd(backEnd);
  }
  // Until the back end has had n requests and `done` holds (the replies arrived).
  void WaitForPosts(size_t n, std::function<bool()> done = {}) {
    // Waits in two stages, because the server counts a request before the client has handled its
    // reply. n is the total since the fixture was built, not an increase, so callers add their own
    // earlier count. A failed ASSERT here leaves this helper but not the test that called it.
    ASSERT_TRUE(Platform::Testing::StepUntil([&] { return backEnd.server.requestCount() >= n; }, 300));
    // By default the reply counts as handled once the spinner is gone, or when there is no canvas
    // at all. A flow that keeps the spinner on after the reply must pass its own condition.
    if (!done) done = [this] { return !controller() || !controller()->IsLoading(); };
    ASSERT_TRUE(Platform::Testing::StepUntil(done, 300));
    Frames(2);
  }
  template <class T>
  T* Dialog(const char* name) {
    // Looks the dialog up by object name below the canvas, so the canvas must already exist. A
    // wrong name gives null, and the callers use the result without checking it.
    auto* o = controller()->gameObject().FindChild(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // One server serves the whole test, including all cases of a looped test, so its request list
  // keeps growing. Looped tests note the count before they act and compare from there.
  FakeBackEnd backEnd;
};

// One starting state, followed by what the start must show, post and report.
struct BootCase {
  const char* name;
  const char* locale;
  bool acceptedTerms;
  // Also decides the seeded synced flag: with accepted terms and no locale here, the terms are
  // stored as not yet synced.
  const char* recordedLocale;  // "" : none
  bool online;
  std::vector<DialogType> dialogs;  // shown in this order, each answered by its main button
  // Exact paths in the order of sending. An empty list means that nothing may be posted.
  std::vector<std::string> posts;
  // The status expected with the boot event: 1 in the cases where the consent dialog is accepted,
  // 0 in the others. The wait for the replies also uses it to tell whether a consent reply is due.
  int status;
};

// Each start shows its dialogs one at a time and ends in one boot event; the
// decisions reach the back end only when online.
TEST_F(DialogFlowTest, EachStartingStateShowsItsDialogsAndEndsInOneBootEvent) {
  // The third case has accepted terms but no recorded locale, and is expected to show the notice
  // and post the acceptance again. The offline case shows the same dialogs as its online twin and
  // reports the same status, but posts nothing.
  const std::vector<BootCase> cases{
      {"first start", "en_US", false, "", true, {DialogType::Notice}, {"/v2/accept"}, 0},
      {"later start", "en_US", true, "en_US", true, {}, {}, 0},
      {"accepted terms, no recorded locale", "en_US", true, "", true, {DialogType::Notice}, {"/v2/accept"}, 0},
      {"first start in the EEA", "de_DE", false, "", true, {DialogType::Notice, DialogType::Consent},
       {"/v2/accept", "/v2/consent/accept"}, 1},
      {"first start offline", "de_DE", false, "", false, {DialogType::Notice, DialogType::Consent}, {}, 1},
      {"later start outside the EEA", "en_GU", true, "en_GU", true, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case stands for a new process with its own data directory. The path must be set before
    // the settings are reloaded and the store is seeded, or a case would start from the answers of
    // the one before.
    CrashProcess();
    Platform::Testing::TempDir data;
    Platform::Device::SetDataPath(data.str());
    Platform::Settings::Reload();
    DP::GDPRCanvas::Register();
    if (c.acceptedTerms)
      Seed([&c](Db::IPersistencyService& db) {
        db.SetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true, true);
        // For the third case this stores an accepted status with the synced flag false, and the
        // next line then writes no locale.
        db.SetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, std::string(c.recordedLocale) != "", true);
        if (*c.recordedLocale) db.SetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, c.recordedLocale, true);
      });
    UseBackEnd(backEnd);
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    if (!c.online) Platform::Device::SetInternetReachability(Platform::NetworkReachability::NotReachable);
    AppSettings::SetCurrentLocale(c.locale);
    // Marks where this case's requests begin. The first three cases send 1, 0 and 1 requests, so
    // the fourth starts at 2 and its two posts are entries 2 and 3 of the list.
    const size_t postsBefore = backEnd.server.requestCount();
    // The counter belongs to the fixture and would otherwise carry over from the case before.
    bootEvents = 0;
    StartFramework();
    // The boot event must not be raised while a dialog still waits for its answer, so the count is
    // checked at each dialog before it is answered.
    for (DialogType expected : c.dialogs) {
      ASSERT_EQ(Shown(), expected);
      EXPECT_EQ(bootEvents, 0);
      if (expected == DialogType::Consent) Press("AcceptButton");  // the notice accepts itself
      // For the notice, this frame is what lets it accept itself. After a consent press it gives
      // the flow a frame to move on.
      Frames(1);
    }
    ASSERT_TRUE(StepUntilInitialized());
    EXPECT_EQ(Shown(), DialogType::None);
    // A start without dialogs may have no canvas, so a null controller passes as well as a hidden
    // one.
    EXPECT_FALSE(controller() && controller()->gameObject().activeSelf()) << "the canvas hides";
    if (!c.posts.empty()) {
      auto db = Store();
      // Waits for the stored flags and not just for the requests, since the flags tell that the
      // replies were handled. The fourth case waits for 2 + 2 = 4 requests and, as its status is
      // 1, for both synced flags.
      WaitForPosts(postsBefore + c.posts.size(), [&] {
        return db->GetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false) &&
               (c.status == 0 || db->GetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, false));
      });
    }
    // Gives a second boot event or an extra post a few frames to turn up before the counts are
    // checked.
    Frames(3);
    EXPECT_EQ(bootEvents, 1);
    EXPECT_EQ(bootStatus, c.status);
    std::vector<std::string> posted;
    auto paths = backEnd.paths();
    // Cuts off the requests of earlier cases. Comparing the whole remainder catches extra requests
    // and a wrong order as well as missing ones.
    posted.assign(paths.begin() + static_cast<long>(postsBefore), paths.end());
    EXPECT_EQ(posted, c.posts);
    EXPECT_TRUE(Store()->GetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, false));
    // Online, the flag ends up true in each case. Offline it can be true only if it was seeded so:
    // the offline first start gives false || (false && ...) = false, although the answer itself is
    // stored.
    EXPECT_EQ(Store()->GetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false),
              c.online || (c.acceptedTerms && *c.recordedLocale));
    // A start without a recorded locale must store the current one. Where a locale was seeded, it
    // equals the current one and stays.
    EXPECT_EQ(Store()->GetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, ""), c.locale);
  }
}

// Follows one refusal from the dialog through the announcement and the store to the back end. The
// locale and the listener are set before the start, so the start sees the locale and no
// announcement is missed.
TEST_F(DialogFlowTest, TheStartUpConsentStoresTheAnswerAndAnnouncesIt) {
  AppSettings::SetCurrentLocale("de_DE");
  CountConsentChanges();
  StartFramework();
  Frames(1);  // the notice accepts itself
  ASSERT_EQ(Shown(), DialogType::Consent);
  EXPECT_TRUE(Platform::UI::ActiveButtonsNamed("OkButton").empty()) << "only allow and deny at start-up";
  auto* body = Dialog<DP::ConsentDialog>("ConsentDialog")->consentBody.get();
  EXPECT_NE(body->text.find("Corvaxa"), std::string::npos);
  // The link must reach the text as a real tag with its id intact, not as escaped text.
  EXPECT_NE(body->text.find("<link=\"legalAds\">"), std::string::npos);
  // The height is measured after another frame, so that the layout has had time to fit the text.
  Frames(1);
  // Fitted to its text (more than ten lines of 30-point text), not the template's 820.
  EXPECT_GT(body->rectTransform().rect().height, 360.0f);
  EXPECT_NE(body->rectTransform().rect().height, 820.0f);
  Press("DenyButton");
  // The press is handled at once: the announcement, the status and the shown-once flag are checked
  // without a frame in between. The announcement carries the status as text, "2" for a refusal.
  EXPECT_EQ(consentChanges, std::vector<std::string>{"2"});
  EXPECT_EQ(service->GetConsentStatus(), DP::ConsentStatus::DENY);
  EXPECT_TRUE(Store()->GetBool(Keys::PERSISTENCY__CONSENT_SHOWED_ONCE, false));
  auto db = Store();
  // Two requests in all: the notice's acceptance and then the refusal. This test does not loop, so
  // the count starts at zero.
  WaitForPosts(2, [db] { return db->GetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, false); });
  EXPECT_EQ(backEnd.paths().back(), "/v2/consent/deny");
  EXPECT_EQ(nlohmann::json::parse(backEnd.server.requests().back().body)["locale"], "de_DE");
  EXPECT_TRUE(Store()->GetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, false));
  // The whole list is compared, so the order counts and a step reported twice would fail.
  EXPECT_EQ(funnelAnalytics->funnel, (std::vector<std::string>{"tos_notice/visible", "tos_notice/accept",
                                                                "consent_notice/visible", "consent_notice/deny"}));
}

// The start finishes in one locale and the player then comes back from a pause in another. The
// boot event belongs to the start, so an answer given later must not raise it again.
TEST_F(DialogFlowTest, ALocaleChangeOnResumeAsksForConsentWithoutASecondBootEvent) {
  SeedAcceptedTerms();
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  Frames(2);
  ASSERT_EQ(bootEvents, 1);
  // A pause without a locale change comes first, to show that resuming alone does not open the
  // dialog.
  Platform::Engine::Current().Pause();
  Platform::Engine::Current().Resume();
  EXPECT_EQ(Shown(), DialogType::None) << "the same locale changes nothing";
  AppSettings::SetCurrentLocale("de_DE");
  Platform::Engine::Current().Pause();
  Platform::Engine::Current().Resume();
  ASSERT_EQ(Shown(), DialogType::Consent);
  // The new locale is recorded as the last one, while the original keeps the value from the first
  // answer. Code that compares the two relies on the original staying put.
  EXPECT_EQ(Store()->GetString(Keys::PERSISTENCY__LAST_LOCALE, ""), "de_DE");
  EXPECT_EQ(Store()->GetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, ""), "en_US");
  Press("AcceptButton");
  // The answer gets three frames in which a second boot event would show up.
  Frames(3);
  EXPECT_EQ(bootEvents, 1);
  EXPECT_EQ(service->GetConsentStatus(), DP::ConsentStatus::ACCEPT);
}

// The consent dialog opened from the privacy settings: the switch shows the
// status, OK reports whether it changed.
TEST_F(DialogFlowTest, TheConsentSwitchReportsAChangeOnlyWhenTheStatusDiffers) {
  // The switch positions set one after another, then the announcements and the funnel steps
  // expected once OK is pressed.
  struct SwitchCase {
    const char* name;
    std::vector<bool> moves;
    std::vector<std::string> changes;
    std::vector<std::string> funnel;
  };
  // The second case ends where it began, so it must look just like the untouched one, without a
  // consent_off step. The outcome follows from the position at OK, not from the moves before it.
  const std::vector<SwitchCase> cases{
      {"untouched", {}, {}, {"consent_notice/visible", "change_consent_status/ok"}},
      {"off and on again", {false, true}, {}, {"consent_notice/visible", "change_consent_status/ok"}},
      {"off",
       {false},
       {"2"},
       {"consent_notice/visible", "change_consent_status/consent_off", "change_consent_status/ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashProcess();
    Platform::Testing::TempDir data;
    Platform::Device::SetDataPath(data.str());
    Platform::Settings::Reload();
    DP::GDPRCanvas::Register();
    // A player who has accepted and whose answers have all reached the back end. The start then
    // has nothing to ask or send, so a later request can only come from the switch.
    Seed([](Db::IPersistencyService& db) {
      db.SetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true, true);
      db.SetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, true, true);
      db.SetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, true, true);
      db.SetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, "en_US", true);
      db.SetInt(Keys::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, 1, true);
      db.SetBool(Keys::PERSISTENCY__CONSENT_SHOWED_ONCE, true, true);
    });
    UseBackEnd(backEnd);
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    // The list is emptied for the new case, and the listener is set up again after CrashProcess
    // and before the start.
    consentChanges.clear();
    CountConsentChanges();
    StartFramework();
    ASSERT_TRUE(StepUntilInitialized());
    const size_t postsBefore = backEnd.server.requestCount();
    ASSERT_TRUE(service->ShowPrivacyPolicySettings());
    ASSERT_EQ(Shown(), DialogType::PrivacySettings);
    // Opening the privacy settings has already added funnel steps. Clearing here makes the list
    // begin with the consent dialog.
    funnelAnalytics->funnel.clear();
    Press("ChangeConsentStatusButton");
    ASSERT_EQ(Shown(), DialogType::Consent);
    auto* consent = Dialog<DP::ConsentDialog>("ConsentDialog");
    // The switch must open in the stored position: status 1 shows as on. In this form of the
    // dialog OK takes the place of the accept button.
    EXPECT_TRUE(consent->consentChangeStatusButton.get()->isOn());
    EXPECT_EQ(consent->consentStatusTitle.get()->text, "ON");
    EXPECT_TRUE(Platform::UI::ActiveButtonsNamed("AcceptButton").empty());
    for (bool on : c.moves) consent->consentChangeStatusButton.get()->setIsOn(on);
    Press("OkButton");
    EXPECT_EQ(consentChanges, c.changes);
    EXPECT_EQ(funnelAnalytics->funnel, c.funnel);
    // A change must send one more request, the refusal. Without a change there is no reply to wait
    // for, so five frames pass and the count must not have moved.
    if (!c.changes.empty()) {
      auto db = Store();
      WaitForPosts(postsBefore + 1, [db] { return db->GetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, false); });
      EXPECT_EQ(backEnd.paths().back(), "/v2/consent/deny");
    } else {
      Frames(5);
      EXPECT_EQ(backEnd.server.requestCount(), postsBefore);
    }
    EXPECT_EQ(Shown(), DialogType::None);
  }
}

// Seeded with accepted terms but no consent answer, so the dialog must leave out the consent
// button and take the height that goes with it. The rest walks through its other buttons and
// through opening it offline.
TEST_F(DialogFlowTest, PrivacySettingsOfferAConsentChangeOnlyToAPlayerWhoWasAsked) {
  SeedAcceptedTerms();
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  ASSERT_TRUE(service->ShowPrivacyPolicySettings());
  auto* dialog = Dialog<DP::PrivacySettingsDialog>("PrivacySettingsDialog");
  EXPECT_EQ(Platform::UI::RectTransform::Of(dialog->gameObject()).sizeDelta().y, 547.0f);
  EXPECT_TRUE(Platform::UI::ActiveButtonsNamed("ChangeConsentStatusButton").empty());
  EXPECT_EQ(dialog->termsOfServiceButton.get()->gameObject().GetComponentInChildren<Platform::UI::Text>()->text,
            "TERMS OF SERVICE");
  // The page opens in the browser and the dialog closes, with nothing left on screen.
  Press("TermsOfServiceButton");
  EXPECT_EQ(Platform::Device::openedURLs(), std::vector<std::string>{"https://corvaxa.com/legal/terms-of-service"});
  EXPECT_EQ(Shown(), DialogType::None);
  ASSERT_TRUE(service->ShowPrivacyPolicySettings());
  Press("CloseButton");
  EXPECT_EQ(funnelAnalytics->funnel.back(), "privacy_settings/close");

  // Offline, the call returns false and puts up the error dialog in place of the settings.
  Platform::Device::SetInternetReachability(Platform::NetworkReachability::NotReachable);
  EXPECT_FALSE(service->ShowPrivacyPolicySettings());
  ASSERT_EQ(Shown(), DialogType::Error);
  auto* error = Dialog<DP::ErrorDialog>("ErrorDialog");
  EXPECT_EQ(error->errorTitle.get()->text, "Connection Error");
  Press("OkButton");
  EXPECT_EQ(Shown(), DialogType::None);
  // Without options the dialog falls back to its general title. The pointer from the first showing
  // is used again, so the dialog object must live on between showings.
  controller()->ShowDialog(DialogType::Error, std::nullopt, nullptr);
  EXPECT_EQ(error->errorTitle.get()->text, "Something went wrong");
}

// The notice accepts itself just the first time it is shown, so the test lets that pass and shows
// it again to get one that stays open.
TEST_F(DialogFlowTest, APageLinkPressedOfflineOverTheNoticeShowsTheErrorThenTheNoticeAgain) {
  StartFramework();
  ASSERT_EQ(Shown(), DialogType::Notice);
  ASSERT_TRUE(StepUntilInitialized());  // the first showing accepted by itself
  Platform::Device::SetInternetReachability(Platform::NetworkReachability::NotReachable);
  controller()->ShowDialog(DialogType::Notice, std::nullopt, nullptr);
  Frames(2);
  ASSERT_EQ(Shown(), DialogType::Notice) << "a later showing waits for the tap";
  // The argument names the dialog to return to. The notice stays up for the rest of this frame and
  // the error replaces it on the next, which is why the two checks have a frame between them.
  controller()->HandleTermsOfServiceOpenRequest(DialogType::Notice);
  EXPECT_EQ(Shown(), DialogType::Notice);
  Frames(1);
  ASSERT_EQ(Shown(), DialogType::Error);
  Press("OkButton");
  EXPECT_EQ(Shown(), DialogType::Notice);
  Press("AcceptButton");
  EXPECT_EQ(Shown(), DialogType::None);
  // The link was pressed offline, so the page must not have been opened, not even after the notice
  // came back.
  EXPECT_TRUE(Platform::Device::openedURLs().empty());
}

// Runs the form from end to end: a refused address, a good one, a refused empty code, a good code.
// Each refusal must leave the player on the same dialog.
TEST_F(DialogFlowTest, ShowMyDataAsksForAnAddressThenACodeAndReportsSuccess) {
  SeedAcceptedTerms();
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  ASSERT_TRUE(service->ShowPrivacyPolicySettings());
  Press("ShowMyDataButton");
  Frames(1);
  ASSERT_EQ(Shown(), DialogType::ShowMyData);
  auto* form = Dialog<DP::ShowMyDataDialog>("ShowMyDataDialog");
  form->inputField.get()->setText("not an address");
  Press("SubmitButton");
  EXPECT_TRUE(form->errorMessage.get()->gameObject().activeSelf());
  EXPECT_EQ(form->errorMessage.get()->text, "Please enter a valid e-mail");
  form->inputField.get()->setText("player.one@mail-host.example.museum");
  Frames(1);
  EXPECT_FALSE(form->errorMessage.get()->gameObject().activeSelf()) << "typing hides the error";
  // Taken just before the good address is sent, so that the waits below count from here.
  const size_t before = backEnd.server.requestCount();
  Press("SubmitButton");
  // The spinner is on as soon as the press returns, so the default wait below cannot end before
  // the reply is handled.
  EXPECT_TRUE(controller()->IsLoading());
  WaitForPosts(before + 1);
  ASSERT_EQ(Shown(), DialogType::Confirmation);
  EXPECT_FALSE(controller()->IsLoading());
  EXPECT_EQ(nlohmann::json::parse(backEnd.server.requests().back().body)["email"],
            "player.one@mail-host.example.museum");
  Press("SubmitButton");
  EXPECT_EQ(Shown(), DialogType::Confirmation) << "an empty code is refused";
  Dialog<DP::ConfirmationDialog>("ConfirmationDialog")->inputField.get()->setText("x1");
  Press("SubmitButton");
  // One request for the address and one for the code, counted from the same starting point.
  WaitForPosts(before + 2);
  EXPECT_EQ(backEnd.paths().back(), "/v2/personal-data/verify-email");
  EXPECT_EQ(Shown(), DialogType::Success);
  Press("OkButton");
  EXPECT_EQ(Shown(), DialogType::None);
  EXPECT_FALSE(controller()->gameObject().activeSelf());
}

// With the address field empty, the button asks the back end what it knows about the player. The
// reply decides the next dialog.
TEST_F(DialogFlowTest, EnterCodeWithoutAnAddressFollowsTheStoredUserData) {
  struct UserDataCase {
    const char* name;
    // Fields added to the signed reply. An empty object stands for a player without an address.
    nlohmann::json extra;
    DialogType shown;
  };
  const std::vector<UserDataCase> cases{
      {"verified address", {{"email", "a@b.example"}, {"emailIsVerified", true}}, DialogType::Success},
      {"unverified address", {{"email", "a@b.example"}, {"emailIsVerified", false}}, DialogType::Confirmation},
      {"no address", nlohmann::json::object(), DialogType::ShowMyData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashProcess();
    Platform::Testing::TempDir data;
    Platform::Device::SetDataPath(data.str());
    Platform::Settings::Reload();
    DP::GDPRCanvas::Register();
    SeedAcceptedTerms();
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
    // The reply must be in place before the button is pressed. It is set anew for each case and
    // replaces the answer of the case before.
    backEnd.SignedOk("/v2/get-user-data", c.extra);
    StartFramework();
    ASSERT_TRUE(StepUntilInitialized());
    controller()->ShowDialog(DialogType::ShowMyData, std::nullopt, nullptr);
    const size_t before = backEnd.server.requestCount();
    Press("EnterCodeButton");
    WaitForPosts(before + 1);
    EXPECT_EQ(backEnd.paths().back(), "/v2/get-user-data");
    ASSERT_EQ(Shown(), c.shown);
    // The code dialog must carry the address from the reply, since the player typed none.
    if (c.shown == DialogType::Confirmation) {
      EXPECT_EQ(Dialog<DP::ConfirmationDialog>("ConfirmationDialog")->email, "a@b.example");
    }
    // With no address known, the form comes back with its error showing, so that the player sees
    // that one is needed.
    if (c.shown == DialogType::ShowMyData) {
      EXPECT_TRUE(Dialog<DP::ShowMyDataDialog>("ShowMyDataDialog")->errorMessage.get()->gameObject().activeSelf());
    }
  }
}

// Goes through both questions before the deletion and checks that cancelling the first one closes
// the dialogs without returning to the settings.
TEST_F(DialogFlowTest, DeletingTheDataResetsTheAnswersRunsTheCallbackAndQuits) {
  SeedAcceptedTerms();
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  ASSERT_TRUE(service->ShowPrivacyPolicySettings());
  Press("DeleteMyDataButton");
  ASSERT_EQ(Shown(), DialogType::DeleteMyData);
  Press("CancelButton");
  Frames(2);
  EXPECT_EQ(Shown(), DialogType::None);
  ASSERT_TRUE(service->ShowPrivacyPolicySettings());
  Press("DeleteMyDataButton");
  Press("YesButton");
  Frames(1);
  ASSERT_EQ(Shown(), DialogType::DeleteMyDataConfirmation);
  const size_t before = backEnd.server.requestCount();
  Press("YesButton");
  // Needs its own condition: the spinner stays on after the reply, so the default one would never
  // hold.
  WaitForPosts(before + 1, [this] { return Shown() == DialogType::DeletedData; });
  EXPECT_EQ(backEnd.paths().back(), "/v2/personal-data/delete");
  EXPECT_EQ(deleteCalls, 1);
  // The default is true, so this passes only if false was really stored; a missing key would fail.
  EXPECT_FALSE(Store()->GetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true));
  EXPECT_EQ(Shown(), DialogType::DeletedData);
  EXPECT_TRUE(controller()->IsLoading()) << "the spinner stays until the app quits";
  // The deletion alone must not quit the app; pressing OK does.
  EXPECT_FALSE(Platform::Engine::Current().quitRequested());
  Press("OkButton");
  EXPECT_TRUE(Platform::Engine::Current().quitRequested());
}

TEST_F(DialogFlowTest, WithoutAnAnswerTheAppQuitsTenSecondsOfGameTimeAfterTheDeletion) {
  SeedAcceptedTerms();
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  controller()->ShowDialog(DialogType::DeleteMyDataConfirmation, std::nullopt, nullptr);
  Press("YesButton");
  // The seeded terms are already synced, so the deletion is the first request of this test.
  WaitForPosts(1, [this] { return deleteCalls == 1; });
  // The condition never holds, so this just lets nine one-second steps of game time pass. The app
  // must still be running then; three more steps make twelve, past the limit of ten.
  Platform::Testing::StepUntil([] { return false; }, 9, 1.0f);
  EXPECT_FALSE(Platform::Engine::Current().quitRequested());
  Platform::Testing::StepUntil([] { return Platform::Engine::Current().quitRequested(); }, 3, 1.0f);
  EXPECT_TRUE(Platform::Engine::Current().quitRequested());
}

// The whole text must be an address: one space fails it, and so does a missing name, a host
// without a dot or a one-letter ending.
TEST(EmailCheckTest, AddressesAreCheckedAsAWhole) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"first.last-name@example.com", true}, {"a_b@mail-server.example.org", true},
      {"player@example.online", true},      {"player@example.c", false},
      {"player @example.com", false},       {"player@example", false},
      {"", false},                          {"@example.com", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(DP::ShowMyDataDialog::isValidEmail(address), valid) << address;
  // No value at all is refused like an empty text.
  EXPECT_FALSE(DP::ShowMyDataDialog::isValidEmail(std::nullopt));
}

}  // namespace
}  // namespace DataPolicyTests

namespace DataPolicyTests {
namespace {

// An answered consent is asked again only when the ad-partner list that ships
// with the build differs from the one in force when it was answered.
TEST_F(DialogFlowTest, AnAnsweredConsentIsAskedAgainOnlyWhenThePartnerListChanged) {
  struct ListCase {
    const char* name;
    std::string stored;          // the list stored at the answer ("" none)
    std::string shipped;         // the build's list
    bool asked;
  };
  // The same two partners in a different order. Lists are compared by what they contain, so this
  // pair must not bring the dialog back.
  const std::string ab = R"({"localNetworkList":["a","b"]})";
  const std::string ba = R"({"localNetworkList":["b","a"]})";
  // The repeated entry guards against a one-way comparison: ["a","a"] and ["a","b"] are equally
  // long and each stored entry is in the shipped list, yet "b" is new. A missing or unreadable
  // stored list counts as changed.
  const std::vector<ListCase> cases{
      {"same list", ab, ba, false},
      {"changed list", ab, R"({"localNetworkList":["a","c"]})", true},
      {"repeated entry against a changed list", R"({"localNetworkList":["a","a"]})", ab, true},
      {"no stored list", "", ab, true},
      {"unreadable stored list", "{oops", ab, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashProcess();
    Platform::Testing::TempDir data, assets;
    Platform::Device::SetDataPath(data.str());
    // The resource root is about to move to a directory with nothing in it, so the settings must
    // be copied there as well as the partner list.
    std::filesystem::copy_file(Platform::Testing::AssetsDir() / "settings.json", assets.path() / "settings.json");
    // The temporary stream closes at the end of the statement, so the list is fully written before
    // the framework reads it.
    std::ofstream(assets.path() / "NetworkList.json") << c.shipped;
    Platform::Resources::SetRoot(assets.str());
    Platform::Settings::Reload();
    DP::GDPRCanvas::Register();
    Seed([&c](Db::IPersistencyService& db) {
      db.SetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true, true);
      db.SetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, true, true);
      // The same locale as the current one, so a locale change cannot be what brings the dialog
      // up.
      db.SetString(Keys::PERSISTENCY__ORIGINAL_LOCALE, "de_DE", true);
      db.SetInt(Keys::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, 1, true);
      db.SetBool(Keys::PERSISTENCY__CONSENT_SHOWED_ONCE, true, true);
      db.SetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, true, true);
      if (!c.stored.empty()) db.SetString(Keys::PERSISTENCY__CONSENT_LAST_READ_AD_NETWORK_LIST, c.stored, true);
      // A check made by another version of the app does not count for this one.
      db.SetString(Keys::PERSISTENCY__CONSENT_LAST_CHECKED_APP_VERSION_NETWORK_LIST, "0.9", true);
    });
    AppSettings::SetCurrentLocale("de_DE");
    StartFramework();
    EXPECT_EQ(Shown(), c.asked ? DialogType::Consent : DialogType::None);
    if (c.asked) Press("AcceptButton");
    ASSERT_TRUE(StepUntilInitialized());
    if (c.asked) {
      // The answer stores the shipped list as it was in force, which is what the next start
      // compares with.
      EXPECT_EQ(Store()->GetString(Keys::PERSISTENCY__CONSENT_LAST_READ_AD_NETWORK_LIST, ""), c.shipped);
    }
    // The root is shared by all tests and the temporary directory goes away at the end of this
    // case, so it is set back here.
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
  }
}

// In this locale a player who was never asked would normally see the consent dialog at the start.
// The context value has to be in place before the start.
TEST_F(DialogFlowTest, TheContextCanSkipTheConsentDialog) {
  SeedAcceptedTerms("de_DE");
  TarvellGames::Framework::Context::ContextBuilder::Create()
      .BeginContext("GDPRClientService")
      .PutData("GDPRSkipConsentApproval", true);
  AppSettings::SetCurrentLocale("de_DE");
  StartFramework();
  EXPECT_EQ(Shown(), DialogType::None);
  ASSERT_TRUE(StepUntilInitialized());
  // Skipping the dialog does not count as an answer: the status stays open and is not turned into
  // a yes.
  EXPECT_EQ(service->GetConsentStatus(), DP::ConsentStatus::NO_RESPONSE);
}

}  // namespace
}  // namespace DataPolicyTests

namespace DataPolicyTests {
namespace {

// The code dialog cannot work without an address, so an empty one leads to the address form. From
// there the test goes to the code with a typed address and back for a new code.
TEST_F(DialogFlowTest, TheCodeDialogNeedsAnAddressAndCanAskForANewCode) {
  SeedAcceptedTerms();
  StartFramework();
  ASSERT_TRUE(StepUntilInitialized());
  controller()->ShowDialog(DialogType::Confirmation, DP::DialogOptionMap{{DP::DialogOptions::CONFIRMATION_EMAIL, std::string()}},
                           nullptr);
  ASSERT_EQ(Shown(), DialogType::ShowMyData) << "no address: the address form, with its error";
  auto* form = Dialog<DP::ShowMyDataDialog>("ShowMyDataDialog");
  EXPECT_TRUE(form->errorMessage.get()->gameObject().activeSelf());
  form->inputField.get()->setText("typed@example.org");
  const size_t before = backEnd.server.requestCount();
  Press("EnterCodeButton");
  Frames(1);
  ASSERT_EQ(Shown(), DialogType::Confirmation) << "a typed address goes straight to the code";
  EXPECT_EQ(Dialog<DP::ConfirmationDialog>("ConfirmationDialog")->email, "typed@example.org");
  // With a typed address there is nothing to look up, so unlike the empty field this sends no
  // request.
  EXPECT_EQ(backEnd.server.requestCount(), before);
  Press("RequestNewCodeButton");
  Frames(1);
  EXPECT_EQ(Shown(), DialogType::ShowMyData);
  Press("CloseButton");
  EXPECT_EQ(Shown(), DialogType::None);
  // The form is seen twice, once in place of the code dialog and once after asking for a new code.
  // Neither the code dialog's showing nor the close button adds a step.
  EXPECT_EQ(funnelAnalytics->funnel,
            (std::vector<std::string>{"show_my_data/visible", "show_my_data/enter_code", "show_my_data/request_new_code",
                                      "show_my_data/visible"}));
}

}  // namespace
}  // namespace DataPolicyTests
