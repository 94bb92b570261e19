#pragma once
// The ad side's consent manager. Its queries answer fixed values (no ad
// network consent dialog exists here); the data-policy decision reaches the
// ads through GrantConsent and RevokeConsent, which pass it to the mediation
// SDK. Its listener table is copied on every change, so a listener that adds
// or removes listeners during a firing does not disturb that firing.
//
//   GDPRManager ads;   // in the handler of "gdpr-consent-change" or "gdpr-boot-complete":
//   ads.ApplyDataPolicyConsent(payload, "gdpr-boot-complete-payload-concent-status");
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/events/EventDispatcher.h"
#include "framework/core/events/ListenerKey.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"

namespace TarvellGames::Framework::Advertising {

enum class ConsentStatus : int32_t { Unknown = 0, Denied = 1, DoNotTrack = 2, PotentialWhitelist = 3, Consented = 4 };
enum class GDPREvent : int32_t { ConsentStatusChanged = 0, ConsentDialogLoaded = 1, ConsentDialogFailed = 2, ConsentDialogShown = 3 };

const char* ConsentStatusName(ConsentStatus s);
const char* GDPREventName(GDPREvent e);

class GDPREventData {
 public:
  explicit GDPREventData(GDPREvent type) : Type(type) {}
  virtual ~GDPREventData() = default;
  virtual std::string ToString() const;
  GDPREvent Type;
};

class GDPREventErrorData : public GDPREventData {
 public:
  GDPREventErrorData(GDPREvent type, std::string errorMessage)
      : GDPREventData(type), ErrorMessage(std::move(errorMessage)) {}
  std::string ToString() const override;
  std::string ErrorMessage;
};

class GDPREventStatusChangedData : public GDPREventData {
 public:
  GDPREventStatusChangedData(ConsentStatus oldStatus, ConsentStatus newStatus, bool canCollectPersonalInformation)
      : GDPREventData(GDPREvent::ConsentStatusChanged),
        OldStatus(oldStatus),
        NewStatus(newStatus),
        CanCollectPersonalInformation(canCollectPersonalInformation) {}
  std::string ToString() const override;
  ConsentStatus OldStatus;
  ConsentStatus NewStatus;
  bool CanCollectPersonalInformation;
};

class GDPRManager;
// A listener with its identity (receiver and operation), for removal.
struct GDPREventListener {
  ListenerKey key;
  std::function<void(GDPRManager&, const GDPREventData&)> callback;
};

class GDPRManager {
 public:
  bool IsApplicable() const { return false; }
  bool CanCollectPersonalInfo() const { return false; }
  ConsentStatus CurrentConsentStatus() const { return ConsentStatus::DoNotTrack; }
  bool IsConsentDialogLoaded() const { return false; }
  bool ShouldShowConsentDialog() const { return false; }

  void LoadConsentDialog() {}
  void ShowConsentDialog() {}
  // Tell the mediation SDK that ads may (or may not) be personalised.
  void GrantConsent();
  void RevokeConsent();
  // ACCEPT (1) grants, DENY (2) revokes, anything else changes nothing.
  void ApplyDataPolicyConsent(int32_t dataPolicyStatus);
  // The data-policy status a consent event carries under `key` (a boxed int
  // or the data-policy status itself); null when it carries none.
  static std::optional<int32_t> DataPolicyStatusOf(const Core::EventSystem::EventPayload* payload,
                                                   const std::string& key);
  // Reads the event's status and applies it; the status read, if any.
  std::optional<int32_t> ApplyDataPolicyConsent(const Core::EventSystem::EventPayload* payload, const std::string& key);

  void OnConsentDialogLoadedEvent();
  void OnConsentDialogFailedEvent(const std::string& errorMessage);
  void OnConsentDialogShownEvent();

  // Throws std::invalid_argument("callback") for an empty callback.
  void AddEventListener(GDPREvent type, GDPREventListener listener);
  void RemoveEventListener(GDPREvent type, const ListenerKey& key);
  void RemoveEventListeners(GDPREvent type) { _eventStorage.erase(type); }
  void RemoveAllEventListeners() { _eventStorage.clear(); }

  std::string ToString() const;

 private:
  void FireEvent(const GDPREventData& data);
  using Listeners = std::shared_ptr<const std::vector<GDPREventListener>>;
  std::map<GDPREvent, Listeners> _eventStorage;
};

// Switches the social network's ad SDK test mode through the Android bridge.
struct SocialAdTestUtil {
  static void ToggleSocialAdTestMode();
};

// Takes pointer-downs on native ads; nothing to do.
class NativeAdClickHandler : public Platform::Component, public Platform::UI::IPointerDownHandler {
 public:
  void OnPointerDown(Platform::UI::PointerEventData&) override {}
};

}  // namespace TarvellGames::Framework::Advertising
