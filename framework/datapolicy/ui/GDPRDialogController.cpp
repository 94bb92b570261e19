/*
 * Keeps one data-policy dialog current at a time and reports what the player does with it as
 * events. ShowDialog looks the panel up by type, lets the dialog prepare itself, then switches on
 * the root and raises OnShow. A dialog ends through one of the HideDialogWith methods, which raise
 * their result event first and then call HideDialog. That clears the current dialog and takes the
 * next entry from the queue, so a chain of dialogs drives itself. The root object is shared with
 * the loading spinner, and each side leaves it on while the other needs it.
 */
#include "framework/datapolicy/ui/GDPRDialogController.h"

#include <stdexcept>

#include "platform/scene/Engine.h"

namespace TarvellGames::Framework::Services::DataPolicy {

const char* DialogTypeName(DialogType type) {
  switch (type) {
    case DialogType::None: return "None";
    case DialogType::Notice: return "Notice";
    case DialogType::Consent: return "Consent";
    case DialogType::PrivacySettings: return "PrivacySettings";
    case DialogType::ShowMyData: return "ShowMyData";
    case DialogType::Confirmation: return "Confirmation";
    case DialogType::Success: return "Success";
    case DialogType::DeleteMyData: return "DeleteMyData";
    case DialogType::DeleteMyDataConfirmation: return "DeleteMyDataConfirmation";
    case DialogType::DeletedData: return "DeletedData";
    case DialogType::Error: return "Error";
  }
  // Reached only by a value outside the enumerators, such as a number cast to DialogType.
  return "None";
}

namespace {
// Gives null both for absent options and for a missing key. The pointer leads into the caller's
// map, so it is valid only as long as that map is unchanged.
const std::any* Find(const OptionalDialogOptions& options, DialogOptions key) {
  if (!options) return nullptr;
  auto it = options->find(key);
  return it == options->end() ? nullptr : &it->second;
}
}  // namespace

// The pointer form of any_cast yields null on a type mismatch instead of throwing. The stored type
// must be exactly bool: an int 1 under the key reads as false.
bool OptionBool(const OptionalDialogOptions& options, DialogOptions key) {
  const std::any* v = Find(options, key);
  const bool* b = v ? std::any_cast<bool>(v) : nullptr;
  return b && *b;
}

// Only a stored std::string counts. A bare string literal put into the options is held as const
// char* and comes back as nullopt.
std::optional<std::string> OptionText(const OptionalDialogOptions& options, DialogOptions key) {
  const std::any* v = Find(options, key);
  const std::string* s = v ? std::any_cast<std::string>(v) : nullptr;
  if (!s) return std::nullopt;
  return *s;
}

// Accepts the status either as the enum or as an int32_t; a missing key or another type reads as
// NO_RESPONSE. The number is cast as it stands, so it has to be a valid status value.
ConsentStatus OptionStatus(const OptionalDialogOptions& options, DialogOptions key) {
  const std::any* v = Find(options, key);
  if (!v) return ConsentStatus::NO_RESPONSE;
  if (const auto* s = std::any_cast<ConsentStatus>(v)) return *s;
  if (const auto* i = std::any_cast<int32_t>(v)) return static_cast<ConsentStatus>(*i);
  return ConsentStatus::NO_RESPONSE;
}

// With a callback, the entry's type is just its label in the queue, and the callback decides what
// to show. Otherwise the entry replays a normal ShowDialog call with its stored arguments.
void GDPRDialogController::QueueStack::Show(GDPRDialogController& controller) const {
  if (callback_) {
    callback_(controller);
    return;
  }
  controller.ShowDialog(type_, options_, onLoad_);
}

GDPRDialogController::DialogQueue& GDPRDialogController::DialogQueue::Add(DialogType type,
                                                                          OptionalDialogOptions options,
                                                                          Action onLoad) {
  stack_.emplace_back(type, std::move(options), std::move(onLoad));
  return *this;
}
GDPRDialogController::DialogQueue& GDPRDialogController::DialogQueue::Add(
    DialogType type, std::function<void(GDPRDialogController&)> callback) {
  stack_.emplace_back(type, std::move(callback));
  return *this;
}
// Puts the entry ahead of those waiting, where Add puts it behind them. Promoting A and then B
// therefore shows B first.
GDPRDialogController::DialogQueue& GDPRDialogController::DialogQueue::Promote(DialogType type,
                                                                              OptionalDialogOptions options,
                                                                              Action onLoad) {
  stack_.emplace_front(type, std::move(options), std::move(onLoad));
  return *this;
}
GDPRDialogController::DialogQueue& GDPRDialogController::DialogQueue::Promote(
    DialogType type, std::function<void(GDPRDialogController&)> callback) {
  stack_.emplace_front(type, std::move(callback));
  return *this;
}

DialogType GDPRDialogController::DialogQueue::DequeueAndShow() {
  if (stack_.empty()) return DialogType::None;
  // The entry is moved out and removed before it is shown, because showing runs callbacks that may
  // add, promote or dequeue entries themselves.
  QueueStack entry = std::move(stack_.front());
  stack_.pop_front();
  entry.Show(dialogController_);
  return entry.Type();
}

std::vector<DialogType> GDPRDialogController::DialogQueue::Types() const {
  std::vector<DialogType> out;
  for (const auto& e : stack_) out.push_back(e.Type());
  return out;
}

void GDPRDialogController::Bind() {
  // Relies on the enumerators being consecutive, with Notice first and Error last; one added
  // outside that range would never get its controller. Types without a dialog are skipped.
  for (int t = static_cast<int>(DialogType::Notice); t <= static_cast<int>(DialogType::Error); ++t)
    if (IGDPRControllerAware* dialog = DialogOf(static_cast<DialogType>(t))) dialog->SetGDPRDialogController(this);
}

void GDPRDialogController::SetClientService(GDPRClientService* service) {
  // Checked before the assignment, so a rejected call leaves the earlier service in place.
  if (!service) throw std::invalid_argument("Value cannot be null. (Parameter 'clientService')");
  clientService_ = service;
}

// Null covers three cases: no map entry for the type, an object that no longer exists, and an
// object without a dialog component.
IGDPRControllerAware* GDPRDialogController::DialogOf(DialogType type) const {
  auto it = dialogs.find(type);
  if (it == dialogs.end()) return nullptr;
  Platform::GameObject* object = it->second.get();
  return object ? object->GetComponent<IGDPRControllerAware>() : nullptr;
}

void GDPRDialogController::ShowDialog(DialogType type, OptionalDialogOptions options, Action onLoad) {
  // Asking for the dialog that is already current does nothing: the new options are dropped and
  // onLoad does not run.
  if (type == currentDialogType_) return;
  // A dialog replaced this way is simply switched off. It is not asked through RequestHide, OnHide
  // is not raised and the queue does not advance.
  if (Platform::GameObject* current = currentDialog_.get()) current->SetActive(false);
  currentDialog_.reset();
  currentDialogType_ = DialogType::None;

  auto it = dialogs.find(type);
  Platform::GameObject* object = it == dialogs.end() ? nullptr : it->second.get();
  currentDialog_ = object ? object->ref() : Platform::Ref<Platform::GameObject>();
  currentDialogType_ = type;
  // Kept so that PutCurrentIntoQueue and PromoteCurrentIntoQueue can queue this same showing
  // again.
  currentDialogOptions_ = options;
  currentDialogOnLoad_ = onLoad;
  IGDPRControllerAware* dialog = object ? object->GetComponent<IGDPRControllerAware>() : nullptr;
  if (!dialog) {
    // Nothing can be shown for this type: nothing counts as shown.
    currentDialog_.reset();
    currentDialogType_ = DialogType::None;
    return;
  }
  if (!dialog->RequestShow(options)) return;
  // The root may be off, either from Build or from the last HideDialog, and the dialog would stay
  // invisible below it. onLoad runs next, ahead of the OnShow listeners.
  gameObject().SetActive(true);
  if (onLoad) onLoad();
  OnShow.Invoke(dialog->GetDialogType());
}

void GDPRDialogController::HideDialog(bool closeAction) {
  if (currentDialogType_ == DialogType::None) return;
  Platform::GameObject* object = currentDialog_.get();
  IGDPRControllerAware* dialog = object ? object->GetComponent<IGDPRControllerAware>() : nullptr;
  // A dialog can refuse to close; it then stays current, no event is raised and the queue waits.
  if (dialog && !dialog->RequestHide()) return;
  const DialogType type = dialog ? dialog->GetDialogType() : currentDialogType_;
  // Raised while the dialog is still current, so a listener can still put it back into the queue,
  // and entries added here are seen by the Dequeue below.
  OnHide.Invoke(type, closeAction);
  if (!IsLoading()) gameObject().SetActive(false);
  // The current dialog must be cleared before Dequeue. With two Error entries in a row, ShowDialog
  // would otherwise take the second for the one already showing and ignore it.
  currentDialog_.reset();
  currentDialogType_ = DialogType::None;
  Dequeue();
}

// OnQueueCompleted needs a queue that exists and has run empty; without BuildQueue nothing is
// raised. With one entry waiting, closing the current dialog shows it, and closing that one raises
// the event.
DialogType GDPRDialogController::Dequeue() {
  if (!queue_) return DialogType::None;
  const DialogType shown = queue_->DequeueAndShow();
  if (shown != DialogType::None) return shown;
  OnQueueCompleted.Invoke();
  return DialogType::None;
}

// Creates the queue on first use and afterwards returns the same one with its entries, so calling
// it again does not start afresh.
GDPRDialogController::DialogQueue& GDPRDialogController::BuildQueue() {
  if (!queue_) queue_ = std::make_unique<DialogQueue>(*this);
  return *queue_;
}

void GDPRDialogController::PutCurrentIntoQueue() {
  BuildQueue().Add(currentDialogType_, currentDialogOptions_, currentDialogOnLoad_);
}

// Call this while the dialog is still current, then show another. For example, with Consent
// showing, promote it and show Error: when Error closes, Dequeue brings Consent back with its old
// options.
void GDPRDialogController::PromoteCurrentIntoQueue() {
  BuildQueue().Promote(currentDialogType_, currentDialogOptions_, currentDialogOnLoad_);
}

bool GDPRDialogController::IsLoading() const {
  const Platform::GameObject* spinner = loadingIndicator.get();
  return spinner && spinner->activeSelf();
}

// Calls are not counted, so a single HideLoading ends any number of these.
void GDPRDialogController::ShowLoading() {
  gameObject().SetActive(true);
  if (Platform::GameObject* spinner = loadingIndicator.get()) spinner->SetActive(true);
}

void GDPRDialogController::HideLoading() {
  if (Platform::GameObject* spinner = loadingIndicator.get()) spinner->SetActive(false);
  // The root goes off only if no dialog is current; HideDialog makes the matching check on the
  // spinner, so whichever ends last switches it off.
  if (currentDialogType_ == DialogType::None) gameObject().SetActive(false);
}

// The open requests only raise an event and leave the dialog up; from tells listeners which dialog
// the request came from.
void GDPRDialogController::HandleTermsOfServiceOpenRequest(DialogType from) { OnTermsOfServiceOpenRequest.Invoke(from); }
void GDPRDialogController::HandlePrivacyPolicyOpenRequest(DialogType from) { OnPrivacyPolicyOpenRequest.Invoke(from); }
void GDPRDialogController::HandleTarvellPrivacyPolicyOpenRequest(DialogType from) {
  OnTarvellPrivacyPolicyOpenRequest.Invoke(from);
}
void GDPRDialogController::HandleLegalAdsOpenRequest(DialogType from) { OnLegalAdsOpenRequest.Invoke(from); }

void GDPRDialogController::HideDialogWithTermsOfServiceResult(bool accepted) {
  // The result goes out before the hide, here and in the methods below, so that a listener can
  // queue a follow-up which HideDialog then shows. A listener should queue it and not call
  // ShowDialog, because the HideDialog that follows acts on whatever is current by then.
  OnTermOfServiceResult.Invoke(accepted);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithConsentResult(bool allowed) {
  OnConsentResult.Invoke(allowed);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithConsentResultWithImmediateSync(bool changed, ConsentStatus status) {
  OnConsentResultWithImmediateSync.Invoke(changed, status);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithShowMyDataResult(const std::optional<std::string>& email) {
  OnShowMyData.Invoke(email);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithConfirmationResult(const std::string& email, const std::string& code) {
  OnConfirmation.Invoke(email, code);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithEnterCodeRequest(const std::optional<std::string>& email) {
  OnRequestCode.Invoke(email);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithNewCodeRequest(const std::string& email) {
  OnRequestNewCode.Invoke(email);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithShowMyDataRequest() {
  OnShowMyDataRequest.Invoke();
  HideDialog(false);
}
// Raises the confirmed event, whereas the similarly named RequestResult method below raises
// OnDeleteDataRequest; keep the two apart when wiring callers.
void GDPRDialogController::HideDialogWithDeleteMyDataResult(bool confirmed) {
  OnDeleteDataConfirmedRequest.Invoke(confirmed);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithDeleteMyDataRequestResult(bool confirmed) {
  OnDeleteDataRequest.Invoke(confirmed);
  HideDialog(false);
}
void GDPRDialogController::HideDialogWithDeletedDataResult() {
  OnDeletedDataResult.Invoke();
  HideDialog(false);
}

void LoadingIndicator::Update() {
  auto& t = gameObject().transform();
  // Scaling by the frame time keeps the turning rate independent of the frame rate: a speed of 180
  // gives steps of 3 at 60 frames a second and 6 at 30.
  t.setLocalRotation(t.localRotation() - speed * Platform::Engine::Current().time().deltaTime);
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
