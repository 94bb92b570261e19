/*
 * Shows the data-policy dialogs and turns what the player does in them into calls on the dialog
 * controller. RequestShow reads the options into the widgets and then activates the dialog, and
 * the first activation also fills in the texts and subscribes the buttons. From then on clicks run
 * handlers that report a result, ask for another dialog or ask to be hidden; what happens next is
 * the controller's decision. Links inside rich text take a separate way through TextClickHandler,
 * which finds the dialog around the label and sends the link to that dialog's controller.
 */
#include "framework/datapolicy/ui/Dialogs.h"

#include <regex>

#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "framework/datapolicy/ui/Translator.h"
#include "platform/core/Console.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {

std::string Text(const char* key) { return Translator::Instance().GetPhrase(key); }

// Widget references may be empty, and a dialog must still work without an optional widget. The
// helpers here therefore look the object up at each use and do nothing when there is none.
void SetActive(const Platform::Ref<Platform::GameObject>& object, bool active) {
  if (Platform::GameObject* o = object.get()) o->SetActive(active);
}

// The image keeps the sprite it has when the logo cannot be loaded.
void ShowLogo(const Platform::Ref<Platform::UI::Image>& logo) {
  if (auto sprite = Platform::Resources::LoadSprite("GDPRAssets/logo"))
    if (auto* image = logo.get()) image->sprite = sprite;
}

}  // namespace

// ---- shared pattern ---------------------------------------------------------

bool GDPRDialog::RequestHide() {
  // Hiding only deactivates the object. Texts, subscriptions and created_ stay, so the next show
  // reuses them.
  gameObject().SetActive(false);
  return true;
}

void GDPRDialog::Activate() {
  gameObject().SetActive(true);
  EnsureCreated();
}

// Runs the one-time set-up on the first activation. Wiring again on a later show would subscribe
// the handlers a second time and make one click count twice. Texts are also set only once here, so
// a dialog whose wording depends on its options has to call Retranslate itself in RequestShow.
void GDPRDialog::EnsureCreated() {
  if (created_) return;
  // Set before the two calls, so that a nested activation during set-up returns at once.
  created_ = true;
  Retranslate();
  Wire();
}

// What Subscribe returns is kept in clicks_ with the dialog. The handlers passed in capture this,
// so they are valid only while the dialog exists.
void GDPRDialog::OnClick(const Platform::Ref<Platform::UI::Button>& button, std::function<void()> handler) {
  if (auto* b = button.get()) clicks_.push_back(b->onClick.Subscribe(std::move(handler)));
}

// Sets a label's text and, if asked and if the current language needs it, names the custom font
// for it. Without a font asset only the text changes.
void GDPRDialog::SetLabel(const Platform::Ref<Platform::UI::RichText>& label, const std::string& text,
                          bool customFont) {
  Platform::UI::RichText* l = label.get();
  if (!l) return;
  if (customFont && Translator::Instance().NeedsCustomFont())
    if (auto font = Translator::Instance().GetCustomFontAsset()) {
      // The font name is held in a component beside the label. An existing one is reused, so
      // translating the same label again does not pile up components.
      auto* f = l->gameObject().GetComponent<LabelFont>();
      if (!f) f = &l->gameObject().AddComponent<LabelFont>();
      f->fontName = font->name;
    }
  l->text = text;
}

// A button has no text of its own; the caption is the Text component found among its children, and
// a button without one is left alone.
void GDPRDialog::SetCaption(const Platform::Ref<Platform::UI::Button>& button, const std::string& text) {
  if (auto* b = button.get())
    if (auto* caption = b->gameObject().GetComponentInChildren<Platform::UI::Text>(true)) caption->text = text;
}

// ---- notice -----------------------------------------------------------------

bool NoticeDialog::RequestShow(const OptionalDialogOptions& options) {
  // The flag is stored before the texts are set and the dialog becomes visible.
  showForExistingPlayers = OptionBool(options, DialogOptions::EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA);
  Retranslate();
  Activate();
  return true;
}
void NoticeDialog::Retranslate() { SetCaption(acceptButton, Text(Phrase::Notice_Accept)); }
void NoticeDialog::Wire() {
  ShowLogo(logo);
  OnClick(acceptButton, [this] { OnAccept(); });
}
// Goes straight to the accept path, so a positive terms-of-service result is reported as soon as
// Start runs, without waiting for a click. The button leads to the same method.
void NoticeDialog::Start() { OnAccept(); }
void NoticeDialog::OnAccept() {
  if (dialogController) dialogController->HideDialogWithTermsOfServiceResult(true);
}

// ---- consent ----------------------------------------------------------------

bool ConsentDialog::RequestShow(const OptionalDialogOptions& options) {
  // Chooses between two forms of the dialog: one with accept and deny buttons, and one with a
  // switch choice confirmed by OK.
  const bool allowDeny = OptionBool(options, DialogOptions::SHOW_WITH_ALLOW_DENY);
  // The status must be read first, as the label and the switch below are set from it, and OnOk
  // later compares the player's choice with it.
  consentStatus = OptionStatus(options, DialogOptions::CONSENT_STATUS);
  if (auto* label = consentStatusTitle.get())
    label->text = Text(consentStatus == ConsentStatus::ACCEPT ? Phrase::Consent_On : Phrase::Consent_Off);
  // The switch shows the status it opens with, so it never contradicts its label.
  if (auto* toggle = consentChangeStatusButton.get()) toggle->SetIsOnWithoutNotify(consentStatus == ConsentStatus::ACCEPT);
  // Drops a choice left from an earlier showing. If the player turned the switch on and then left
  // by another button, that choice would otherwise still be there, and pressing OK next time would
  // send it although nothing was touched.
  wipConsentStatus.reset();
  // The two footers exclude each other, so just one set of buttons can be pressed.
  SetActive(footerAllowDeny, allowDeny);
  SetActive(footerOk, !allowDeny);
  Activate();
  return true;
}

// Does not touch the status label, whose text depends on the current status and is set by
// RequestShow and by the switch.
void ConsentDialog::Retranslate() {
  SetLabel(consentTitle, Text(Phrase::Consent_Title), true);
  std::string body =
      Translator::Instance().GetPhrase(Phrase::Consent_Body, {GDPRClientServiceConsts::COMPANY_NAME});
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // cannot loop forever.
  auto replaceAll = [&body](const std::string& from, const std::string& to) {
    for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
      body.replace(at, from.size(), to);
  };
  // The two replacements form a chain. A "privacyPolicyLink" first becomes
  // "tarvellPrivacyPolicyLink" and then, together with those already named so, "legalAds". In the
  // reverse order the first kind would stop at the middle name and the router would open something
  // else.
  replaceAll("<link=\"privacyPolicyLink\">", "<link=\"tarvellPrivacyPolicyLink\">");
  replaceAll("<link=\"tarvellPrivacyPolicyLink\">", "<link=\"legalAds\">");
  SetLabel(consentBody, body, true);
  // The height depends on the text, so it is measured after the text is set. On the first show the
  // layout element may not exist yet; FitBody then returns early and Wire calls it again.
  FitBody();
  SetCaption(acceptButton, Text(Phrase::Consent_Accept));
  SetCaption(denyButton, Text(Phrase::Consent_Deny));
  SetCaption(okButton, Text(Phrase::Consent_Ok));
}

void ConsentDialog::Wire() {
  OnClick(acceptButton, [this] { OnAccept(); });
  OnClick(denyButton, [this] { OnDeny(); });
  if (auto* toggle = consentChangeStatusButton.get())
    toggle_ = toggle->onValueChanged.Subscribe([this](bool on) { OnConsentStatusChange(on); });
  OnClick(okButton, [this] { OnOk(); });
  // Everything in this block prepares the label for FitBody: the fitter takes the label's
  // preferred height, and the layout element is where FitBody stores it.
  if (auto* body = consentBody.get()) {
    // The body grows downwards from its top to hold its whole text.
    if (!body->gameObject().GetComponent<Platform::UI::ContentSizeFitter>()) {
      body->gameObject().AddComponent<Platform::UI::ContentSizeFitter>().verticalFit =
          Platform::UI::ContentSizeFitter::FitMode::PreferredSize;
      if (!body->gameObject().GetComponent<Platform::UI::LayoutElement>())
        body->gameObject().AddComponent<Platform::UI::LayoutElement>();
    }
    // Both anchors and the pivot are put at the top edge, so added height extends downwards. The
    // horizontal values are kept, so the width still follows the parent as laid out.
    auto& rect = body->rectTransform();
    rect.setAnchorMin({rect.anchorMin().x, 1.0f});
    rect.setAnchorMax({rect.anchorMax().x, 1.0f});
    rect.setPivot({rect.pivot().x, 1.0f});
  }
  // Needed on the first show, because Retranslate ran before the layout element was added.
  FitBody();
}

// Estimates how many lines the body takes and stores the height. With font size 20 and a width of
// 100, a cell is 10 wide and a line holds 10 characters, so 25 characters without breaks take 3
// lines and 3 * 20 * 1.2 = 72 units.
void ConsentDialog::FitBody() {
  Platform::UI::RichText* body = consentBody.get();
  if (!body) return;
  auto* element = body->gameObject().GetComponent<Platform::UI::LayoutElement>();
  if (!element) return;
  // The rich text's own layout: cells of fontSize / 2 by fontSize * 1.2,
  // wrapped at the label's width and at line breaks.
  const float cw = static_cast<float>(body->fontSize) * 0.5f;
  const float width = body->rectTransform().rect().width;
  // Starts at one, so an empty text still gets the height of one line.
  int lines = 1;
  float x = 0.0f;
  for (char c : body->GetParsedText()) {
    if (c == '\n') {
      x = 0.0f;
      ++lines;
      continue;
    }
    // Wraps between any two characters, not at words. The test for x > 0 lets the first character
    // of a line stay even if it is wider than the label, which would otherwise add an empty line
    // before it.
    if (x > 0.0f && x + cw > width) {
      x = 0.0f;
      ++lines;
    }
    x += cw;
  }
  element->preferredHeight = static_cast<float>(lines) * static_cast<float>(body->fontSize) * 1.2f;
}

void ConsentDialog::OnAccept() {
  if (dialogController) dialogController->HideDialogWithConsentResult(true);
}
void ConsentDialog::OnDeny() {
  if (dialogController) dialogController->HideDialogWithConsentResult(false);
}
// Only notes the choice and updates the label. The controller hears of it when OK is pressed, so
// switching back and forth sends nothing.
void ConsentDialog::OnConsentStatusChange(bool isOn) {
  wipConsentStatus = isOn ? ConsentStatus::ACCEPT : ConsentStatus::DENY;
  if (auto* label = consentStatusTitle.get()) label->text = Text(isOn ? Phrase::Consent_On : Phrase::Consent_Off);
}
void ConsentDialog::OnOk() {
  if (!dialogController) return;
  // Compares with the status the dialog opened with. Opened with DENY and switched on, it reports
  // true with ACCEPT; switched on and off again, the choice equals the start and it reports false
  // with DENY.
  if (wipConsentStatus && *wipConsentStatus != consentStatus) {
    // Copied out because the reset on the next line empties the optional. The reset comes before
    // the call, so the dialog holds no pending choice while the controller acts.
    const ConsentStatus chosen = *wipConsentStatus;
    wipConsentStatus.reset();
    dialogController->HideDialogWithConsentResultWithImmediateSync(true, chosen);
    return;
  }
  dialogController->HideDialogWithConsentResultWithImmediateSync(false, consentStatus);
}

// ---- messages ---------------------------------------------------------------

bool ErrorDialog::RequestShow(const OptionalDialogOptions& options) {
  // Retranslate chooses its phrases by this flag, so the flag has to be set first.
  connectionError = OptionBool(options, DialogOptions::CONNECTION_ERROR);
  // Needed on each show, as Activate translates only the first time. A general error followed by a
  // connection error would otherwise keep the first wording.
  Retranslate();
  Activate();
  return true;
}
void ErrorDialog::Retranslate() {
  SetLabel(errorTitle, Text(connectionError ? Phrase::Connection_Error_Title : Phrase::Error_Title), true);
  SetLabel(errorBody, Text(connectionError ? Phrase::Connection_Error_Body : Phrase::Error_Body), true);
  SetCaption(okButton, Text(connectionError ? Phrase::Connection_Error_Ok : Phrase::Error_Ok));
}
void ErrorDialog::Wire() {
  // The OK buttons here hide with false, whereas the close buttons of the other dialogs pass true.
  OnClick(okButton, [this] {
    if (dialogController) dialogController->HideDialog(false);
  });
}

// The wording does not depend on options, so the texts made at the first activation are enough and
// RequestShow does not translate again.
bool SuccessDialog::RequestShow(const OptionalDialogOptions&) {
  Activate();
  return true;
}
void SuccessDialog::Retranslate() {
  SetLabel(successTitle, Text(Phrase::Success_Title), true);
  SetLabel(successBody, Text(Phrase::Success_Body), true);
  SetCaption(okButton, Text(Phrase::Success_Ok));
}
void SuccessDialog::Wire() {
  OnClick(okButton, [this] {
    if (dialogController) dialogController->HideDialog(false);
  });
}

bool DeletedDataDialog::RequestShow(const OptionalDialogOptions&) {
  Activate();
  return true;
}
void DeletedDataDialog::Retranslate() {
  SetLabel(deletedDataTitle, Text(Phrase::DeletedData_Title), true);
  SetLabel(deletedDataBody, Text(Phrase::DeletedData_Body), true);
  SetCaption(okButton, Text(Phrase::DeletedData_Ok));
}
void DeletedDataDialog::Wire() {
  // Reports through a call of its own and not the plain HideDialog, so the controller can tell
  // that this particular message was confirmed.
  OnClick(okButton, [this] {
    if (dialogController) dialogController->HideDialogWithDeletedDataResult();
  });
}

// ---- privacy settings -------------------------------------------------------

bool PrivacySettingsDialog::RequestShow(const OptionalDialogOptions& options) {
  // Hiding the consent button leaves a gap, so the dialog's height is changed along with it. Both
  // are set on each show, because the previous one may have used the other form.
  const bool skip = OptionBool(options, DialogOptions::SKIP_CONSENT);
  if (auto* button = changeConsentStatusButton.get()) button->gameObject().SetActive(!skip);
  Platform::UI::RectTransform::Of(gameObject())
      .SetSizeWithCurrentAnchors(Platform::UI::Axis::Vertical, skip ? HEIGHT_WITHOUT_CONSENT : HEIGHT_WITH_CONSENT);
  // Not shown in this dialog; it is kept to be passed on when the player opens the consent dialog
  // from here.
  consentStatus = OptionStatus(options, DialogOptions::CONSENT_STATUS);
  Activate();
  return true;
}
void PrivacySettingsDialog::Retranslate() {
  SetCaption(termsOfServiceButton, Text(Phrase::PrivacySettings_TermsOfService));
  SetCaption(privacySettingsButton, Text(Phrase::PrivacySettings_PrivacySettings));
  SetCaption(changeConsentStatusButton, Text(Phrase::PrivacySettings_ChangeConsentStatus));
  SetCaption(deleteMyDataButton, Text(Phrase::PrivacySettings_DeleteMyData));
  SetCaption(showMyDataButton, Text(Phrase::PrivacySettings_ShowMyData));
}
void PrivacySettingsDialog::Wire() {
  ShowLogo(logo);
  OnClick(termsOfServiceButton, [this] {
    if (!dialogController) return;
    // The open request goes out before the dialog is hidden and names this dialog as the one it
    // came from. The privacy policy button below follows the same order.
    dialogController->HandleTermsOfServiceOpenRequest(DialogType::PrivacySettings);
    dialogController->HideDialog(false);
  });
  OnClick(privacySettingsButton, [this] {
    if (!dialogController) return;
    dialogController->HandlePrivacyPolicyOpenRequest(DialogType::PrivacySettings);
    dialogController->HideDialog(false);
  });
  // Reads consentStatus at the time of the click, so it passes the status of the latest show and
  // not the one from when the button was wired. The allow-deny option is not among those passed.
  OnClick(changeConsentStatusButton, [this] {
    if (dialogController)
      dialogController->ShowDialog(DialogType::Consent, DialogOptionMap{{DialogOptions::CONSENT_STATUS, consentStatus}},
                                   nullptr);
  });
  OnClick(deleteMyDataButton, [this] {
    if (dialogController) dialogController->ShowDialog(DialogType::DeleteMyData, std::nullopt, nullptr);
  });
  OnClick(showMyDataButton, [this] {
    if (dialogController) dialogController->HideDialogWithShowMyDataRequest();
  });
  OnClick(closeButton, [this] {
    if (dialogController) dialogController->HideDialog(true);
  });
}

// ---- e-mail and code forms --------------------------------------------------

void EmailFormDialog::Update() {
  // Compares the field with the text last seen instead of listening for changes. An unchanged text
  // returns early, so an error message stays up until the player edits the input.
  const Platform::UI::InputField* field = inputField.get();
  if (!field || field->text() == currentText) return;
  currentText = field->text();
  if (Platform::UI::Text* error = errorMessage.get(); error && error->gameObject().activeSelf()) ShowError(false);
}

void EmailFormDialog::ShowError(bool shown) {
  if (Platform::UI::Text* error = errorMessage.get()) error->gameObject().SetActive(shown);
}

bool ShowMyDataDialog::isValidEmail(const std::optional<std::string>& email) {
  if (!email || email->empty()) return false;
  // Top-level domains of any length from two characters on.
  static const std::regex pattern(R"(^([\w.-]+@([\w-]+\.)+[\w-]{2,})$)");
  return std::regex_match(*email, pattern);
}

bool ShowMyDataDialog::RequestShow(const OptionalDialogOptions& options) {
  if (auto* field = inputField.get()) field->setText("");
  // The error can be on from the start: ConfirmationDialog sends the player here with this option
  // when it was given no address.
  ShowError(OptionBool(options, DialogOptions::SHOW_ENTER_EMAIL_ERROR));
  Activate();
  return true;
}
void ShowMyDataDialog::Retranslate() {
  SetLabel(showMyDataTitle, Text(Phrase::ShowMyData_Title), true);
  SetLabel(showMyDataBody, Text(Phrase::ShowMyData_Body), true);
  SetLabel(emailTitle, Text(Phrase::ShowMyData_EmailTitle), true);
  SetCaption(enterCodeButton, Text(Phrase::ShowMyData_EnterCode));
  SetCaption(submitButton, Text(Phrase::ShowMyData_Submit));
  if (auto* error = errorMessage.get()) error->text = Text(Phrase::ShowMyData_EmailMessage);
}
void ShowMyDataDialog::Wire() {
  OnClick(enterCodeButton, [this] { OnEnterCode(); });
  OnClick(submitButton, [this] { OnSubmit(); });
  OnClick(closeButton, [this] {
    if (dialogController) dialogController->HideDialog(true);
  });
}
void ShowMyDataDialog::OnSubmit() {
  // A missing input field reads as an empty text, which is then refused like any other invalid
  // address.
  const std::string text = inputField.get() ? inputField.get()->text() : std::string();
  if (!isValidEmail(text)) {
    ShowError(true);
    return;
  }
  // Reached only with a valid address. An invalid one keeps the dialog open with its error
  // showing.
  if (dialogController) dialogController->HideDialogWithShowMyDataResult(text);
}
// Unlike OnSubmit, an invalid address is no obstacle here: it is passed on as no address at all,
// and no error is shown in this dialog.
void ShowMyDataDialog::OnEnterCode() {
  const std::string text = inputField.get() ? inputField.get()->text() : std::string();
  if (dialogController)
    dialogController->HideDialogWithEnterCodeRequest(isValidEmail(text) ? std::optional<std::string>(text)
                                                                        : std::nullopt);
}

bool ConfirmationDialog::RequestShow(const OptionalDialogOptions& options) {
  const auto address = OptionText(options, DialogOptions::CONFIRMATION_EMAIL);
  // A code can only be checked together with its address. Without one this dialog asks for the
  // e-mail dialog with its error on and returns false, before any of its own state has changed or
  // it has become visible.
  if (!address || address->empty()) {
    if (dialogController)
      dialogController->ShowDialog(DialogType::ShowMyData,
                                   DialogOptionMap{{DialogOptions::SHOW_ENTER_EMAIL_ERROR, true}}, nullptr);
    return false;
  }
  // A code typed in an earlier showing must not be offered again.
  if (auto* field = inputField.get()) field->setText("");
  // Kept for the whole showing, since both the request for a new code and the submitted code are
  // reported with it.
  email = *address;
  ShowError(false);
  Activate();
  return true;
}
void ConfirmationDialog::Retranslate() {
  SetLabel(confirmationTitle, Text(Phrase::Confirmation_Title), true);
  SetLabel(confirmationBody, Text(Phrase::Confirmation_Body), true);
  SetLabel(codeTitle, Text(Phrase::Confirmation_Code), true);
  SetCaption(requestNewCodeButton, Text(Phrase::Confirmation_RequestNewCode));
  SetCaption(submitButton, Text(Phrase::Confirmation_Submit));
  if (auto* error = errorMessage.get()) error->text = Text(Phrase::Confirmation_CodeMessage);
}
void ConfirmationDialog::Wire() {
  OnClick(requestNewCodeButton, [this] {
    if (dialogController) dialogController->HideDialogWithNewCodeRequest(email);
  });
  OnClick(submitButton, [this] { OnSubmit(); });
  OnClick(closeButton, [this] {
    if (dialogController) dialogController->HideDialog(true);
  });
}
void ConfirmationDialog::OnSubmit() {
  // Only an empty code is refused here. Whether the code is right cannot be known in the dialog,
  // so anything else is handed to the controller with the address.
  const std::string code = inputField.get() ? inputField.get()->text() : std::string();
  if (code.empty()) {
    ShowError(true);
    return;
  }
  if (dialogController) dialogController->HideDialogWithConfirmationResult(email, code);
}

// ---- delete confirmations ---------------------------------------------------

bool DeleteDialogBase::RequestShow(const OptionalDialogOptions&) {
  Activate();
  return true;
}
// Shared by both delete dialogs; only the meaning of the answer differs, and each subclass gives
// it in Answer. Cancel reports an explicit no, while the close button gives no answer and only
// hides the dialog.
void DeleteDialogBase::Wire() {
  OnClick(yesButton, [this] { Answer(true); });
  OnClick(cancelButton, [this] { Answer(false); });
  OnClick(closeButton, [this] {
    if (dialogController) dialogController->HideDialog(true);
  });
}

void DeleteMyDataDialog::Retranslate() {
  SetLabel(title, Text(Phrase::DeleteMyData_Title), true);
  SetLabel(body, Text(Phrase::DeleteMyData_Body), true);
  SetLabel(confirmationBody, Text(Phrase::DeleteMyData_ConfirmationBody), true);
  SetCaption(yesButton, Text(Phrase::DeleteMyData_Yes));
  SetCaption(cancelButton, Text(Phrase::DeleteMyData_Cancel));
}
// Answers the first question, whether to ask for deletion. The confirmation dialog below reports
// its answer through a different controller call, so the two steps cannot be confused.
void DeleteMyDataDialog::Answer(bool yes) {
  if (dialogController) dialogController->HideDialogWithDeleteMyDataRequestResult(yes);
}

void DeleteMyDataConfirmationDialog::Retranslate() {
  SetLabel(title, Text(Phrase::DeleteMyDataConfirmation_Title), true);
  SetLabel(body, Text(Phrase::DeleteMyDataConfirmation_Body), true);
  SetLabel(confirmationBody, Text(Phrase::DeleteMyDataConfirmation_ConfirmationBody), true);
  SetCaption(yesButton, Text(Phrase::DeleteMyDataConfirmation_Yes));
  SetCaption(cancelButton, Text(Phrase::DeleteMyDataConfirmation_Cancel));
}
void DeleteMyDataConfirmationDialog::Answer(bool yes) {
  if (dialogController) dialogController->HideDialogWithDeleteMyDataResult(yes);
}

// ---- link router ------------------------------------------------------------

void TextClickHandler::OnPointerClick(Platform::UI::PointerEventData& data) { ClickAt(data.position); }

// Finds the dialog around the label, then the link under the point, and hands the link to the
// dialog's controller along with the dialog's type.
void TextClickHandler::ClickAt(const Platform::Vector2& screenPoint) {
  // The search runs on the first click and again only if the object found before is gone.
  if (!dialogRoot_.get()) {
    Platform::GameObject* o = &gameObject();
    // Looks at no more than five objects, the label's own included, and stops at the nearest whose
    // name ends in "Dialog". A label nested deeper finds no dialog and ends in the error below.
    for (int i = 0; i < 5 && o; ++i, o = o->parent()) {
      const std::string& name = o->name();
      // The length test comes first because size() - 6 is unsigned and would wrap round for a
      // shorter name. For "ConsentDialog", with 13 characters, the comparison starts at 7.
      if (name.size() >= 6 && name.compare(name.size() - 6, 6, "Dialog") == 0) {
        dialogRoot_ = o->ref();
        break;
      }
    }
  }
  Platform::GameObject* root = dialogRoot_.get();
  IGDPRControllerAware* dialog = root ? root->GetComponent<IGDPRControllerAware>() : nullptr;
  // A missing dialog or label is a mistake in the scene's set-up and is logged. A dialog without a
  // controller is passed over silently further down, as the button handlers do.
  if (!dialog) {
    Platform::Console::LogError("TextClickHandler should be used with IGDPRControllerAware.");
    return;
  }
  GDPRDialogController* controller = dialog->GetGDPRDialogController();
  auto* label = gameObject().GetComponent<Platform::UI::RichText>();
  if (!label) {
    Platform::Console::LogError("TextClickHandler must be used with a rich-text label.");
    return;
  }
  const int index = label->FindIntersectingLink(screenPoint);
  // A negative index means that the click hit plain text. The check also has to come before the
  // cast, which would turn -1 into a huge index.
  if (index < 0 || !controller) return;
  const std::string id = label->GetLinks().at(static_cast<size_t>(index)).id;
  const DialogType from = dialog->GetDialogType();
  // Ids must match those in the translated phrases exactly, and an unknown id does nothing.
  // ConsentDialog rewrites both privacy ids in its body, so those links arrive here as "legalAds".
  if (id == "tosLink") controller->HandleTermsOfServiceOpenRequest(from);
  else if (id == "privacyPolicyLink") controller->HandlePrivacyPolicyOpenRequest(from);
  else if (id == "tarvellPrivacyPolicyLink") controller->HandleTarvellPrivacyPolicyOpenRequest(from);
  else if (id == "legalAds") controller->HandleLegalAdsOpenRequest(from);
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
