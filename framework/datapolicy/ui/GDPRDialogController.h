#pragma once
// The consent canvas's controller: it owns the ten data-policy dialogs, shows
// at most one at a time, keeps a queue of dialogs still to show, shows the
// loading spinner and turns every decision taken in a dialog into an event.
// It decides nothing itself: the consent service queues and shows, the
// dialogs say what a button means.
//
//   controller.BuildQueue().Add(DialogType::Notice, options, nullptr).Add(DialogType::Consent, more, nullptr);
//   controller.Dequeue();   // shows the Notice; hiding it shows the Consent;
//                           // the hide after the last raises OnQueueCompleted
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/datapolicy/IGDPRClientService.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::Framework::Services::DataPolicy {

class GDPRClientService;

enum class DialogType : int32_t {
  None = 0,
  Notice = 1,
  Consent = 2,
  PrivacySettings = 3,
  ShowMyData = 4,
  Confirmation = 5,
  Success = 6,
  DeleteMyData = 7,
  DeleteMyDataConfirmation = 8,
  DeletedData = 9,
  Error = 10,
};
const char* DialogTypeName(DialogType type);

enum class DialogOptions : int32_t {
  SHOW_WITH_ALLOW_DENY = 0,                      // bool
  EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA = 1,  // bool
  SKIP_CONSENT = 2,                              // bool
  CONFIRMATION_EMAIL = 3,                        // std::string
  SHOW_ENTER_EMAIL_ERROR = 4,                    // bool
  CONSENT_STATUS = 5,                            // ConsentStatus
  CONNECTION_ERROR = 6,                          // bool
};

// What a dialog is shown with; no value is "without options".
using DialogOptionMap = std::map<DialogOptions, std::any>;
using OptionalDialogOptions = std::optional<DialogOptionMap>;

// Option reads: an absent key (or a value of another type) is false / no text / NO_RESPONSE.
bool OptionBool(const OptionalDialogOptions& options, DialogOptions key);
std::optional<std::string> OptionText(const OptionalDialogOptions& options, DialogOptions key);
ConsentStatus OptionStatus(const OptionalDialogOptions& options, DialogOptions key);

class GDPRDialogController;

// The interface of every dialog component.
class IGDPRControllerAware {
 public:
  virtual ~IGDPRControllerAware() = default;
  virtual void SetGDPRDialogController(GDPRDialogController* controller) = 0;
  virtual GDPRDialogController* GetGDPRDialogController() = 0;
  // Prepares the dialog from the options and activates it; true when shown.
  virtual bool RequestShow(const OptionalDialogOptions& options) = 0;
  virtual bool RequestHide() = 0;
  virtual DialogType GetDialogType() = 0;
};

class GDPRDialogController : public Platform::Component {
 public:
  using Action = std::function<void()>;

  // One queued entry: a dialog with its options and on-load action, or a
  // callback that is handed the controller.
  class QueueStack {
   public:
    QueueStack(DialogType type, OptionalDialogOptions options, Action onLoad)
        : type_(type), options_(std::move(options)), onLoad_(std::move(onLoad)) {}
    QueueStack(DialogType type, std::function<void(GDPRDialogController&)> callback)
        : type_(type), callback_(std::move(callback)) {}
    DialogType Type() const { return type_; }
    void Show(GDPRDialogController& controller) const;

   private:
    DialogType type_;
    OptionalDialogOptions options_;
    std::function<void(GDPRDialogController&)> callback_;
    Action onLoad_;
  };

  class DialogQueue {
   public:
    explicit DialogQueue(GDPRDialogController& controller) : dialogController_(controller) {}
    DialogQueue& Add(DialogType type, OptionalDialogOptions options, Action onLoad);
    DialogQueue& Add(DialogType type, std::function<void(GDPRDialogController&)> callback);
    DialogQueue& Promote(DialogType type, OptionalDialogOptions options, Action onLoad);
    DialogQueue& Promote(DialogType type, std::function<void(GDPRDialogController&)> callback);
    // Removes and shows the front entry; None when the queue is empty.
    DialogType DequeueAndShow();
    size_t size() const { return stack_.size(); }
    // The queued types, front first.
    std::vector<DialogType> Types() const;

   private:
    GDPRDialogController& dialogController_;
    std::deque<QueueStack> stack_;
  };

  // The 18 events.
  Platform::Event<> OnQueueCompleted;
  Platform::Event<bool> OnTermOfServiceResult;
  Platform::Event<bool> OnConsentResult;
  Platform::Event<bool, ConsentStatus> OnConsentResultWithImmediateSync;
  Platform::Event<const std::optional<std::string>&> OnShowMyData;
  Platform::Event<const std::string&, const std::string&> OnConfirmation;
  Platform::Event<const std::optional<std::string>&> OnRequestCode;
  Platform::Event<const std::string&> OnRequestNewCode;
  Platform::Event<> OnShowMyDataRequest;
  Platform::Event<bool> OnDeleteDataConfirmedRequest;
  Platform::Event<bool> OnDeleteDataRequest;
  Platform::Event<> OnDeletedDataResult;
  Platform::Event<DialogType> OnShow;
  Platform::Event<DialogType, bool> OnHide;
  Platform::Event<DialogType> OnTermsOfServiceOpenRequest;
  Platform::Event<DialogType> OnPrivacyPolicyOpenRequest;
  Platform::Event<DialogType> OnTarvellPrivacyPolicyOpenRequest;
  Platform::Event<DialogType> OnLegalAdsOpenRequest;

  // Set by the canvas template.
  Platform::Ref<Platform::GameObject> overlay;
  Platform::Ref<Platform::GameObject> loadingIndicator;
  // The dialog objects by type (Notice .. Error), each carrying its dialog component.
  std::map<DialogType, Platform::Ref<Platform::GameObject>> dialogs;

  // Hands the controller to every dialog (done on creation and when woken).
  void Bind();
  void Awake() override { Bind(); }

  GDPRClientService* ClientService() const { return clientService_; }
  // Throws std::invalid_argument naming "clientService" for null.
  void SetClientService(GDPRClientService* service);

  void ShowDialog(DialogType type, OptionalDialogOptions options, Action onLoad);
  void HideDialog(bool closeAction);
  DialogType Dequeue();
  DialogQueue& BuildQueue();
  // The queue when one was built, else null.
  DialogQueue* Queue() { return queue_.get(); }
  void PutCurrentIntoQueue();
  void PromoteCurrentIntoQueue();
  void ShowLoading();
  void HideLoading();
  bool IsLoading() const;

  DialogType CurrentDialogType() const { return currentDialogType_; }
  Platform::GameObject* CurrentDialog() const { return currentDialog_.get(); }
  const OptionalDialogOptions& CurrentDialogOptions() const { return currentDialogOptions_; }
  // The dialog component of a type, or null.
  IGDPRControllerAware* DialogOf(DialogType type) const;

  void HandleTermsOfServiceOpenRequest(DialogType from);
  void HandlePrivacyPolicyOpenRequest(DialogType from);
  void HandleTarvellPrivacyPolicyOpenRequest(DialogType from);
  void HandleLegalAdsOpenRequest(DialogType from);

  void HideDialogWithTermsOfServiceResult(bool accepted);
  void HideDialogWithConsentResult(bool allowed);
  void HideDialogWithConsentResultWithImmediateSync(bool changed, ConsentStatus status);
  void HideDialogWithShowMyDataResult(const std::optional<std::string>& email);
  void HideDialogWithConfirmationResult(const std::string& email, const std::string& code);
  void HideDialogWithEnterCodeRequest(const std::optional<std::string>& email);
  void HideDialogWithNewCodeRequest(const std::string& email);
  void HideDialogWithShowMyDataRequest();
  void HideDialogWithDeleteMyDataResult(bool confirmed);
  void HideDialogWithDeleteMyDataRequestResult(bool confirmed);
  void HideDialogWithDeletedDataResult();

 private:
  GDPRClientService* clientService_ = nullptr;
  Platform::Ref<Platform::GameObject> currentDialog_;
  DialogType currentDialogType_ = DialogType::None;
  std::unique_ptr<DialogQueue> queue_;
  OptionalDialogOptions currentDialogOptions_;
  Action currentDialogOnLoad_;
};

// Spins the loading indicator about the screen axis.
class LoadingIndicator : public Platform::Component {
 public:
  float speed = 200.0f;  // degrees per second
  void Update() override;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
