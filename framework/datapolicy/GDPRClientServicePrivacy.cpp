// The privacy settings and the personal-data requests of the consent service.
#include "framework/core/logger/TGLogger.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "framework/datapolicy/rest/GDPRRestMessages.h"
#include "platform/device/Device.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {
using Consts = GDPRClientServiceConsts;
using Funnel = GDPRClientServiceConsts::Analytics;
using Core::TGRESTBaseResponse;
using Core::TGRESTErrorResponse;

// Marks the Error dialog as a connection problem. Failed back-end requests open the same dialog
// type with no options instead.
DialogOptionMap ConnectionError() { return DialogOptionMap{{DialogOptions::CONNECTION_ERROR, true}}; }
}  // namespace

// Returns true only when the settings dialog itself was requested. False can also mean that the
// connection error was shown in its place, so a caller must not take it as "nothing on screen".
bool GDPRClientService::ShowPrivacyPolicySettings() {
  // The short circuit creates the dialog only when there is no controller yet. Everything below
  // relies on ok meaning that dialogController() can be dereferenced.
  const bool ok = dialogController() != nullptr || createDialog();
  if (!InternetReachable()) {
    if (ok)
      dialogController()->ShowDialog(DialogType::Error, ConnectionError(), nullptr);
    else
      logger.Critical("Internet is not reachable and DialogController is not instantiating.");
    return false;
  }
  if (!ok) return false;
  const ConsentStatus status = GetConsentStatus();
  // True hides the consent part. A player with NO_RESPONSE who was never shown the question gets
  // true at once; with any other status, or once it has been shown, IsConsentDialogSkippingNeeded
  // decides. The stored flag is read only for NO_RESPONSE, and an unreadable store counts as never
  // shown.
  const bool skip = (status == ConsentStatus::NO_RESPONSE && !ReadBool(Consts::PERSISTENCY__CONSENT_SHOWED_ONCE, false))
                        ? true
                        : IsConsentDialogSkippingNeeded();
  dialogController()->ShowDialog(
      DialogType::PrivacySettings,
      DialogOptionMap{{DialogOptions::SKIP_CONSENT, skip}, {DialogOptions::CONSENT_STATUS, status}}, nullptr);
  return true;
}

// A guard with a side effect: when offline it schedules the error dialog and returns true, and the
// calling handler must then stop. Call it once per action, or the error is scheduled twice.
bool GDPRClientService::ConnectionErrorOccured() {
  if (InternetReachable()) return false;
  // A delay of 0 runs this in a later frame, after the calling handler has returned. The
  // controller is fetched again there because it may be gone by then.
  delayedActionWithRegularWait(0.0f, [](GDPRClientService& s) {
    GDPRDialogController* c = s.dialogController();
    if (!c) return;
    // The terms notice and the consent question still need an answer, so they go back into the
    // queue. This must come before ShowDialog, while the current type is still the interrupted
    // dialog's.
    if (c->CurrentDialogType() == DialogType::Notice || c->CurrentDialogType() == DialogType::Consent)
      c->PromoteCurrentIntoQueue();
    c->ShowDialog(DialogType::Error, ConnectionError(), nullptr);
  });
  return true;
}

void GDPRClientService::OpenPage(const char* setting, const char* fallback) {
  Platform::Device::OpenURL(Platform::Settings::GetString(setting, fallback));
}

// The page is the same whichever dialog asked, so the parameter is unused. Of the four page
// handlers only this one sends a funnel event, and it does so after the connection check, so an
// offline tap is not counted.
void GDPRClientService::OnTermsOfServiceOpenRequest(DialogType) {
  if (ConnectionErrorOccured()) return;
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__TOS_NOTICE, Funnel::STEP__TERMS_OF_SERVICES);
  OpenPage(Consts::Urls::SETTING__TERMS_OF_SERVICE, Consts::Urls::TERMS_OF_SERVICE);
}
void GDPRClientService::OnPrivacyPolicyOpenRequest(DialogType) {
  if (ConnectionErrorOccured()) return;
  OpenPage(Consts::Urls::SETTING__PRIVACY_POLICY, Consts::Urls::PRIVACY_POLICY);
}
void GDPRClientService::OnTarvellPrivacyPolicyOpenRequest(DialogType) {
  if (ConnectionErrorOccured()) return;
  OpenPage(Consts::Urls::SETTING__TARVELL_PRIVACY_POLICY, Consts::Urls::TARVELL_PRIVACY_POLICY);
}
void GDPRClientService::OnLegalAdsOpenRequest(DialogType) {
  if (ConnectionErrorOccured()) return;
  OpenPage(Consts::Urls::SETTING__LEGAL_ADS, Consts::Urls::LEGAL_ADS);
}

void GDPRClientService::OnShowMyDataRequest() {
  if (ConnectionErrorOccured()) return;
  ShowLater(DialogType::ShowMyData, std::nullopt);
}

// Posts the address, then moves to the code entry dialog on success or to the error dialog on
// failure. The loading display stays up until one of the two callbacks takes it down, so each path
// through them that has a controller must end in HideLoading.
void GDPRClientService::OnShowMyData(const std::optional<std::string>& email) {
  if (ConnectionErrorOccured() || !dialogController()) return;
  dialogController()->ShowLoading();
  auto request = MakeRequest<ShowPersonalDataRequestRESTRequest>();
  request->Email = email;
  // The reply can arrive after the service is gone. A weak pointer neither keeps the service alive
  // nor dangles; lock() then returns null and the reply is dropped. This works only while the
  // service is owned by a shared_ptr, as the factory does.
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  // Copied because the email reference may no longer be valid when the reply comes. A missing
  // address is shown as an empty text, while the request keeps it as missing.
  const std::string address = email.value_or("");
  adapter_->ShowPersonalDataRequest(
      request,
      [self, address](std::shared_ptr<TGRESTBaseResponse>, const std::string&) {
        auto s = self.lock();
        if (!s || !s->dialogController()) return;
        s->dialogController()->ShowDialog(DialogType::Confirmation,
                                          DialogOptionMap{{DialogOptions::CONFIRMATION_EMAIL, address}}, nullptr);
        s->dialogController()->HideLoading();
      },
      [self](std::shared_ptr<TGRESTErrorResponse>, const std::string&) {
        auto s = self.lock();
        if (!s || !s->dialogController()) return;
        s->dialogController()->ShowDialog(DialogType::Error, std::nullopt, nullptr);
        s->dialogController()->HideLoading();
      });
  // Sent without waiting for the reply, so it counts submissions, not successes.
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__SHOW_MY_DATA, Funnel::STEP__SUBMIT_EMAIL);
}

void GDPRClientService::OnRequestCode(const std::optional<std::string>& email) {
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__SHOW_MY_DATA, Funnel::STEP__ENTER_CODE);
  handleRequestCodeAction(email);
}

// A known address goes straight to code entry with no request. Otherwise the back end is asked for
// the player's data, and the answer picks the dialog: a verified address gives Success, an
// unverified one Confirmation, and no address gives ShowMyData with its e-mail error.
void GDPRClientService::handleRequestCodeAction(const std::optional<std::string>& email) {
  if (email) {
    ShowLater(DialogType::Confirmation, DialogOptionMap{{DialogOptions::CONFIRMATION_EMAIL, *email}});
    return;
  }
  if (!dialogController()) return;
  dialogController()->ShowLoading();
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  adapter_->GetUserData(
      MakeRequest<GetUserDataRESTRequest>(),
      [self](std::shared_ptr<TGRESTBaseResponse> reply, const std::string&) {
        auto s = self.lock();
        if (!s || !s->dialogController()) return;
        GDPRDialogController& c = *s->dialogController();
        // A reply of another type casts to null and is then handled like a reply without an
        // address.
        auto data = std::dynamic_pointer_cast<UserDataRESTResponse>(reply);
        const auto address = data ? data->UserDataText("email") : std::nullopt;
        if (address) {
          const auto verified = data->userdata->find("emailIsVerified");
          // The type is tested before get<bool>, which would throw on another JSON type. A missing
          // field, or the text "true" instead of the boolean, counts as unverified and leads to
          // code entry.
          if (verified != data->userdata->end() && verified->is_boolean() && verified->get<bool>()) {
            c.ShowDialog(DialogType::Success, std::nullopt, nullptr);
          } else {
            c.ShowDialog(DialogType::Confirmation, DialogOptionMap{{DialogOptions::CONFIRMATION_EMAIL, *address}},
                         nullptr);
          }
        } else {
          c.ShowDialog(DialogType::ShowMyData, DialogOptionMap{{DialogOptions::SHOW_ENTER_EMAIL_ERROR, true}},
                       nullptr);
        }
        c.HideLoading();
      },
      [self](std::shared_ptr<TGRESTErrorResponse>, const std::string&) {
        auto s = self.lock();
        if (!s || !s->dialogController()) return;
        s->dialogController()->ShowDialog(DialogType::Error, std::nullopt, nullptr);
        s->dialogController()->HideLoading();
      });
}

// The old address is not used: the player returns to the e-mail dialog, and submitting it there is
// what requests another code.
void GDPRClientService::OnRequestNewCode(const std::string&) {
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__SHOW_MY_DATA, Funnel::STEP__REQUEST_NEW_CODE);
  ShowLater(DialogType::ShowMyData, std::nullopt);
}

void GDPRClientService::OnConfirmation(const std::string& email, const std::string& code) {
  if (ConnectionErrorOccured() || !dialogController()) return;
  dialogController()->ShowLoading();
  auto request = MakeRequest<VerifyEmailForShowPersonalDataRESTRequest>();
  request->Email = email;
  request->EmailVerificationCode = code;
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  // Both callbacks differ only in the dialog they end with, so they share this closure. Each holds
  // its own copy, and the copies carry just the weak pointer.
  auto finish = [self](DialogType type) {
    auto s = self.lock();
    if (!s || !s->dialogController()) return;
    s->dialogController()->ShowDialog(type, std::nullopt, nullptr);
    s->dialogController()->HideLoading();
  };
  adapter_->VerifyEmailForShowPersonalData(
      request, [finish](std::shared_ptr<TGRESTBaseResponse>, const std::string&) { finish(DialogType::Success); },
      [finish](std::shared_ptr<TGRESTErrorResponse>, const std::string&) { finish(DialogType::Error); });
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__SHOW_MY_DATA, Funnel::STEP__SUBMIT_CODE);
}

void GDPRClientService::OnDeleteDataRequest(bool confirmed) {
  // The refusal is tested first, so a player who cancels while offline gets no connection error.
  if (!confirmed || ConnectionErrorOccured()) return;
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__DELETE_MY_DATA, Funnel::STEP__CONFIRM_FIRST);
  ShowLater(DialogType::DeleteMyDataConfirmation, std::nullopt);
}

// The second confirmation, which really posts the deletion. Local data change only in the success
// callback, so a failed request leaves the stored answers as they were and the player can try
// again.
void GDPRClientService::OnDeleteDataConfirmedRequest(bool confirmed) {
  if (!confirmed || ConnectionErrorOccured() || !dialogController()) return;
  dialogController()->ShowLoading();
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  adapter_->DeletePersonalDataRequest(
      MakeRequest<DeletePersonalDataRequestRESTRequest>(),
      [self](std::shared_ptr<TGRESTBaseResponse>, const std::string&) {
        auto s = self.lock();
        // Only the service is checked here, not the controller: once the back end has accepted the
        // deletion, the local part must follow even if the canvas is gone.
        if (!s) return;
        // Puts both answers back to their unanswered state, so a later start asks for the terms
        // again.
        s->Write([](Database::IPersistencyService& db) {
          db.SetBool(Consts::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, false, true);
          db.SetInt(Consts::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, static_cast<int32_t>(ConsentStatus::NO_RESPONSE),
                    true);
        });
        s->sendGDPRClientAnalyticsEvent(Funnel::TYPE__DELETE_MY_DATA, Funnel::STEP__CONFIRM_SECOND);
        // The callback is optional. It runs after the reset above, so the game's own wipe has the
        // last word on what stays on the device.
        if (s->onDeleteDataFromDevice) s->onDeleteDataFromDevice();
        // The quit is scheduled apart from the dialog below, so the game still closes when no
        // dialog can be shown or the player does not react. Confirming that dialog quits sooner,
        // through OnDeletedDataRequest.
        s->delayedActionWithRegularWait(Consts::WAIT_TIME_BEFORE_CLOSE,
                                        [](GDPRClientService& service) { service.QuitApplication(); });
        s->ShowLater(DialogType::DeletedData, std::nullopt);
      },
      [self](std::shared_ptr<TGRESTErrorResponse>, const std::string&) {
        auto s = self.lock();
        if (!s || !s->dialogController()) return;
        s->dialogController()->ShowDialog(DialogType::Error, std::nullopt, nullptr);
        s->dialogController()->HideLoading();
      });
}

void GDPRClientService::OnDeletedDataRequest() {
  // The data are gone: the run ends here, online or not.
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__DELETE_MY_DATA, Funnel::STEP__OK);
  QuitApplication();
}

void GDPRClientService::QuitApplication() { Platform::Device::Quit(); }

}  // namespace TarvellGames::Framework::Services::DataPolicy
