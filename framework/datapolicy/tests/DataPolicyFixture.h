/*
 * Boots the framework for consent tests and gives them handles on what it built. A test points the
 * settings at a FakeBackEnd if it wants one, seeds the store, then calls StartFramework and steps
 * frames until initialization is done. The configuration's factories save the consent service and
 * the analytics recorder in fixture members as the bootstrap creates them, so both are null before
 * a start. Event listeners fill the counters, and the dialog helpers reach the controller through
 * the saved service. The back end signs each reply over the fields echoed from the request, so the
 * client's digest check can pass.
 */
#pragma once
// Runs the bootstrap with the real consent service over the test's data
// directory, and a back end on 127.0.0.1 that signs its replies the way the
// real one does.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/app/TGApp.h"
#include "framework/app/tests/BootTestSupport.h"
#include "framework/core/app/AppSettings.h"
#include "framework/core/rest/TGRESTUtils.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "framework/datapolicy/ui/GDPRCanvas.h"
#include "framework/datapolicy/ui/Translator.h"
#include "platform/device/Device.h"
#include "platform/network/Http.h"
#include "platform/scene/Settings.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/ui/Selectable.h"

namespace DataPolicyTests {

namespace DP = TarvellGames::Framework::Services::DataPolicy;
using AppTests::EventDispatcher;
using AppTests::EventPayload;

inline constexpr const char* kSecret = "Ivr5QamaIdJUNrQqkZcYj717TZTPDp70";

// A reply of the back end, signed over the echoed request fields.
inline std::string SignedUserDataReply(const nlohmann::json& request, const std::string& status = "ok",
                                       const std::string& secret = kSecret, nlohmann::json extra = {}) {
  // A field missing from the request is echoed as an empty string and signed that way, so the
  // digest still agrees with the reply's own userdata.
  nlohmann::json userdata = {{"appId", request.value("appId", "")},         {"appVersion", request.value("appVersion", "")},
                             {"language", request.value("language", "")},   {"platform", request.value("platform", "")},
                             {"sdkVersion", request.value("sdkVersion", "")}, {"userId", request.value("userId", "")}};
  // Extras go in before the text is built, so one that replaces a signed field, such as userId, is
  // signed with its new value; signed fields must therefore stay strings. Other keys travel in
  // userdata without being covered by the digest. The default is a JSON null, which has no items
  // to add.
  for (auto& [k, v] : extra.items()) userdata[k] = v;
  const int64_t ts = 1700000000;
  // With appId "a", appVersion "1.0", language "English", platform "p" and userId "u" the text is
  // "a-1.0-English-p-1700000000-<sdkVersion>-u-<secret>". The status is not part of it, so a reply
  // can carry a failing status and still have a matching digest; passing another secret gives the
  // opposite case.
  const std::string text = userdata["appId"].get<std::string>() + "-" + userdata["appVersion"].get<std::string>() +
                           "-" + userdata["language"].get<std::string>() + "-" +
                           userdata["platform"].get<std::string>() + "-" + std::to_string(ts) + "-" +
                           userdata["sdkVersion"].get<std::string>() + "-" + userdata["userId"].get<std::string>() +
                           "-" + secret;
  return nlohmann::json{{"responseTimestamp", ts},
                        {"header", TarvellGames::Framework::Core::TGRESTUtils::HashText(text)},
                        {"status", status},
                        {"userdata", userdata}}
      .dump();
}

// The back end: every route answers with a signed "ok" reply unless told otherwise.
class FakeBackEnd {
 public:
  FakeBackEnd() {
    for (const char* path : {"/v2/accept", "/v2/consent/accept", "/v2/consent/deny", "/v2/personal-data/show",
                             "/v2/personal-data/verify-email", "/v2/personal-data/delete", "/v2/get-user-data"})
      SignedOk(path);
  }
  void SignedOk(const std::string& path, nlohmann::json extra = {}) {
    // The handler runs for each request after SignedOk has returned, so it keeps its own copy of
    // the extras.
    server.On("POST", path, [extra](const Platform::Testing::RecordedRequest& r) {
      const auto body = nlohmann::json::parse(r.body, nullptr, false);
      return Platform::Testing::LoopbackReply{200, SignedUserDataReply(body, "ok", kSecret, extra), "application/json", {}};
    });
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.path);
    return out;
  }
  Platform::Testing::LoopbackServer server;
};

// Records the funnel as "type/step".
class FunnelAnalytics : public AppTests::RecordingAnalytics {
 public:
  // The base class records the event first, so funnel events also stay in the general record. Type
  // "a" with step "b" is kept as "a/b"; a funnel event has to carry both.
  void TrackEvent(const std::string& name, const std::optional<AppTests::Analytics::AnalyticsParameters>& data) override {
    RecordingAnalytics::TrackEvent(name, data);
    if (name == "gdpr_funnel" && data) funnel.push_back(data->at("type") + "/" + data->at("step"));
  }
  std::vector<std::string> funnel;
};

class DataPolicyFixture : public AppTests::BootFixture {
 public:
  using AppFixture::Seed;

 protected:
  // The base class comes first because the lines after it use the engine. Settings, translator and
  // locale are static state, so they are put back to known values instead of relying on what the
  // previous test left.
  void SetUp() override {
    BootFixture::SetUp();
    Platform::Settings::Reload();
    DP::Translator::ResetForTests();
    TarvellGames::Framework::Core::AppSettings::SetCurrentLocale("en_US");
    Platform::Engine::Current().module<Platform::Http>().setPollWaitMilliseconds(20);
  }
  void TearDown() override {
    DP::Translator::ResetForTests();
    TarvellGames::Framework::Core::AppSettings::SetCurrentLocale("en_US");
    Platform::Settings::Reload();
    BootFixture::TearDown();
  }

  // Call this before StartFramework: the adapter that reads its address from the settings does so
  // in its constructor, so a later change would not reach it.
  void UseBackEnd(const FakeBackEnd& backEnd) {
    Platform::Settings::Set("GDPRClientService.Url", backEnd.server.url("/v2"));
  }

  // The bootstrap's configuration with the real consent service.
  std::shared_ptr<AppTests::App::TGAppConfig> RealConfig() {
    auto config = Config();
    // This is a copy, so the changed factories have to be handed back to the config below. Only
    // analytics and data policy are replaced; the other factories stay as Config() set them.
    auto factories = config->ServiceFactories();
    factories.MakeAnalytics = [this] {
      funnelAnalytics = std::make_shared<FunnelAnalytics>();
      return funnelAnalytics;
    };
    factories.MakeDataPolicy = [this](const DP::DeleteDataFromDevice& onDelete) {
      service = std::make_shared<DP::GDPRClientService>(onDelete);
      return service;
    };
    config->ServiceFactories(factories);
    return config;
  }

  // Counts "gdpr-boot-complete" and keeps the last status it carried.
  void CountBootEvents() {
    EventDispatcher::AddEventListener(
        "gdpr-boot-complete",
        [this](const std::string&, const EventPayload* p) {
          ++bootEvents;
          bootFrame = Platform::Engine::Current().time().frameCount;
          // A missing payload, a missing key or a value that is not an int32_t leaves bootStatus
          // as it was, while the event itself is still counted.
          if (p)
            if (auto it = p->find("gdpr-boot-complete-payload-concent-status"); it != p->end())
              if (const auto* v = std::any_cast<int32_t>(&it->second)) bootStatus = *v;
        },
        false);
  }

  // Starts the framework with the real service; returns the frame of the start.
  int64_t StartFramework() {
    // The contexts and the listener have to be in place before Init, or a boot event raised during
    // Init would go uncounted. The frame is also read first, so that a test can compare bootFrame
    // with it.
    WriteServiceContexts();
    CountBootEvents();
    const int64_t frame = Platform::Engine::Current().time().frameCount;
    AppTests::App::TGApp::Init(RealConfig());
    return frame;
  }

  bool StepUntilInitialized(int frames = 120) {
    return Platform::Testing::StepUntil([] { return AppTests::App::TGApp::Initialized(); }, frames);
  }

  DP::GDPRDialogController* controller() const { return service ? service->dialogController() : nullptr; }
  // None means either that no dialog is shown or that there is no service or controller yet.
  DP::DialogType Shown() const { return controller() ? controller()->CurrentDialogType() : DP::DialogType::None; }

  // Presses the one active button of that name.
  void Press(const std::string& name) {
    // On a missing or ambiguous button the ASSERT leaves only this helper; the calling test goes
    // on with the failure recorded.
    auto buttons = Platform::UI::ActiveButtonsNamed(name);
    ASSERT_EQ(buttons.size(), 1u) << name;
    buttons[0]->Press();
  }
  void Frames(int n) { Platform::Testing::StepUntil([] { return false; }, n); }
  // The locator is asked on each call, so after a restart the result is the store of the current
  // start.
  std::shared_ptr<TarvellGames::Framework::Services::Database::IPersistencyService> Store() const {
    return TarvellGames::Framework::Services::ServiceLocator::Instance()
        .GetService<TarvellGames::Framework::Services::Database::IPersistencyService>();
  }
  // The funnel steps sent so far, as "type/step".
  std::vector<std::string> consentChanges;
  void CountConsentChanges() {
    EventDispatcher::AddEventListener(
        "gdpr-consent-change",
        [this](const std::string&, const EventPayload* p) {
          // Statuses are kept as decimal text in the order of the events, so 1 followed by 0 reads
          // "1", "0".
          auto it = p->find("gdpr-consent-change-payload-concent-status");
          consentChanges.push_back(std::to_string(std::any_cast<int32_t>(it->second)));
        },
        false);
  }

  // Set when the bootstrap calls the factory and replaced on the next start. The fixture shares
  // ownership, so the service lives at least as long as this pointer holds it.
  std::shared_ptr<DP::GDPRClientService> service;
  std::shared_ptr<FunnelAnalytics> funnelAnalytics;
  int bootEvents = 0;
  int64_t bootFrame = -1;
  // The value -1 means that no boot event with a readable status has been seen.
  int bootStatus = -1;
};

}  // namespace DataPolicyTests
