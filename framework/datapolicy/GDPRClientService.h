#pragma once
// The framework's data-policy client. It keeps the player's answers to the
// terms notice and to the advertising-consent question, decides at start which
// dialogs the player must see (the terms notice when not yet accepted; the
// consent dialog for players in the EEA), posts unsent decisions to the back
// end and then, at least one frame later, dispatches "gdpr-boot-complete".
// Every start ends in that event, whatever fails on the way (no canvas, no
// locale, unreadable stored data, no network), so the game always starts.
// Consent decisions are announced as "gdpr-consent-change".
//
// The bootstrap makes it through its data-policy factory:
//   [](const DeleteDataFromDevice& onDelete) { return std::make_shared<GDPRClientService>(onDelete); }
// The dialogs live on the canvas template "GDPRCanvas" (see ui/GDPRCanvas.h),
// which must be registered before the start for any dialog to show.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/datapolicy/IGDPRClientService.h"
#include "framework/core/services/AbstractService.h"
#include "framework/core/user/IUserService.h"
#include "framework/datapolicy/rest/IGDPRClientAPIAdapter.h"
#include "framework/datapolicy/ui/GDPRDialogController.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

class ApplicationPauseNotifier;

namespace TarvellGames::Framework::Services::DataPolicy {

enum class ScreenOrientation { Portrait, LandscapeLeft };

class GDPRClientService : public AbstractService,
                          public IGDPRClientService,
                          public std::enable_shared_from_this<GDPRClientService> {
 public:
  static constexpr const char* APPLICATION_PAUSE_NOTIFIER_NAME = "ApplicationPauseNotifier";
  static constexpr const char* CANVAS_NAME = "GDPRCanvas";

  GDPRClientService();
  explicit GDPRClientService(DeleteDataFromDevice i_onDeleteDataFromDevice);
  ~GDPRClientService() override;

  void Awake() override;
  void Start() override;
  void Destroy() override {}

  bool ShowPrivacyPolicySettings() override;
  void OverrideRollbackTimeScaleValue(float i_rollbackValue) override { rollbackTimeScale = i_rollbackValue; }
  ConsentStatus GetConsentStatus() override;
  bool IsEEAUser() override;

  // The controller of the consent canvas, or null when none exists.
  GDPRDialogController* dialogController() const { return dialogController_.get(); }
  float RollbackTimeScale() const { return rollbackTimeScale; }
  ScreenOrientation screenOrientation() const { return screenOrientation_; }
  // Replaces the REST adapter made at wake-up (tests).
  void SetAdapter(std::shared_ptr<IGDPRClientAPIAdapter> adapter) { adapter_ = std::move(adapter); }

  // Controller event handlers.
  void OnTermOfServiceResult(bool accepted);
  void OnConsentResult(bool allowed);
  void OnConsentResultWithImmediateSync(bool changed, ConsentStatus status);
  void OnDialogShow(DialogType type);
  void OnDialogHide(DialogType type, bool closeAction);
  void OnShowMyData(const std::optional<std::string>& email);
  void OnConfirmation(const std::string& email, const std::string& code);
  void OnRequestCode(const std::optional<std::string>& email);
  void OnRequestNewCode(const std::string& email);
  void OnShowMyDataRequest();
  void OnDeleteDataRequest(bool confirmed);
  void OnDeleteDataConfirmedRequest(bool confirmed);
  void OnDeletedDataRequest();
  void OnTermsOfServiceOpenRequest(DialogType from);
  void OnPrivacyPolicyOpenRequest(DialogType from);
  void OnTarvellPrivacyPolicyOpenRequest(DialogType from);
  void OnLegalAdsOpenRequest(DialogType from);
  void OnApplicationPauseStatus(bool pauseStatus);

 private:
  std::shared_ptr<Database::IPersistencyService> persistenceService;
  std::shared_ptr<User::IUserService> userService;
  std::shared_ptr<Analytics::IAnalyticsService> analyticsService;

  void Boot();
  bool createDialog();
  void subsribeToDialogEvents();
  bool buildDialogQueue(bool termsAccepted, ConsentStatus consentStatus);
  bool IsConsentDialogSkippingNeeded() const;
  bool IsEEA(const std::string& locale) const;
  void completeProcess();
  void syncConsentStatusIfNecessary();
  void setLastReadAdNetworks();
  bool isAdNetworksChanged();
  void subscribeApplicationPauseNotifier();
  ApplicationPauseNotifier* getApplicationPauseNotifier();
  void sendGDPRClientAnalyticsEvent(const std::string& type, const std::string& step);
  void dispatchConsentChange(ConsentStatus status);
  bool ConnectionErrorOccured();
  bool InternetReachable() const;
  void handleRequestCodeAction(const std::optional<std::string>& email);
  void OpenPage(const char* setting, const char* fallback);
  void QuitApplication();
  // Runs the action after `seconds` of scaled time (0: in a later frame), unless the service is gone.
  void delayedActionWithRegularWait(float seconds, std::function<void(GDPRClientService&)> action);
  void ShowLater(DialogType type, OptionalDialogOptions options);

  // A request with the fields every request carries.
  template <class T>
  std::shared_ptr<T> MakeRequest() {
    auto request = std::make_shared<T>();
    Fill(*request);
    return request;
  }
  void Fill(GDPRBaseRequest& request);

  // Reads that never throw: a store that fails reads as the default (logged).
  bool ReadBool(const char* key, bool fallback);
  int32_t ReadInt(const char* key, int32_t fallback);
  std::string ReadText(const char* key, const std::string& fallback);
  void Write(const std::function<void(Database::IPersistencyService&)>& write);

  std::shared_ptr<IGDPRClientAPIAdapter> adapter_;
  ScreenOrientation screenOrientation_ = ScreenOrientation::Portrait;
  float rollbackTimeScale = 1.0f;
  Platform::Ref<GDPRDialogController> dialogController_;
  DeleteDataFromDevice onDeleteDataFromDevice;
  Platform::Ref<ApplicationPauseNotifier> applicationPauseNotifier;
  std::string originalLocale;
  std::string currentLocale;
  bool bootCompleted_ = false;
  bool pauseSubscribed_ = false;
  std::vector<Platform::Subscription> dialogSubscriptions_;
  Platform::Subscription queueCompleted_;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
