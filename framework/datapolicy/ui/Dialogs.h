#pragma once
// The ten data-policy dialogs. Each is a component on its own object under
// the consent canvas; it shows and hides itself when the controller asks, takes
// its texts from the current phrase table and turns each button into one of
// the controller's results. The first showing runs the dialog's creation step
// (texts, button handlers), once.
#include <optional>
#include <string>
#include <vector>

#include "framework/datapolicy/ui/GDPRDialogController.h"
#include "platform/core/Event.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace TarvellGames::Framework::Services::DataPolicy {

// The font a label is drawn with when the phrase table needs its own.
class LabelFont : public Platform::Component {
 public:
  std::string fontName;
};

class GDPRDialog : public Platform::Component, public IGDPRControllerAware {
 public:
  void SetGDPRDialogController(GDPRDialogController* controller) override { dialogController = controller; }
  GDPRDialogController* GetGDPRDialogController() override { return dialogController; }
  bool RequestHide() override;
  void Awake() override { EnsureCreated(); }
  // Writes the dialog's texts from the current phrase table.
  virtual void Retranslate() = 0;

 protected:
  // Activates the object and runs the creation step if it has not run.
  void Activate();
  void EnsureCreated();
  virtual void Wire() = 0;
  void OnClick(const Platform::Ref<Platform::UI::Button>& button, std::function<void()> handler);
  // Label texts and button captions (the first text below the button).
  static void SetLabel(const Platform::Ref<Platform::UI::RichText>& label, const std::string& text, bool customFont);
  static void SetCaption(const Platform::Ref<Platform::UI::Button>& button, const std::string& text);

  GDPRDialogController* dialogController = nullptr;
  bool created_ = false;
  std::vector<Platform::Subscription> clicks_;
};

class NoticeDialog : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::RichText> noticeTitle, noticeBody;
  Platform::Ref<Platform::UI::Button> acceptButton;
  Platform::Ref<Platform::UI::Image> logo;
  bool showForExistingPlayers = false;

  bool RequestShow(const OptionalDialogOptions& options) override;
  DialogType GetDialogType() override { return DialogType::Notice; }
  void Retranslate() override;
  // The first showing accepts the terms by itself.
  void Start() override;
  void OnAccept();

 protected:
  void Wire() override;
};

class ConsentDialog : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::RichText> consentTitle, consentBody;
  Platform::Ref<Platform::GameObject> footerAllowDeny, footerOk;
  Platform::Ref<Platform::UI::Button> acceptButton, denyButton, okButton;
  Platform::Ref<Platform::UI::Toggle> consentChangeStatusButton;  // the on/off switch
  Platform::Ref<Platform::UI::Text> consentStatusTitle;
  ConsentStatus consentStatus = ConsentStatus::NO_RESPONSE;
  std::optional<ConsentStatus> wipConsentStatus;

  bool RequestShow(const OptionalDialogOptions& options) override;
  DialogType GetDialogType() override { return DialogType::Consent; }
  void Retranslate() override;
  void OnAccept();
  void OnDeny();
  void OnConsentStatusChange(bool isOn);
  void OnOk();

 protected:
  void Wire() override;

 private:
  // The height the body's text needs, for its size fitter.
  void FitBody();
  Platform::Subscription toggle_;
};

class ErrorDialog : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::RichText> errorTitle, errorBody;
  Platform::Ref<Platform::UI::Button> okButton;
  bool connectionError = false;

  bool RequestShow(const OptionalDialogOptions& options) override;
  DialogType GetDialogType() override { return DialogType::Error; }
  void Retranslate() override;

 protected:
  void Wire() override;
};

class SuccessDialog : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::RichText> successTitle, successBody;
  Platform::Ref<Platform::UI::Button> okButton;

  bool RequestShow(const OptionalDialogOptions&) override;
  DialogType GetDialogType() override { return DialogType::Success; }
  void Retranslate() override;

 protected:
  void Wire() override;
};

class DeletedDataDialog : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::RichText> deletedDataTitle, deletedDataBody;
  Platform::Ref<Platform::UI::Button> okButton;

  bool RequestShow(const OptionalDialogOptions&) override;
  DialogType GetDialogType() override { return DialogType::DeletedData; }
  void Retranslate() override;

 protected:
  void Wire() override;
};

class PrivacySettingsDialog : public GDPRDialog {
 public:
  static constexpr float HEIGHT_WITHOUT_CONSENT = 547.0f;
  static constexpr float HEIGHT_WITH_CONSENT = 647.0f;
  Platform::Ref<Platform::UI::Button> termsOfServiceButton, privacySettingsButton, changeConsentStatusButton,
      deleteMyDataButton, showMyDataButton, closeButton;
  Platform::Ref<Platform::UI::Image> logo;
  ConsentStatus consentStatus = ConsentStatus::NO_RESPONSE;

  bool RequestShow(const OptionalDialogOptions& options) override;
  DialogType GetDialogType() override { return DialogType::PrivacySettings; }
  void Retranslate() override;

 protected:
  void Wire() override;
};

// Typing into the field hides the error label (checked each frame).
class EmailFormDialog : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::InputField> inputField;
  Platform::Ref<Platform::UI::Text> errorMessage;
  std::string currentText;
  void Update() override;

 protected:
  void ShowError(bool shown);
};

class ShowMyDataDialog : public EmailFormDialog {
 public:
  Platform::Ref<Platform::UI::RichText> showMyDataTitle, showMyDataBody, emailTitle;
  Platform::Ref<Platform::UI::Button> enterCodeButton, submitButton, closeButton;

  // A whole address: letters, digits, '_', '-' and '.' before the '@', dotted
  // labels after it, a last label of two characters or more; no blanks.
  static bool isValidEmail(const std::optional<std::string>& email);

  bool RequestShow(const OptionalDialogOptions& options) override;
  DialogType GetDialogType() override { return DialogType::ShowMyData; }
  void Retranslate() override;
  void OnSubmit();
  void OnEnterCode();

 protected:
  void Wire() override;
};

class ConfirmationDialog : public EmailFormDialog {
 public:
  Platform::Ref<Platform::UI::RichText> confirmationTitle, confirmationBody, codeTitle;
  Platform::Ref<Platform::UI::Button> requestNewCodeButton, submitButton, closeButton;
  std::string email;

  bool RequestShow(const OptionalDialogOptions& options) override;
  DialogType GetDialogType() override { return DialogType::Confirmation; }
  void Retranslate() override;
  void OnSubmit();

 protected:
  void Wire() override;
};

// The two delete confirmations: yes, cancel and close.
class DeleteDialogBase : public GDPRDialog {
 public:
  Platform::Ref<Platform::UI::RichText> title, body, confirmationBody;
  Platform::Ref<Platform::UI::Button> yesButton, cancelButton, closeButton;
  bool RequestShow(const OptionalDialogOptions&) override;

 protected:
  void Wire() override;
  virtual void Answer(bool yes) = 0;
};

class DeleteMyDataDialog : public DeleteDialogBase {
 public:
  DialogType GetDialogType() override { return DialogType::DeleteMyData; }
  void Retranslate() override;

 protected:
  void Answer(bool yes) override;
};

class DeleteMyDataConfirmationDialog : public DeleteDialogBase {
 public:
  DialogType GetDialogType() override { return DialogType::DeleteMyDataConfirmation; }
  void Retranslate() override;

 protected:
  void Answer(bool yes) override;
};

// Routes a click on a link of its rich-text label to the controller of the
// dialog above it ("tosLink", "privacyPolicyLink", "tarvellPrivacyPolicyLink", "legalAds").
class TextClickHandler : public Platform::Component, public Platform::UI::IPointerClickHandler {
 public:
  void OnPointerClick(Platform::UI::PointerEventData& data) override;
  // The same, for a click at a screen point.
  void ClickAt(const Platform::Vector2& screenPoint);

 private:
  Platform::Ref<Platform::GameObject> dialogRoot_;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
