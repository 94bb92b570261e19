/*
 * Passes data-policy decisions to the mediation SDK and tells registered listeners about consent
 * dialog events. A decision arrives as an event payload, is read by DataPolicyStatusOf and ends in
 * GrantConsent or RevokeConsent. Separately, the dialog callbacks build an event object and hand
 * it to FireEvent, which looks up the listeners by event type. The two paths share no state.
 */
#include "framework/advertising/GDPRManager.h"

#include <stdexcept>

#include "framework/core/datapolicy/IGDPRClientService.h"
#include "platform/ads/AndroidJavaClass.h"
#include "platform/ads/MediationSdk.h"

namespace TarvellGames::Framework::Advertising {

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
// These are data-policy values, not this namespace's ConsentStatus, where 1 is Denied and 2 is
// DoNotTrack. Casting that enum into ApplyDataPolicyConsent would turn Denied into a grant.
constexpr int32_t ACCEPT = 1;
constexpr int32_t DENY = 2;
}  // namespace

const char* ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::Denied: return "Denied";
    case ConsentStatus::DoNotTrack: return "DoNotTrack";
    case ConsentStatus::PotentialWhitelist: return "PotentialWhitelist";
    case ConsentStatus::Consented: return "Consented";
  }
  // Reached for a value cast from outside the enum; an empty text, unlike null, can still be
  // joined to a std::string.
  return "";
}

const char* GDPREventName(GDPREvent e) {
  switch (e) {
    case GDPREvent::ConsentStatusChanged: return "ConsentStatusChanged";
    case GDPREvent::ConsentDialogLoaded: return "ConsentDialogLoaded";
    case GDPREvent::ConsentDialogFailed: return "ConsentDialogFailed";
    case GDPREvent::ConsentDialogShown: return "ConsentDialogShown";
  }
  return "";
}

std::string GDPREventData::ToString() const { return std::string("GDPREvent(Type=") + GDPREventName(Type) + ")"; }

std::string GDPREventErrorData::ToString() const {
  return std::string("GDPREventErrorData(Type=") + GDPREventName(Type) + ", ErrorMessage=" + ErrorMessage + ")";
}

std::string GDPREventStatusChangedData::ToString() const {
  return std::string("GDPREventStatusChangedData(OldStatus=") + ConsentStatusName(OldStatus) +
         ", NewStatus=" + ConsentStatusName(NewStatus) +
         ", CanCollectPersonalInformation=" + TrueFalse(CanCollectPersonalInformation) + ")";
}

void GDPRManager::GrantConsent() { Platform::Ads::MediationSdk::Instance().SetConsent(true); }
void GDPRManager::RevokeConsent() { Platform::Ads::MediationSdk::Instance().SetConsent(false); }

void GDPRManager::ApplyDataPolicyConsent(int32_t status) {
  if (status == ACCEPT) GrantConsent();
  else if (status == DENY) RevokeConsent();
}

std::optional<int32_t> GDPRManager::DataPolicyStatusOf(const Core::EventSystem::EventPayload* payload,
                                                       const std::string& key) {
  if (!payload) return std::nullopt;
  auto it = payload->find(key);
  if (it == payload->end()) return std::nullopt;
  // any_cast matches the exact type, so a boxed enum is not found as int32_t and needs its own
  // try. The pointer form gives null on a mismatch instead of throwing; a boxed int64_t, for
  // example, ends as nullopt.
  if (const auto* status = std::any_cast<int32_t>(&it->second)) return *status;
  if (const auto* status = std::any_cast<Services::DataPolicy::ConsentStatus>(&it->second))
    return static_cast<int32_t>(*status);
  return std::nullopt;
}

std::optional<int32_t> GDPRManager::ApplyDataPolicyConsent(const Core::EventSystem::EventPayload* payload,
                                                           const std::string& key) {
  const auto status = DataPolicyStatusOf(payload, key);
  if (status) ApplyDataPolicyConsent(*status);
  // The status comes back even when it changed nothing: a boxed 0 returns 0 with the SDK
  // untouched, while nullopt means that no status was found.
  return status;
}

void GDPRManager::OnConsentDialogLoadedEvent() { FireEvent(GDPREventData(GDPREvent::ConsentDialogLoaded)); }
void GDPRManager::OnConsentDialogFailedEvent(const std::string& errorMessage) {
  // Listeners receive this as a GDPREventData reference and must cast by Type to reach
  // ErrorMessage.
  FireEvent(GDPREventErrorData(GDPREvent::ConsentDialogFailed, errorMessage));
}
void GDPRManager::OnConsentDialogShownEvent() { FireEvent(GDPREventData(GDPREvent::ConsentDialogShown)); }

void GDPRManager::AddEventListener(GDPREvent type, GDPREventListener listener) {
  // Checked before the table is touched, so a throw leaves it as it was. Keys are not compared: a
  // listener added twice is called twice.
  if (!listener.callback) throw std::invalid_argument("callback");
  auto next = std::make_shared<std::vector<GDPREventListener>>();
  if (auto it = _eventStorage.find(type); it != _eventStorage.end()) *next = *it->second;
  next->push_back(std::move(listener));
  _eventStorage[type] = std::move(next);
}

void GDPRManager::RemoveEventListener(GDPREvent type, const ListenerKey& key) {
  auto it = _eventStorage.find(type);
  if (it == _eventStorage.end() || key.IsNull()) return;
  auto next = std::make_shared<std::vector<GDPREventListener>>(*it->second);
  for (auto l = next->begin(); l != next->end(); ++l)
    if (l->key == key) {
      // Only the first match goes, so a listener added twice needs two removals. The erase
      // invalidates the loop's iterators, hence the return. An emptied list is dropped with its
      // map entry, which keeps every stored list non-empty.
      next->erase(l);
      if (next->empty()) _eventStorage.erase(it);
      else it->second = std::move(next);
      return;
    }
}

void GDPRManager::FireEvent(const GDPREventData& data) {
  auto it = _eventStorage.find(data.Type);
  if (it == _eventStorage.end()) return;
  // The copied pointer keeps the list alive even if a callback erases the map entry. A listener
  // removed during the firing is therefore still called this time, and one added waits for the
  // next.
  const Listeners listeners = it->second;  // the array of this moment
  for (const auto& l : *listeners) l.callback(*this, data);
}

std::string GDPRManager::ToString() const {
  return std::string("GDPRManager(IsApplicable=") + TrueFalse(IsApplicable()) +
         ", CanCollectPersonalInfo=" + TrueFalse(CanCollectPersonalInfo()) +
         ", CurrentConsentStatus=" + ConsentStatusName(CurrentConsentStatus()) +
         ", IsConsentDialogLoaded=" + TrueFalse(IsConsentDialogLoaded()) +
         ", ShouldShowConsentDialog=" + TrueFalse(ShouldShowConsentDialog()) + ") with " +
         std::to_string(_eventStorage.size()) + " Event Binding";
}

void SocialAdTestUtil::ToggleSocialAdTestMode() {
  // Class and method are named by text, so the C++ compiler cannot check them; the spelling has to
  // match the Java side exactly.
  Platform::Ads::AndroidJavaClass::CallStatic("com.tarvellgames.framework.ads.SocialAdSupport", "toogleTestMode");
}

}  // namespace TarvellGames::Framework::Advertising
