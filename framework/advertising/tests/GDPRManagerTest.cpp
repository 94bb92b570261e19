// The ad consent manager: its listener table and the consent hand-over.
#include <gtest/gtest.h>

#include "framework/advertising/GDPRManager.h"
#include "framework/advertising/tests/AdTestSupport.h"
#include "platform/ads/MediationSdk.h"

namespace AdTests {
namespace {

using namespace TarvellGames::Framework::Advertising;
using Fw::Core::EventSystem::EventDispatcher;
using Fw::Core::EventSystem::EventPayload;

class GDPRManagerTest : public AdFixture {};

TEST_F(GDPRManagerTest, ListenerTableAndTextForms) {
  GDPRManager m;
  std::vector<std::string> calls;
  const ListenerKey a(&calls, "a");
  auto listener = GDPREventListener{a, [&](GDPRManager&, const GDPREventData& d) { calls.push_back(d.ToString()); }};
  m.AddEventListener(GDPREvent::ConsentDialogFailed, listener);
  m.AddEventListener(GDPREvent::ConsentDialogFailed, listener);
  m.AddEventListener(GDPREvent::ConsentDialogShown, listener);
  EXPECT_EQ(m.ToString(),
            "GDPRManager(IsApplicable=False, CanCollectPersonalInfo=False, CurrentConsentStatus=DoNotTrack, "
            "IsConsentDialogLoaded=False, ShouldShowConsentDialog=False) with 2 Event Binding");
  m.OnConsentDialogFailedEvent("x");
  EXPECT_EQ(calls, (std::vector<std::string>{"GDPREventErrorData(Type=ConsentDialogFailed, ErrorMessage=x)",
                                             "GDPREventErrorData(Type=ConsentDialogFailed, ErrorMessage=x)"}));
  m.RemoveEventListener(GDPREvent::ConsentDialogFailed, a);
  calls.clear();
  m.OnConsentDialogFailedEvent("y");
  EXPECT_EQ(calls.size(), 1u);
  m.RemoveEventListener(GDPREvent::ConsentDialogShown, a);
  EXPECT_NE(m.ToString().find("with 1 Event Binding"), std::string::npos);
  EXPECT_THROW(m.AddEventListener(GDPREvent::ConsentDialogLoaded, GDPREventListener{a, {}}), std::invalid_argument);

  // A listener that removes itself and adds another during a firing does not disturb it.
  calls.clear();
  const ListenerKey self(&calls, "self");
  m.AddEventListener(GDPREvent::ConsentDialogLoaded, GDPREventListener{self, [&](GDPRManager& mm, const GDPREventData&) {
                       calls.push_back("self");
                       mm.RemoveEventListener(GDPREvent::ConsentDialogLoaded, self);
                       mm.AddEventListener(GDPREvent::ConsentDialogLoaded, GDPREventListener{a, [&](GDPRManager&, const GDPREventData&) { calls.push_back("late"); }});
                     }});
  m.AddEventListener(GDPREvent::ConsentDialogLoaded, GDPREventListener{ListenerKey(&calls, "next"), [&](GDPRManager&, const GDPREventData& d) {
                       calls.push_back(d.ToString());
                     }});
  m.OnConsentDialogLoadedEvent();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "GDPREvent(Type=ConsentDialogLoaded)"}));
  EXPECT_EQ(GDPREventStatusChangedData(ConsentStatus::Unknown, ConsentStatus::Consented, true).ToString(),
            "GDPREventStatusChangedData(OldStatus=Unknown, NewStatus=Consented, CanCollectPersonalInformation=True)");
}

TEST_F(GDPRManagerTest, TheDataPolicyDecisionReachesTheMediationSdk) {
  GDPRManager m;
  auto follow = m.FollowDataPolicyConsent();
  auto& sdk = Platform::Ads::MediationSdk::Instance();
  EXPECT_EQ(sdk.consent(), std::nullopt);
  const char* key = "gdpr-consent-change-payload-concent-status";
  EventDispatcher::DispatchEvent("gdpr-consent-change", EventPayload{{key, int32_t{1}}});
  EXPECT_EQ(sdk.consent(), true);
  EventDispatcher::DispatchEvent("gdpr-consent-change", EventPayload{{key, int32_t{2}}});
  EXPECT_EQ(sdk.consent(), false);
  EventDispatcher::DispatchEvent("gdpr-consent-change", EventPayload{{key, int32_t{0}}});
  EventDispatcher::DispatchEvent("gdpr-consent-change", EventPayload{{key, std::string("1")}});
  EXPECT_EQ(sdk.consent(), false);
  // The queries keep their fixed answers.
  EXPECT_EQ(m.CurrentConsentStatus(), ConsentStatus::DoNotTrack);
  EXPECT_FALSE(m.CanCollectPersonalInfo());
  follow.Cancel();
  EventDispatcher::DispatchEvent("gdpr-consent-change", EventPayload{{key, int32_t{1}}});
  EXPECT_EQ(sdk.consent(), false);
}

}  // namespace
}  // namespace AdTests
