/*
 * Builds the consent UI in code: Build takes one root object and hangs every panel, widget and
 * handler below it. Small helpers create the widgets and return refs, which Build stores in the
 * fields of the dialog component that will drive them. Each finished panel goes into the
 * controller's dialogs map under its DialogType, the only route by which the controller finds it.
 * The map therefore has to be full before Bind runs at the end. Register builds nothing itself; it
 * hands Build to the platform's template table.
 */
#include "framework/datapolicy/ui/GDPRCanvas.h"

#include <string>

#include "framework/datapolicy/ui/Dialogs.h"
#include "framework/datapolicy/ui/GDPRDialogController.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {

using Platform::GameObject;
using Platform::Vector2;
namespace UI = Platform::UI;

// The dialogs' colours: a light panel with dark text, buttons in a strong
// colour with dark captions, and a white well behind long texts and fields.
const Platform::Color kPanel{0.98f, 0.95f, 0.88f, 1.0f};
const Platform::Color kWell{1.0f, 1.0f, 1.0f, 1.0f};
const Platform::Color kInk{0.13f, 0.12f, 0.11f, 1.0f};
const Platform::Color kButton{0.96f, 0.66f, 0.22f, 1.0f};
// Used for the accept buttons; kQuiet below is for deny, cancel and the consent status switch, and
// kClose for the X button.
const Platform::Color kAccept{0.45f, 0.78f, 0.38f, 1.0f};
const Platform::Color kQuiet{0.78f, 0.76f, 0.72f, 1.0f};
const Platform::Color kClose{0.86f, 0.32f, 0.26f, 1.0f};
const Platform::Color kError{0.75f, 0.12f, 0.1f, 1.0f};

// A child centred on its parent at an offset, of a given size.
GameObject& Box(GameObject& parent, const std::string& name, Vector2 offset, Vector2 size) {
  // With both anchors on the parent's centre, sizeDelta is the box's full size and the offset runs
  // from that centre, y upwards. For example, the notice's accept button is 110 high at y -260 in
  // a 700 high panel, so its lower edge lies at -315, 35 above the panel's edge at -350.
  GameObject& o = GameObject::Create(name, &parent);
  auto& rect = UI::RectTransform::Of(o);
  rect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.setSizeDelta(size);
  rect.setAnchoredPosition(offset);
  return o;
}

// Makes the object fill its parent. The anchors sit on opposite corners, where sizeDelta is the
// difference from the parent's size, so zero keeps the two equal even when the parent is resized.
void Stretch(GameObject& o) {
  auto& rect = UI::RectTransform::Of(o);
  rect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect.setSizeDelta({0.0f, 0.0f});
  rect.setAnchoredPosition({0.0f, 0.0f});
}

// Rich text in a fixed box. Setting links adds the handler that turns clicks on link tags into
// controller requests, so pass true for a text that carries such tags. The label must sit below a
// dialog object, because the handler works with the dialog above it.
Platform::Ref<UI::RichText> Label(GameObject& parent, const std::string& name, Vector2 offset, Vector2 size,
                                  int fontSize = 36, bool links = false) {
  GameObject& o = Box(parent, name, offset, size);
  auto& text = o.AddComponent<UI::RichText>();
  text.fontSize = fontSize;
  text.color = kInk;
  if (links) o.AddComponent<TextClickHandler>();
  return text.ref<UI::RichText>();
}

// Gives a plain Text, which is what the dialogs' error and status fields hold, and not a RichText.
// The font starts at 30 and may shrink to 16, so that a long message still fits its box.
Platform::Ref<UI::Text> PlainLabel(GameObject& parent, const std::string& name, Vector2 offset, Vector2 size,
                                   const Platform::Color& color = kInk) {
  GameObject& o = Box(parent, name, offset, size);
  auto& text = o.AddComponent<UI::Text>();
  text.fontSize = 30;
  text.color = color;
  text.alignment = UI::TextAnchor::MiddleCenter;
  text.resizeTextForBestFit = true;
  text.resizeTextMinSize = 16;
  text.resizeTextMaxSize = 30;
  return text.ref<UI::Text>();
}

// The image is the button's visible body and the caption is a child stretched over it. SetCaption
// writes to the first text below the button, so another text must not be placed ahead of this one.
Platform::Ref<UI::Button> MakeButton(GameObject& parent, const std::string& name, Vector2 offset,
                                     Vector2 size = {360.0f, 110.0f}, const Platform::Color& color = kButton) {
  GameObject& o = Box(parent, name, offset, size);
  o.AddComponent<UI::Image>().color = color;
  auto& button = o.AddComponent<UI::Button>();
  GameObject& caption = GameObject::Create("Text", &o);
  Stretch(caption);
  auto& text = caption.AddComponent<UI::Text>();
  text.fontSize = 36;
  text.color = kInk;
  text.alignment = UI::TextAnchor::MiddleCenter;
  // Translated captions differ in length; best fit lets the font go from 36 down to 16 to keep a
  // long one inside the button.
  text.resizeTextForBestFit = true;
  text.resizeTextMinSize = 16;
  text.resizeTextMaxSize = 36;
  // The caption covers the whole button, so it is taken out of raycasts and a press lands on the
  // button's own image.
  text.raycastTarget = false;
  return button.ref<UI::Button>();
}

Platform::Ref<UI::Button> CloseButton(GameObject& dialog, Vector2 offset = {400.0f, 500.0f}) {
  auto button = MakeButton(dialog, "CloseButton", offset, {90.0f, 90.0f}, kClose);
  // The true argument includes inactive objects in the search. The panel is already switched off
  // when its close button is built, so a search of active objects alone could miss the caption.
  if (auto* b = button.get())
    if (auto* text = b->gameObject().GetComponentInChildren<UI::Text>(true)) text->text = "X";
  return button;
}

Platform::Ref<UI::InputField> Field(GameObject& parent, const std::string& name, Vector2 offset) {
  GameObject& o = Box(parent, name, offset, {760.0f, 110.0f});
  o.AddComponent<UI::Image>().color = kWell;
  auto& field = o.AddComponent<UI::InputField>();
  GameObject& text = GameObject::Create("Text", &o);
  Stretch(text);
  auto& label = text.AddComponent<UI::Text>();
  label.raycastTarget = false;
  label.fontSize = 36;
  label.color = kInk;
  label.alignment = UI::TextAnchor::MiddleLeft;
  // Links the field to the label that shows the typed text; until this line the label is just a
  // child object.
  field.textComponent = label.ref<UI::Text>();
  return field.ref<UI::InputField>();
}

// The dialog panel: a background image, inactive until shown.
GameObject& Panel(GameObject& root, const std::string& name, float height = 1100.0f) {
  GameObject& o = Box(root, name, {0.0f, 0.0f}, {900.0f, height});
  o.AddComponent<UI::Image>().color = kPanel;
  // Switched off before Build adds the dialog component and fills its refs. The creation step that
  // wires the buttons belongs to the first showing, and by then the refs are set.
  o.SetActive(false);
  return o;
}

// A body text that may be longer than the panel: the label is the content of
// a scroll view, anchored at its top.
Platform::Ref<UI::RichText> ScrollingBody(GameObject& dialog, const std::string& name, Vector2 offset, Vector2 size) {
  GameObject& view = Box(dialog, name + "Scroll", offset, size);
  view.AddComponent<UI::Image>().color = kWell;
  auto& scroll = view.AddComponent<UI::ScrollRect>();
  GameObject& body = GameObject::Create(name, &view);
  auto& rect = UI::RectTransform::Of(body);
  // The content hangs from the view's top edge and follows its width: with -20 in sizeDelta.x, an
  // 820 wide view holds an 800 wide text. Because the pivot is at the top too, a new height moves
  // only the lower edge. A 2000 high text in an 820 high view would start at its first line and
  // run 1180 below the view.
  rect.setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  rect.setPivot({0.5f, 1.0f});
  // The view's own height is only a starting value; a longer text needs a larger one before it can
  // be scrolled to its end.
  rect.setSizeDelta({-20.0f, size.y});
  rect.setAnchoredPosition({0.0f, 0.0f});
  scroll.content = rect.ref<UI::RectTransform>();
  scroll.horizontal = false;
  auto& text = body.AddComponent<UI::RichText>();
  text.fontSize = 30;
  text.color = kInk;
  body.AddComponent<TextClickHandler>();
  return text.ref<UI::RichText>();
}

// Each dialog goes through the same steps: make the panel, add its component, fill the component's
// refs, enter the panel in controller.dialogs. A dialog that misses the last step cannot be shown,
// since ShowDialog finds nothing for its type.
void Build(GameObject& root) {
  Stretch(root);
  root.AddComponent<UI::Canvas>().sortingOrder = 1000;
  auto& scaler = root.AddComponent<UI::CanvasScaler>();
  scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // The sizes and offsets below are in these units and not in screen pixels: a 900 wide panel
  // leaves 90 free on either side of the 1080 width. The match of 0.5 weighs width and height
  // equally on screens of another shape.
  scaler.referenceResolution = {1080.0f, 1920.0f};
  scaler.matchWidthOrHeight = 0.5f;
  auto& controller = root.AddComponent<GDPRDialogController>();

  GameObject& overlay = GameObject::Create("Overlay", &root);
  Stretch(overlay);
  overlay.AddComponent<UI::Image>().color = Platform::Color{0.0f, 0.0f, 0.0f, 0.6f};
  controller.overlay = overlay.ref();

  {
    GameObject& d = Panel(root, "NoticeDialog", 700.0f);
    auto& c = d.AddComponent<NoticeDialog>();
    c.logo = Box(d, "Logo", {0.0f, 220.0f}, {300.0f, 150.0f}).AddComponent<UI::Image>().ref<UI::Image>();
    if (auto* logo = c.logo.get()) logo->color = kButton;
    c.noticeTitle = Label(d, "Title", {0.0f, 100.0f}, {800.0f, 80.0f}, 48);
    c.noticeBody = Label(d, "Body", {0.0f, -50.0f}, {800.0f, 220.0f}, 30, true);
    if (auto* t = c.noticeTitle.get()) t->text = "Notice";
    // The link ids must stay among those TextClickHandler routes, here "tosLink" and
    // "privacyPolicyLink". The inner colour tags cover just the links, and the text after them
    // returns to the outer grey.
    if (auto* b = c.noticeBody.get())
      b->text =
          "<color=#91959D>By tapping ACCEPT you agree to Corvaxa's <color=#1078FC><b><link=\"tosLink\">Terms of "
          "Service</link></b></color> and acknowledge Corvaxa's <color=#1078FC><b><link=\"privacyPolicyLink\">"
          "Privacy Policy</link></b></color> applies.</color>";
    c.acceptButton = MakeButton(d, "AcceptButton", {0.0f, -260.0f}, {360.0f, 110.0f}, kAccept);
    controller.dialogs[DialogType::Notice] = d.ref();
  }
  {
    GameObject& d = Panel(root, "ConsentDialog", 1300.0f);
    auto& c = d.AddComponent<ConsentDialog>();
    c.consentTitle = Label(d, "Title", {0.0f, 560.0f}, {800.0f, 80.0f}, 48);
    c.consentBody = ScrollingBody(d, "Body", {0.0f, 80.0f}, {820.0f, 820.0f});
    // Both footers occupy the same rectangle, so only one may be active at a time; otherwise the
    // accept and deny buttons would overlap the status switch and the OK button.
    GameObject& allowDeny = Box(d, "FooterAllowDeny", {0.0f, -520.0f}, {860.0f, 140.0f});
    c.footerAllowDeny = allowDeny.ref();
    c.acceptButton = MakeButton(allowDeny, "AcceptButton", {-210.0f, 0.0f}, {360.0f, 110.0f}, kAccept);
    c.denyButton = MakeButton(allowDeny, "DenyButton", {210.0f, 0.0f}, {360.0f, 110.0f}, kQuiet);
    GameObject& ok = Box(d, "FooterOk", {0.0f, -520.0f}, {860.0f, 140.0f});
    c.footerOk = ok.ref();
    GameObject& status = Box(ok, "ConsentStatus", {-240.0f, 0.0f}, {300.0f, 100.0f});
    status.AddComponent<UI::Image>().color = kQuiet;
    auto& toggle = status.AddComponent<UI::Toggle>();
    c.consentChangeStatusButton = toggle.ref<UI::Toggle>();
    c.consentStatusTitle = PlainLabel(status, "StatusLabel", {0.0f, 0.0f}, {300.0f, 100.0f});
    c.okButton = MakeButton(ok, "OkButton", {210.0f, 0.0f});
    controller.dialogs[DialogType::Consent] = d.ref();
  }
  {
    // Built at the taller height, which has room for all five rows. They are 100 apart, from 140
    // down to -260, so the last one ends at -305, inside the panel's edge at -323.5.
    // HEIGHT_WITHOUT_CONSENT is smaller by exactly one such row, 547 against 647.
    GameObject& d = Panel(root, "PrivacySettingsDialog", PrivacySettingsDialog::HEIGHT_WITH_CONSENT);
    auto& c = d.AddComponent<PrivacySettingsDialog>();
    c.logo = Box(d, "Logo", {0.0f, 250.0f}, {300.0f, 100.0f}).AddComponent<UI::Image>().ref<UI::Image>();
    if (auto* logo = c.logo.get()) logo->color = kButton;
    c.termsOfServiceButton = MakeButton(d, "TermsOfServiceButton", {0.0f, 140.0f}, {700.0f, 90.0f});
    c.privacySettingsButton = MakeButton(d, "PrivacyPolicyButton", {0.0f, 40.0f}, {700.0f, 90.0f});
    c.changeConsentStatusButton = MakeButton(d, "ChangeConsentStatusButton", {0.0f, -60.0f}, {700.0f, 90.0f});
    c.deleteMyDataButton = MakeButton(d, "DeleteMyDataButton", {0.0f, -160.0f}, {700.0f, 90.0f});
    c.showMyDataButton = MakeButton(d, "ShowMyDataButton", {0.0f, -260.0f}, {700.0f, 90.0f});
    c.closeButton = CloseButton(d, {400.0f, 270.0f});
    controller.dialogs[DialogType::PrivacySettings] = d.ref();
  }
  {
    GameObject& d = Panel(root, "ShowMyDataDialog");
    auto& c = d.AddComponent<ShowMyDataDialog>();
    c.showMyDataTitle = Label(d, "Title", {0.0f, 420.0f}, {800.0f, 80.0f}, 48);
    c.showMyDataBody = Label(d, "Body", {0.0f, 220.0f}, {800.0f, 260.0f}, 30);
    c.emailTitle = Label(d, "EmailTitle", {0.0f, 40.0f}, {760.0f, 60.0f}, 30);
    c.inputField = Field(d, "EmailInput", {0.0f, -60.0f});
    // Sits 5 units under the field, whose lower edge is at -115 while this label begins at -120.
    // Keep that pairing when moving either one.
    c.errorMessage = PlainLabel(d, "ErrorMessage", {0.0f, -150.0f}, {760.0f, 60.0f}, kError);
    c.enterCodeButton = MakeButton(d, "EnterCodeButton", {-210.0f, -400.0f});
    c.submitButton = MakeButton(d, "SubmitButton", {210.0f, -400.0f});
    c.closeButton = CloseButton(d);
    controller.dialogs[DialogType::ShowMyData] = d.ref();
  }
  {
    GameObject& d = Panel(root, "ConfirmationDialog");
    auto& c = d.AddComponent<ConfirmationDialog>();
    c.confirmationTitle = Label(d, "Title", {0.0f, 420.0f}, {800.0f, 80.0f}, 48);
    c.confirmationBody = Label(d, "Body", {0.0f, 200.0f}, {800.0f, 320.0f}, 30);
    c.codeTitle = Label(d, "CodeTitle", {0.0f, 0.0f}, {760.0f, 60.0f}, 30);
    c.inputField = Field(d, "CodeInput", {0.0f, -100.0f});
    c.errorMessage = PlainLabel(d, "ErrorMessage", {0.0f, -190.0f}, {760.0f, 60.0f}, kError);
    c.requestNewCodeButton = MakeButton(d, "RequestNewCodeButton", {-210.0f, -400.0f});
    c.submitButton = MakeButton(d, "SubmitButton", {210.0f, -400.0f});
    c.closeButton = CloseButton(d);
    controller.dialogs[DialogType::Confirmation] = d.ref();
  }
  // Shared layout for the three dialogs with a single OK button. Their text fields have different
  // names and no common base that declares them, so the fields come in as generic references and
  // the assignments here write straight into the dialog.
  auto message = [&](const char* name, auto& dialog, auto& title, auto& body, auto& okButton, DialogType type) {
    GameObject& d = dialog.gameObject();
    title = Label(d, "Title", {0.0f, 300.0f}, {800.0f, 80.0f}, 48);
    body = Label(d, "Body", {0.0f, 50.0f}, {800.0f, 360.0f}, 30);
    okButton = MakeButton(d, "OkButton", {0.0f, -350.0f});
    controller.dialogs[type] = d.ref();
    (void)name;
  };
  {
    auto& c = Panel(root, "SuccessDialog", 900.0f).AddComponent<SuccessDialog>();
    message("SuccessDialog", c, c.successTitle, c.successBody, c.okButton, DialogType::Success);
  }
  {
    auto& c = Panel(root, "DeletedDataDialog", 900.0f).AddComponent<DeletedDataDialog>();
    message("DeletedDataDialog", c, c.deletedDataTitle, c.deletedDataBody, c.okButton, DialogType::DeletedData);
  }
  {
    auto& c = Panel(root, "ErrorDialog", 900.0f).AddComponent<ErrorDialog>();
    message("ErrorDialog", c, c.errorTitle, c.errorBody, c.okButton, DialogType::Error);
  }
  // The two delete dialogs inherit the same fields from DeleteDialogBase, so a base reference is
  // enough here and no generic parameters are needed.
  auto deletion = [&](const char* name, DeleteDialogBase& c, DialogType type) {
    GameObject& d = c.gameObject();
    c.title = Label(d, "Title", {0.0f, 380.0f}, {800.0f, 100.0f}, 44);
    c.body = Label(d, "Body", {0.0f, 180.0f}, {800.0f, 240.0f}, 30);
    c.confirmationBody = Label(d, "ConfirmationBody", {0.0f, -40.0f}, {800.0f, 120.0f}, 32);
    c.yesButton = MakeButton(d, "YesButton", {-210.0f, -380.0f});
    c.cancelButton = MakeButton(d, "CancelButton", {210.0f, -380.0f}, {360.0f, 110.0f}, kQuiet);
    c.closeButton = CloseButton(d);
    controller.dialogs[type] = d.ref();
    (void)name;
  };
  deletion("DeleteMyDataDialog", Panel(root, "DeleteMyDataDialog").AddComponent<DeleteMyDataDialog>(),
           DialogType::DeleteMyData);
  deletion("DeleteMyDataConfirmationDialog",
           Panel(root, "DeleteMyDataConfirmationDialog").AddComponent<DeleteMyDataConfirmationDialog>(),
           DialogType::DeleteMyDataConfirmation);

  // The spinner is a child of the root and belongs to no dialog, so it can be shown alone or
  // together with a panel.
  GameObject& spinner = Box(root, "LoadingIndicator", {0.0f, 0.0f}, {160.0f, 160.0f});
  spinner.AddComponent<UI::Image>().color = kButton;
  spinner.AddComponent<LoadingIndicator>();
  spinner.SetActive(false);
  controller.loadingIndicator = spinner.ref();

  // Must come after all the map entries above: Bind walks the map once, and a dialog entered later
  // would keep a null controller.
  controller.Bind();
  root.SetActive(false);  // hidden until a dialog or the spinner shows
}

}  // namespace

// Stores the builder under the template name; the objects come into being when Build is called
// with a root.
void GDPRCanvas::Register() { Platform::Templates::Register(TEMPLATE_NAME, Build); }

}  // namespace TarvellGames::Framework::Services::DataPolicy
