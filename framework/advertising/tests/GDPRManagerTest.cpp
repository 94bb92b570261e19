// The ad consent manager: its listener table and the consent hand-over.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/advertising/GDPRManager.h"
#include "framework/advertising/tests/AdTestSupport.h"
#include "framework/core/datapolicy/IGDPRClientService.h"
#include "platform/ads/MediationSdk.h"

namespace AdTests {
namespace {

using namespace TarvellGames::Framework::Advertising;
using Fw::Core::EventSystem::EventPayload;

class GDPRManagerTest : public AdFixture {};

TEST_F(GDPRManagerTest, ListenerTableAndTextForms) {
  GDPRManager m;
  std::vector<std::string> calls;
  // The key, an owner pointer plus a name, is what removal goes by; the callback itself is not
  // needed to remove a listener.
  const ListenerKey a(&calls, "a");
  auto listener = GDPREventListener{a, [&](GDPRManager&, const GDPREventData& d) { calls.push_back(d.ToString()); }};
  m.AddEventListener(GDPREvent::ConsentDialogFailed, listener);
  // The second identical registration is kept, so one failure event calls the listener twice. The
  // count in ToString is of events that have listeners, not of listeners: three registrations on
  // two events read as "2 Event Binding".
  m.AddEventListener(GDPREvent::ConsentDialogFailed, listener);
  m.AddEventListener(GDPREvent::ConsentDialogShown, listener);
  EXPECT_EQ(m.ToString(),
            "GDPRManager(IsApplicable=False, CanCollectPersonalInfo=False, CurrentConsentStatus=DoNotTrack, "
            "IsConsentDialogLoaded=False, ShouldShowConsentDialog=False) with 2 Event Binding");
  m.OnConsentDialogFailedEvent("x");
  EXPECT_EQ(calls, (std::vector<std::string>{"GDPREventErrorData(Type=ConsentDialogFailed, ErrorMessage=x)",
                                             "GDPREventErrorData(Type=ConsentDialogFailed, ErrorMessage=x)"}));
  // One call removes one registration: of the two under this key one stays, so the next failure is
  // heard once.
  m.RemoveEventListener(GDPREvent::ConsentDialogFailed, a);
  calls.clear();
  m.OnConsentDialogFailedEvent("y");
  EXPECT_EQ(calls.size(), 1u);
  // This was the only listener for ConsentDialogShown, so the whole event drops out of the count
  // and ConsentDialogFailed alone remains.
  m.RemoveEventListener(GDPREvent::ConsentDialogShown, a);
  EXPECT_NE(m.ToString().find("with 1 Event Binding"), std::string::npos);
  // An empty callback is refused when it is added, so a firing never meets one.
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
  // The firing works on the listeners present when it began: "next" still runs although "self"
  // removed itself before it, and "late" has to wait for another firing.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "GDPREvent(Type=ConsentDialogLoaded)"}));
  EXPECT_EQ(GDPREventStatusChangedData(ConsentStatus::Unknown, ConsentStatus::Consented, true).ToString(),
            "GDPREventStatusChangedData(OldStatus=Unknown, NewStatus=Consented, CanCollectPersonalInformation=True)");
}

// The one reading of a consent event's payload, for the change and the boot
// event alike: ACCEPT grants, DENY revokes, anything else changes nothing.
TEST_F(GDPRManagerTest, TheDataPolicyDecisionReachesTheMediationSdk) {
  namespace DP = Fw::Services::DataPolicy;
  GDPRManager m;
  auto& sdk = Platform::Ads::MediationSdk::Instance();
  // The SDK object is shared by the whole process, so the table below relies on starting with no
  // consent set.
  EXPECT_EQ(sdk.consent(), std::nullopt);
  // The caller chooses the key to read: a status stored under the consent-change key yields
  // nothing when the boot key is asked for.
  const std::string key = "gdpr-boot-complete-payload-concent-status";
  struct Case {
    std::optional<EventPayload> payload;
    // The status is accepted as an int32_t or as the enum. Text such as "1", a missing key and a
    // missing payload all read as nullopt.
    std::optional<int32_t> read;
    // Consent carries over from row to row, so the order matters. The fourth row revokes it, and
    // the rows after it expect false because they leave that value alone, even where 0 or 7 was
    // read.
    std::optional<bool> consent;  // what the SDK holds afterwards
  };
  const std::vector<Case> cases = {
      {EventPayload{{key, int32_t{1}}}, 1, true},
      {EventPayload{{key, DP::ConsentStatus::DENY}}, 2, false},
      {EventPayload{{key, DP::ConsentStatus::ACCEPT}}, 1, true},
      {EventPayload{{key, int32_t{2}}, {"sdk_version", std::string("0.4.0")}}, 2, false},
      {EventPayload{{key, int32_t{0}}}, 0, false},
      {EventPayload{{key, int32_t{7}}}, 7, false},
      {EventPayload{{key, std::string("1")}}, std::nullopt, false},
      {EventPayload{{"gdpr-consent-change-payload-concent-status", int32_t{1}}}, std::nullopt, false},
      {EventPayload{}, std::nullopt, false},
      {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // A null pointer stands for an event raised without a payload, which is a separate case from
    // an empty payload.
    const EventPayload* payload = c.payload ? &*c.payload : nullptr;
    EXPECT_EQ(GDPRManager::DataPolicyStatusOf(payload, key), c.read);
    // Returns the same reading as the static function above, and also passes a grant or a refusal
    // on to the SDK.
    EXPECT_EQ(m.ApplyDataPolicyConsent(payload, key), c.read);
    EXPECT_EQ(sdk.consent(), c.consent) << (c.read ? *c.read : -1);
  }
  // The queries keep their fixed answers.
  EXPECT_EQ(m.CurrentConsentStatus(), ConsentStatus::DoNotTrack);
  EXPECT_FALSE(m.CanCollectPersonalInfo());
}

}  // namespace
}  // namespace AdTests
