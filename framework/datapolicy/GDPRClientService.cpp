/*
 * Runs the privacy start of the game: it decides whether the terms notice and the consent question
 * are due, shows them, stores the answers and posts them to the server. Start enters Boot, which
 * either opens the dialog queue or goes straight to completeProcess; a finished queue arrives at
 * completeProcess too. Answers come back through dialog events, are stored first and then
 * announced. Separate "synced" flags in the store remember what the server has confirmed, so an
 * unsent answer can be posted in a later run. When the app resumes with another locale, the
 * consent test runs again.
 */
#include "framework/datapolicy/GDPRClientService.h"

#include <exception>

#include "framework/app/TGApp.h"
#include "framework/core/app/AppSettings.h"
#include "framework/core/context/Context.h"
#include "framework/core/events/ApplicationPauseNotifier.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/events/SceneAttachment.h"
#include "framework/core/logger/TGLogger.h"
#include "framework/datapolicy/AdNetworkList.h"
#include "framework/datapolicy/DataPolicyUtil.h"
#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "framework/datapolicy/rest/TarvellGamesGDPRClientAPIAdapter.h"
#include "framework/datapolicy/ui/Translator.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {

using Consts = GDPRClientServiceConsts;
using Funnel = GDPRClientServiceConsts::Analytics;
using Core::EventSystem::EventDispatcher;
using Core::EventSystem::EventPayload;

const char* StatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::ACCEPT: return "ACCEPT";
    case ConsentStatus::DENY: return "DENY";
    default: return "NO_RESPONSE";
  }
}

// Values are stored by casting the enum to an integer, so 1 and 2 here must stay in line with the
// enumerators. Any other number, including the fallback 0 of GetConsentStatus, counts as no
// answer.
ConsentStatus ToStatus(int32_t value) {
  if (value == 1) return ConsentStatus::ACCEPT;
  if (value == 2) return ConsentStatus::DENY;
  return ConsentStatus::NO_RESPONSE;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

template <class F>
std::optional<std::string> AppValue(F getter) {
  try {
    return getter();
  } catch (const std::exception&) {
    return std::nullopt;  // the bootstrap's context is not there
  }
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle. The weak pointer lets the service go away during the wait; the
// action is then skipped. With zero or negative seconds it still waits for the next frame, so the
// action does not run inside the caller's own call.
Platform::Task WaitThen(float seconds, std::weak_ptr<GDPRClientService> service,
                        std::function<void(GDPRClientService&)> action) {
  if (seconds > 0.0f)
    co_await Platform::WaitSeconds(seconds);
  else
    co_await Platform::NextFrame();
  if (auto s = service.lock()) action(*s);
}

}  // namespace

GDPRClientService::GDPRClientService() : GDPRClientService(DeleteDataFromDevice()) {}

// The three dependencies are tested where they are used: Boot shows no dialogs without persistence
// and user service, and sendGDPRClientAnalyticsEvent drops its event without analytics.
GDPRClientService::GDPRClientService(DeleteDataFromDevice i_onDeleteDataFromDevice)
    : AbstractService(nullptr), onDeleteDataFromDevice(std::move(i_onDeleteDataFromDevice)) {
  ServiceDependency(persistenceService);
  ServiceDependency(userService);
  ServiceDependency(analyticsService);
}

// The notifier's object can outlive this service, so the listener is taken out under the same key
// that subscribeApplicationPauseNotifier used. Both parts of that key, the pointer and the name,
// have to match.
GDPRClientService::~GDPRClientService() {
  if (pauseSubscribed_)
    if (ApplicationPauseNotifier* notifier = applicationPauseNotifier.get())
      notifier->OnApplicationPauseStatus.Remove(::ListenerKey(this, "OnApplicationPauseStatus"));
}

void GDPRClientService::Awake() {
  logger = Logger::TGLogger::GetLogWriter("GDPRClientService");
  // An adapter that is already set is kept; the default one fills the gap.
  if (!adapter_) adapter_ = std::make_shared<TarvellGamesGDPRClientAPIAdapter>();
}

// ---- stored values --------------------------------------------------------

bool GDPRClientService::ReadBool(const char* key, bool fallback) {
  // Like ReadInt and ReadText, this gives the fallback both when there is no store and when
  // reading throws, so callers cannot tell a failed read from an absent value. A terms flag that
  // cannot be read, for instance, counts as not accepted and brings the notice up again.
  try {
    return persistenceService ? persistenceService->GetBool(key, fallback) : fallback;
  } catch (const std::exception& e) {
    logger.Warning(std::string("Cannot read ") + key + ": " + e.what());
    return fallback;
  }
}

int32_t GDPRClientService::ReadInt(const char* key, int32_t fallback) {
  try {
    return persistenceService ? persistenceService->GetInt(key, fallback) : fallback;
  } catch (const std::exception& e) {
    logger.Warning(std::string("Cannot read ") + key + ": " + e.what());
    return fallback;
  }
}

std::string GDPRClientService::ReadText(const char* key, const std::string& fallback) {
  try {
    return persistenceService ? persistenceService->GetString(key, fallback) : fallback;
  } catch (const std::exception& e) {
    logger.Warning(std::string("Cannot read ") + key + ": " + e.what());
    return fallback;
  }
}

void GDPRClientService::Write(const std::function<void(Database::IPersistencyService&)>& write) {
  // The callback runs at once, so lambdas may capture locals by reference. An exception ends the
  // rest of that lambda: values set before it stand, later ones are skipped, and the caller is not
  // told.
  if (!persistenceService) return;
  try {
    write(*persistenceService);
  } catch (const std::exception& e) {
    logger.Critical(std::string("Cannot store a data-policy value: ") + e.what());
  }
}

ConsentStatus GDPRClientService::GetConsentStatus() {
  return ToStatus(ReadInt(Consts::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, 0));
}

// IsEEAUser throws for an empty locale; here that becomes false, so no consent question is queued
// for it.
bool GDPRClientService::IsEEA(const std::string& locale) const {
  try {
    return Util::IsEEAUser(locale);
  } catch (const std::exception& e) {
    logger.Warning(std::string("No EEA test for this locale: ") + e.what());
    return false;
  }
}

bool GDPRClientService::IsEEAUser() { return IsEEA(currentLocale); }

// ---- boot -----------------------------------------------------------------

void GDPRClientService::Start() {
  try {
    Boot();
  } catch (const std::exception& e) {
    logger.Critical(std::string("The data-policy start failed: ") + e.what());
    Platform::Console::LogError(std::string("GDPRClientService: the start failed: ") + e.what());
    // Whatever failed, the game must start: finish unless dialogs are on their way.
    GDPRDialogController* controller = dialogController();
    // A dialog that is open leads to OnQueueCompleted, and that runs completeProcess. Finishing
    // here as well would announce the end of the boot while the player is still answering.
    if (!bootCompleted_ && !(controller && controller->CurrentDialogType() != DialogType::None)) completeProcess();
  }
}

void GDPRClientService::Boot() {
  // Without these two services no answer could be stored or tied to a user, so the dialogs are
  // left out and the boot still finishes.
  if (!persistenceService || !userService) {
    logger.Critical("Service dependency did not work");
    completeProcess();
    return;
  }
  // A square screen counts as portrait, since landscape needs the width to be strictly larger.
  screenOrientation_ = Platform::Device::screenHeight() < Platform::Device::screenWidth()
                           ? ScreenOrientation::LandscapeLeft
                           : ScreenOrientation::Portrait;
  const bool terms = ReadBool(Consts::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, false);
  const ConsentStatus consent = GetConsentStatus();
  // Read before the write at the end of Boot replaces it: buildDialogQueue takes an empty value as
  // the sign of a player whose locale was not stored before.
  originalLocale = ReadText(Consts::PERSISTENCY__ORIGINAL_LOCALE, "");
  currentLocale = Core::AppSettings::CurrentLocale();

  Translator::SwitchTranslationViaSystemLanguage(Platform::Device::systemLanguage());

  if (auto value = Context::Context::GetInstance().GetData<float>(Consts::Context::NAME,
                                                                   Consts::Context::KEY__ROLLBACK_TIME_SCALE_VALUE)) {
    rollbackTimeScale = *value;
  } else {
    logger.Warning("Context has not been initialised with rollback time scale value. It will be set to 1f.");
    rollbackTimeScale = 1.0f;
  }

  // The order matters: buildDialogQueue needs the controller that createDialog sets up. If it
  // returns true, the controller exists and the queue holds at least one dialog; in the other
  // cases nothing is left to show and the boot completes at once.
  if (createDialog() && buildDialogQueue(terms, consent))
    dialogController()->Dequeue();
  else
    completeProcess();

  // The original locale is brought up to the current one only after the queue has been decided,
  // because the decision depends on whether it was empty. With "de_DE" stored and "fr_FR" current,
  // both keys hold "fr_FR" afterwards.
  Write([this](Database::IPersistencyService& db) {
    if (originalLocale.empty() || originalLocale != currentLocale)
      db.SetString(Consts::PERSISTENCY__ORIGINAL_LOCALE, currentLocale, false);
    db.SetString(Consts::PERSISTENCY__LAST_LOCALE, currentLocale, false);
  });
}

bool GDPRClientService::createDialog() {
  // A template with the suffix "_Spec" under GDPRAssets/ wins over the plain one, so a game can
  // supply its own layout. With neither registered the result is false and Boot goes on without
  // dialogs.
  std::string name = std::string("GDPRAssets/") + CANVAS_NAME + "_Spec";
  if (!Platform::Templates::Has(name)) name = CANVAS_NAME;
  if (!Platform::Templates::Has(name)) {
    logger.Debug(std::string("No Resources found as ") + CANVAS_NAME);
    return false;
  }
  Platform::GameObject* instance = Platform::Templates::Instantiate(name);
  if (!instance) {
    logger.Debug(std::string("Cannot instantiate ") + CANVAS_NAME + " object.");
    return false;
  }
  auto* controller = instance->GetComponent<GDPRDialogController>();
  if (!controller) {
    logger.Debug(std::string("Cannot instantiate ") + CANVAS_NAME + " object.");
    // The instance exists by now but is of no use without its controller, so it is removed instead
    // of staying in the scene.
    Platform::GameObject::DestroyImmediate(instance);
    return false;
  }
  // The reference resolution follows the orientation that Boot measured, which therefore has to be
  // set before this call.
  for (auto* scaler : instance->GetComponentsInChildren<Platform::UI::CanvasScaler>(true))
    scaler->referenceResolution = screenOrientation_ == ScreenOrientation::LandscapeLeft
                                      ? Platform::Vector2{1920.0f, 1080.0f}
                                      : Platform::Vector2{1080.0f, 1920.0f};
  controller->Bind();
  dialogController_ = controller->ref<GDPRDialogController>();

  // An event system that is already in the scene is kept. If there is none, one is made from the
  // template or as a bare object, and the component is added where it is lacking.
  if (Platform::Engine::Current().scene().FindObjectsOfType<Platform::UI::EventSystem>(true).empty()) {
    Platform::GameObject* input = Platform::Templates::Has("EventSystem")
                                      ? Platform::Templates::Instantiate("EventSystem")
                                      : &Platform::GameObject::Create("EventSystem");
    if (!input->GetComponent<Platform::UI::EventSystem>()) input->AddComponent<Platform::UI::EventSystem>();
  }
  subsribeToDialogEvents();
  return true;
}

void GDPRClientService::subsribeToDialogEvents() {
  GDPRDialogController& c = *dialogController();
  // The handlers hold the service weakly, so a dialog that outlives it calls nothing, and the
  // subscriptions do not keep the service alive. This needs the service to be owned by a
  // shared_ptr; otherwise weak_from_this is empty and each handler does nothing.
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  // Wraps a member function of whatever signature as a callback: the arguments of the event are
  // passed on unchanged once the service has been locked.
  auto bind = [self](auto member) {
    return [self, member](auto&&... args) {
      if (auto s = self.lock()) ((*s).*member)(std::forward<decltype(args)>(args)...);
    };
  };
  auto& subs = dialogSubscriptions_;
  subs.clear();
  // Held apart from the other subscriptions because completeProcess cancels this one alone; the
  // rest must go on working for dialogs opened later.
  queueCompleted_ = c.OnQueueCompleted.Subscribe(bind(&GDPRClientService::completeProcess));
  subs.push_back(c.OnTermOfServiceResult.Subscribe(bind(&GDPRClientService::OnTermOfServiceResult)));
  subs.push_back(c.OnConsentResult.Subscribe(bind(&GDPRClientService::OnConsentResult)));
  subs.push_back(c.OnShowMyData.Subscribe(bind(&GDPRClientService::OnShowMyData)));
  subs.push_back(c.OnConfirmation.Subscribe(bind(&GDPRClientService::OnConfirmation)));
  subs.push_back(c.OnRequestCode.Subscribe(bind(&GDPRClientService::OnRequestCode)));
  subs.push_back(c.OnRequestNewCode.Subscribe(bind(&GDPRClientService::OnRequestNewCode)));
  subs.push_back(c.OnShowMyDataRequest.Subscribe(bind(&GDPRClientService::OnShowMyDataRequest)));
  subs.push_back(c.OnDeleteDataRequest.Subscribe(bind(&GDPRClientService::OnDeleteDataRequest)));
  subs.push_back(c.OnDeleteDataConfirmedRequest.Subscribe(bind(&GDPRClientService::OnDeleteDataConfirmedRequest)));
  subs.push_back(
      c.OnConsentResultWithImmediateSync.Subscribe(bind(&GDPRClientService::OnConsentResultWithImmediateSync)));
  subs.push_back(c.OnShow.Subscribe(bind(&GDPRClientService::OnDialogShow)));
  subs.push_back(c.OnHide.Subscribe(bind(&GDPRClientService::OnDialogHide)));
  subs.push_back(c.OnPrivacyPolicyOpenRequest.Subscribe(bind(&GDPRClientService::OnPrivacyPolicyOpenRequest)));
  subs.push_back(c.OnTermsOfServiceOpenRequest.Subscribe(bind(&GDPRClientService::OnTermsOfServiceOpenRequest)));
  subs.push_back(c.OnDeletedDataResult.Subscribe(bind(&GDPRClientService::OnDeletedDataRequest)));
  subs.push_back(
      c.OnTarvellPrivacyPolicyOpenRequest.Subscribe(bind(&GDPRClientService::OnTarvellPrivacyPolicyOpenRequest)));
  subs.push_back(c.OnLegalAdsOpenRequest.Subscribe(bind(&GDPRClientService::OnLegalAdsOpenRequest)));
}

bool GDPRClientService::IsConsentDialogSkippingNeeded() const {
  auto skip = Context::Context::GetInstance().GetData<bool>(Consts::Context::NAME,
                                                            Consts::Context::KEY__SKIP_CONSENT_APPROVAL);
  // A context without this value means that the question is not skipped.
  return skip.value_or(false);
}

// Decides which dialogs are due and queues them, the notice before the consent question. It
// returns false when nothing is due or no controller exists, and the caller must not call Dequeue
// then. Boot uses it with the stored terms flag, OnApplicationPauseStatus with true.
bool GDPRClientService::buildDialogQueue(bool termsAccepted, ConsentStatus consentStatus) {
  GDPRDialogController* controller = dialogController();
  if (!controller) return false;
  bool showNotice = false;
  bool existingPlayer = false;
  // Two reasons lead to the notice: the terms were not accepted yet, or they were accepted but no
  // original locale is stored. The second marks an existing player, and the dialog is told so
  // through its option.
  if (!termsAccepted) {
    showNotice = true;
  } else if (originalLocale.empty()) {
    showNotice = true;
    existingPlayer = true;
  }
  bool showConsent = false;
  if (IsEEA(currentLocale)) {
    const bool showedOnce = ReadBool(Consts::PERSISTENCY__CONSENT_SHOWED_ONCE, false);
    const bool changed = isAdNetworksChanged();
    const bool firstTime = consentStatus == ConsentStatus::NO_RESPONSE;
    // A changed partner list asks again whatever was answered before. Otherwise the question needs
    // both a missing answer and no earlier showing: NO_RESPONSE with showedOnce true and an
    // unchanged list gives false.
    const bool wanted = changed || (firstTime && !showedOnce);
    logger.Debug(std::string("Consent Visibility Status Detection for EEA User: ") + TrueFalse(wanted) +
                 " (First Time = " + TrueFalse(firstTime) + ", Showed Once = " + TrueFalse(showedOnce) +
                 "), Is Ad Network List Changed : " + TrueFalse(changed));
    // The skip flag suppresses the consent question alone; a notice that is due is still shown.
    showConsent = wanted && !IsConsentDialogSkippingNeeded();
  }
  if (!showNotice && !showConsent) return false;
  auto& queue = controller->BuildQueue();
  if (showNotice) {
    queue.Add(DialogType::Notice, DialogOptionMap{{DialogOptions::EXISTING_PLAYER_FIRST_TIME_AFTER_CORVAXA,
                                                   existingPlayer}},
              nullptr);
    // Clearing the flag makes completeProcess post the acceptance for this player again, since it
    // posts when the terms are accepted but not marked as synced.
    if (existingPlayer)
      Write([](Database::IPersistencyService& db) {
        db.SetBool(Consts::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false, true);
      });
  }
  if (showConsent) queue.Add(DialogType::Consent, DialogOptionMap{{DialogOptions::SHOW_WITH_ALLOW_DENY, true}}, nullptr);
  return true;
}

bool GDPRClientService::InternetReachable() const {
  return Platform::Device::internetReachability() != Platform::NetworkReachability::NotReachable;
}

// Sets the values that requests have in common. AppID, AppVersion and Platform stay without a
// value when their getter throws, so a request can still be built before the app context exists.
// UserID is left as it was if there is no user service.
void GDPRClientService::Fill(GDPRBaseRequest& r) {
  GDPRBaseRequest* request = &r;
  request->AppID = AppValue([] { return Core::App::TGApp::AppID(); });
  request->AppVersion = AppValue([] { return Core::App::TGApp::AppVersion(); });
  request->Platform = AppValue([] { return Core::App::TGApp::PlatformStr(); });
  request->SDKVersion = Consts::SDK_VERSION;
  if (userService) request->UserID = userService->GetUserID();
  request->Language = Platform::SystemLanguageName(Platform::Device::systemLanguage());
}

// Ends the dialog phase: posts what the server has not confirmed, listens for a resume if the
// consent answer is still open, and announces the finished boot. It is reached from Boot, from the
// error path of Start and from a completed queue.
void GDPRClientService::completeProcess() {
  // A queue built later, on resume, must not run the end of the boot a second time.
  queueCompleted_.Cancel();
  // Offline or without a configured adapter nothing is posted. The synced flags stay as they are,
  // so a later run finds the same work to do.
  if (InternetReachable() && adapter_ && adapter_->IsConfigured()) {
    // With the terms confirmed, only the consent may be outstanding. Otherwise the acceptance is
    // posted first and the consent follows from its success callback, so on this path the server
    // has the terms before the consent. A failed post leaves the flag false.
    if (ReadBool(Consts::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false)) {
      syncConsentStatusIfNecessary();
    } else if (ReadBool(Consts::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, false)) {
      // Only an acceptance the player really gave is posted.
      std::weak_ptr<GDPRClientService> self = weak_from_this();
      adapter_->AcceptToS(
          MakeRequest<AcceptToSRESTRequest>(),
          [self](std::shared_ptr<Core::TGRESTBaseResponse>, const std::string&) {
            auto s = self.lock();
            if (!s) return;
            s->Write([](Database::IPersistencyService& db) {
              db.SetBool(Consts::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, true, true);
            });
            s->syncConsentStatusIfNecessary();
          },
          [self](std::shared_ptr<Core::TGRESTErrorResponse>, const std::string&) {
            if (auto s = self.lock()) s->logger.Warning("AcceptToSRESTRequest sync wasn't successfull.");
          });
    }
  }
  // Until the question has been shown and answered, a locale change may make it due, so the
  // service watches for the app coming back.
  if (!ReadBool(Consts::PERSISTENCY__CONSENT_SHOWED_ONCE, false) || GetConsentStatus() == ConsentStatus::NO_RESPONSE)
    subscribeApplicationPauseNotifier();
  // This flag keeps the boot event to a single dispatch, even if completeProcess is entered again.
  if (bootCompleted_) return;
  bootCompleted_ = true;
  // The event goes out on a later frame instead of from within this call, and the status is read
  // at that moment, not now.
  delayedActionWithRegularWait(0.0f, [](GDPRClientService& s) {
    const auto status = static_cast<int32_t>(s.GetConsentStatus());
    EventDispatcher::DispatchEvent(
        Consts::TGEvent::GDPR_BOOT_CHECKS_COMPLETE,
        EventPayload{{Consts::TGEvent::GDPR_BOOT_CHECKS_COMPLETE__PAYLOAD__CONCENT_STATUS, status},
                     {Consts::TGEvent::PAYLOAD__SDK_VERSION, std::string(Consts::SDK_VERSION)}});
  });
}

void GDPRClientService::syncConsentStatusIfNecessary() {
  // The flag is set by a successful post and cleared whenever the answer changes, so the same
  // answer is not posted again once it is confirmed.
  if (ReadBool(Consts::PERSISTENCY__CONSENT_STATUS_SYNCED, false)) return;
  const ConsentStatus status = GetConsentStatus();
  logger.Debug(std::string("[GDPR] Syncing Consent Status : ") + StatusName(status));
  // There is nothing to tell the server until the player has chosen one of the two answers.
  if (status == ConsentStatus::NO_RESPONSE || !adapter_) return;
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  const bool accept = status == ConsentStatus::ACCEPT;
  auto onSuccess = [self, accept](std::shared_ptr<Core::TGRESTBaseResponse>, const std::string&) {
    auto s = self.lock();
    if (!s) return;
    s->logger.Debug(accept ? "[GDPR] Accept Consent Sync Succeed" : "[GDPR] Deny Consent Sync Succeed");
    // Only a success marks the answer as synced; after an error the flag stays false and the next
    // call posts it again.
    s->Write([](Database::IPersistencyService& db) { db.SetBool(Consts::PERSISTENCY__CONSENT_STATUS_SYNCED, true, true); });
  };
  auto onError = [self, accept](std::shared_ptr<Core::TGRESTErrorResponse>, const std::string&) {
    if (auto s = self.lock()) s->logger.Warning(accept ? "AcceptConsent sync failed." : "DenyConsent sync failed.");
  };
  const std::string locale = ReadText(Consts::PERSISTENCY__LAST_LOCALE, "");
  if (accept) {
    auto request = MakeRequest<AcceptConsentRESTRequest>();
    request->Locale = locale;
    adapter_->AcceptConsent(request, onSuccess, onError);
  } else {
    auto request = MakeRequest<DenyConsentRESTRequest>();
    request->Locale = locale;
    adapter_->DenyConsent(request, onSuccess, onError);
  }
}

// ---- decisions ------------------------------------------------------------

void GDPRClientService::dispatchConsentChange(ConsentStatus status) {
  // The status travels as a 32-bit integer, just as in the boot event, so listeners can read both
  // in the same way.
  EventDispatcher::DispatchEvent(
      Consts::TGEvent::GDPR_CONSENT_CHANGED,
      EventPayload{{Consts::TGEvent::GDPR_CONSENT_CHANGED__PAYLOAD__CONCENT_STATUS, static_cast<int32_t>(status)},
                   {Consts::TGEvent::PAYLOAD__SDK_VERSION, std::string(Consts::SDK_VERSION)}});
}

void GDPRClientService::OnTermOfServiceResult(bool accepted) {
  // A refusal is never recorded as an acceptance.
  if (!accepted) return;
  // The acceptance is only stored here. The post to the server follows in completeProcess, which
  // reads this flag when the boot queue is done.
  Write([](Database::IPersistencyService& db) {
    db.SetBool(Consts::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, true, true);
  });
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__TOS_NOTICE, Funnel::STEP__ACCEPT);
}

// Takes the answer of the consent question. It is stored before the event goes out, so a listener
// that reads the status finds the new value. The synced flag is cleared because the server does
// not know this answer yet; at boot, completeProcess posts it after the queue.
void GDPRClientService::OnConsentResult(bool allowed) {
  const ConsentStatus status = allowed ? ConsentStatus::ACCEPT : ConsentStatus::DENY;
  Write([status](Database::IPersistencyService& db) {
    db.SetInt(Consts::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, static_cast<int32_t>(status), true);
    db.SetBool(Consts::PERSISTENCY__CONSENT_STATUS_SYNCED, false, true);
    db.SetBool(Consts::PERSISTENCY__CONSENT_SHOWED_ONCE, true, false);
  });
  // Remembers the partner list this answer was given for, which isAdNetworksChanged compares
  // against in later runs.
  setLastReadAdNetworks();
  dispatchConsentChange(status);
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__CONSENT_NOTICE, allowed ? Funnel::STEP__ACCEPT : Funnel::STEP__DENY);
  // Comes last, after the answer, its flags and the partner list have all been set.
  Write([](Database::IPersistencyService& db) { db.PersistData(); });
}

void GDPRClientService::OnConsentResultWithImmediateSync(bool changed, ConsentStatus status) {
  if (changed) {
    Write([status](Database::IPersistencyService& db) {
      // Has to be false before syncConsentStatusIfNecessary runs below, as that call returns at
      // once while the flag is true.
      db.SetBool(Consts::PERSISTENCY__CONSENT_STATUS_SYNCED, false, true);
      db.SetInt(Consts::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, static_cast<int32_t>(status), true);
    });
    dispatchConsentChange(status);
    syncConsentStatusIfNecessary();
    sendGDPRClientAnalyticsEvent(Funnel::TYPE__CHANGE_CONSENT_STATUS, status == ConsentStatus::ACCEPT
                                                                           ? Funnel::STEP__CONSENT_ON
                                                                           : Funnel::STEP__CONSENT_OFF);
  }
  // Sent whether or not the setting changed: a change produces two events, first on or off and
  // then OK, and an unchanged setting produces OK alone.
  sendGDPRClientAnalyticsEvent(Funnel::TYPE__CHANGE_CONSENT_STATUS, Funnel::STEP__OK);
}

void GDPRClientService::OnDialogShow(DialogType type) {
  switch (type) {
    case DialogType::Notice: sendGDPRClientAnalyticsEvent(Funnel::TYPE__TOS_NOTICE, Funnel::STEP__VISIBLE); break;
    case DialogType::Consent:
      sendGDPRClientAnalyticsEvent(Funnel::TYPE__CONSENT_NOTICE, Funnel::STEP__VISIBLE);
      break;
    case DialogType::PrivacySettings:
      sendGDPRClientAnalyticsEvent(Funnel::TYPE__PRIVACY_SETTINGS, Funnel::STEP__VISIBLE);
      break;
    case DialogType::ShowMyData:
      sendGDPRClientAnalyticsEvent(Funnel::TYPE__SHOW_MY_DATA, Funnel::STEP__VISIBLE);
      break;
    case DialogType::DeleteMyData:
      sendGDPRClientAnalyticsEvent(Funnel::TYPE__DELETE_MY_DATA, Funnel::STEP__VISIBLE);
      break;
    // The remaining dialog types, such as Error, send no event when they appear.
    default: break;
  }
}

void GDPRClientService::OnDialogHide(DialogType type, bool closeAction) {
  // A dialog hidden for another reason than its close action is not reported, so the close step
  // counts real closings.
  if (!closeAction) return;
  if (type == DialogType::Error) sendGDPRClientAnalyticsEvent(Funnel::TYPE__ERROR, Funnel::STEP__CLOSE);
  if (type == DialogType::PrivacySettings)
    sendGDPRClientAnalyticsEvent(Funnel::TYPE__PRIVACY_SETTINGS, Funnel::STEP__CLOSE);
}

// ---- ad partners ----------------------------------------------------------

void GDPRClientService::setLastReadAdNetworks() {
  // The raw text is stored, not a parsed list; isAdNetworksChanged parses it when it compares.
  const auto list = Platform::Resources::LoadText(Consts::Paths::NETWORK_LIST_FILE);
  if (!list) {
    logger.Debug("[GDPR] Network list is null");
    return;
  }
  logger.Debug("[GDPR] Last read ad network list saved");
  const std::string version = AppValue([] { return Core::App::TGApp::AppVersion(); }).value_or("");
  Write([&list, &version](Database::IPersistencyService& db) {
    db.SetString(Consts::PERSISTENCY__CONSENT_LAST_READ_AD_NETWORK_LIST, *list, false);
    db.SetString(Consts::PERSISTENCY__CONSENT_LAST_CHECKED_APP_VERSION_NETWORK_LIST, version, false);
  });
}

bool GDPRClientService::isAdNetworksChanged() {
  // Answers whether the partners differ from those of the last answer. Say the check was last
  // recorded for version 1.0 and the app is now 1.1: the lists are compared. If they match, 1.1 is
  // recorded and the next start returns at the first test. If they differ, the result is true on
  // each start until OnConsentResult saves the new list.
  const std::string version = AppValue([] { return Core::App::TGApp::AppVersion(); }).value_or("");
  const std::string checked = ReadText(Consts::PERSISTENCY__CONSENT_LAST_CHECKED_APP_VERSION_NETWORK_LIST, "");
  // A version that could not be read is "", and an empty record does not count as checked, so the
  // lists are compared in that case.
  if (!checked.empty() && checked == version) return false;
  const std::string stored = ReadText(Consts::PERSISTENCY__CONSENT_LAST_READ_AD_NETWORK_LIST, "");
  const auto resource = Platform::Resources::LoadText(Consts::Paths::NETWORK_LIST_FILE);
  if (!resource) {
    logger.Debug("[GDPR] Generated network list is null");
    // Without a readable current list there is nothing to compare, and the player is not asked
    // again on that ground.
    return false;
  }
  const auto current = AdNetworkList::FromJson(*resource);
  if (!current) {
    logger.Warning("[GDPR] The generated network list cannot be read");
    return false;
  }
  const auto last = stored.empty() ? std::nullopt : AdNetworkList::FromJson(stored);
  if (!last) {
    // A stored list that cannot be read counts as no list.
    logger.Debug("[GDPR] Last read network list is empty");
    // This is also the case of a new player, for whom no list has been saved yet.
    return true;
  }
  if (last->Equals(*current)) {
    // Records the version so that further starts of the same build skip the comparison. The stored
    // list needs no update, as it has the same entries.
    Write([&version](Database::IPersistencyService& db) {
      db.SetString(Consts::PERSISTENCY__CONSENT_LAST_CHECKED_APP_VERSION_NETWORK_LIST, version, false);
    });
    return false;
  }
  return true;
}

// ---- locale change on resume ---------------------------------------------

ApplicationPauseNotifier* GDPRClientService::getApplicationPauseNotifier() {
  // The cached reference is tried first; if its notifier is gone, the scene's root objects are
  // searched by name before a new one is made, which avoids a second notifier object.
  if (ApplicationPauseNotifier* cached = applicationPauseNotifier.get()) return cached;
  Platform::GameObject* object = nullptr;
  for (auto* root : Platform::Engine::Current().scene().roots())
    if (root->name() == APPLICATION_PAUSE_NOTIFIER_NAME) {
      object = root;
      break;
    }
  if (!object) {
    object = &Platform::GameObject::Create(APPLICATION_PAUSE_NOTIFIER_NAME);
    // Made here, it lives across scene changes, as the framework's own objects do.
    Platform::GameObject::DontDestroyOnLoad(object);
  }
  auto* notifier = object->GetComponent<ApplicationPauseNotifier>();
  // An object of that name may exist without the component, so it is added when missing.
  if (!notifier) notifier = &object->AddComponent<ApplicationPauseNotifier>();
  applicationPauseNotifier = notifier->ref<ApplicationPauseNotifier>();
  return notifier;
}

void GDPRClientService::subscribeApplicationPauseNotifier() {
  // Both conditions count: if the notifier was destroyed after the first subscription, its
  // listener went with it and a new one is needed.
  if (pauseSubscribed_ && applicationPauseNotifier.get()) return;
  ApplicationPauseNotifier* notifier = getApplicationPauseNotifier();
  std::weak_ptr<GDPRClientService> self = weak_from_this();
  notifier->OnApplicationPauseStatus.Add(
      [self](bool paused) {
        if (auto s = self.lock()) s->OnApplicationPauseStatus(paused);
      },
      ::ListenerKey(this, "OnApplicationPauseStatus"));
  pauseSubscribed_ = true;
}

void GDPRClientService::OnApplicationPauseStatus(bool pauseStatus) {
  // Only the return to the foreground matters, since the device language can have changed while
  // the app was away.
  if (pauseStatus) return;
  const std::string locale = Core::AppSettings::CurrentLocale();
  if (locale == currentLocale) return;
  // The old value has to be moved before it is overwritten: going from "de_DE" to "en_US" leaves
  // "de_DE" as original and "en_US" as current.
  originalLocale = currentLocale;
  currentLocale = locale;
  Write([this](Database::IPersistencyService& db) {
    db.SetString(Consts::PERSISTENCY__LAST_LOCALE, currentLocale, false);
    db.SetString(Consts::PERSISTENCY__ORIGINAL_LOCALE, originalLocale, false);
  });
  // Terms are passed as accepted and originalLocale now holds the previous locale, so unless that
  // was empty, no notice is queued and only the consent question can come up. Without a controller
  // the result is false and Dequeue is not reached.
  if (buildDialogQueue(true, GetConsentStatus())) dialogController()->Dequeue();
}

// ---- analytics and deferred steps ------------------------------------------

void GDPRClientService::sendGDPRClientAnalyticsEvent(const std::string& type, const std::string& step) {
  // Analytics is optional: the step is logged as failed and dropped, while the decision that led
  // here stands.
  if (!analyticsService) {
    logger.Critical("Service dependency did not work");
    return;
  }
  Analytics::AnalyticsParameters data;
  data.insert_or_assign(Funnel::KEY__TYPE, type);
  data.insert_or_assign(Funnel::KEY__STEP, step);
  data.insert_or_assign(Funnel::KEY__SDK_VERSION, std::string(Consts::SDK_VERSION));
  analyticsService->TrackEvent(Funnel::EVENT_NAME, data);
}

void GDPRClientService::delayedActionWithRegularWait(float seconds, std::function<void(GDPRClientService&)> action) {
  // Handing the coroutine to the scene attachment lets it run on after this call returns; it gets
  // a weak pointer, so a pending step does not keep the service alive.
  SceneAttach::SceneAttachment::AttachTask(WaitThen(seconds, weak_from_this(), std::move(action)));
}

void GDPRClientService::ShowLater(DialogType type, OptionalDialogOptions options) {
  // Zero seconds means the next frame. The type and options are copied into the action, and the
  // controller is looked up when it runs, because it may be gone by then.
  delayedActionWithRegularWait(0.0f, [type, options](GDPRClientService& s) {
    if (GDPRDialogController* c = s.dialogController()) c->ShowDialog(type, options, nullptr);
  });
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
