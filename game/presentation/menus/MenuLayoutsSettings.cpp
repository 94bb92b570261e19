/*
 * Builds the settings popup and the credits screen below the given manager. Neither uses data
 * bindings of its own: every button, ON/OFF picture and text that the menu components work with is
 * handed over as a reference. In the settings the three switch rows are made first, because their
 * ON/OFF boxes are then hung on the buttons through the references just stored.
 */
#include "game/presentation/menus/MenuLayoutsParts.h"

#include <string>

#include "game/presentation/menus/GameMenus.h"

namespace TarvellGames::Sowmere::MenuLayouts::Parts {

void BuildSettings(GameObject& manager) {
  auto& menu = MenuObject<SettingsMenu>(manager, "SettingsMenu", MenuType::Settings, true);
  Button* close = nullptr;
  auto& panel = Popup(menu.gameObject(), "Settings", {900, 1300}, &close);
  menu.CloseButton = RefOf(*close);
  // Returns a pointer because a lambda without a stated return type would return the button by
  // value. The rows sit 120 left of the centre, which leaves room for the ON/OFF box beyond the
  // right edge.
  auto row = [&](const std::string& name, const std::string& text, float y) {
    return &MakeButton(panel, name, text, {0.5f, 1}, {-120, y}, {520, 120});
  };
  menu.SoundButton = RefOf(*row("SoundButton", "Sound", -220));
  menu.MusicButton = RefOf(*row("MusicButton", "Music", -370));
  menu.NotificationsButton = RefOf(*row("NotificationsButton", "Notifications", -520));
  // Both boxes share one spot and OFF starts hidden, so a row reads ON until the menu changes it.
  // The references are written into the menu fields passed in.
  auto onOff = [&](Button& b, Ref<GameObject>& on, Ref<GameObject>& off) {
    auto& onGo = Box(b.gameObject(), "On", {1, 0.5f}, {120, 0}, {160, 100});
    Paint(onGo, Color(0.4f, 0.8f, 0.4f, 1));
    Label(onGo, "Text", "ON", 40);
    auto& offGo = Box(b.gameObject(), "Off", {1, 0.5f}, {120, 0}, {160, 100});
    Paint(offGo, Color(0.6f, 0.6f, 0.6f, 1));
    Label(offGo, "Text", "OFF", 40);
    offGo.SetActive(false);
    on = RefOf(onGo);
    off = RefOf(offGo);
  };
  // Dereferences the references stored above, so the rows have to exist by now.
  onOff(*menu.SoundButton, menu.SoundOnImage, menu.SoundOffImage);
  onOff(*menu.MusicButton, menu.MusicOnImage, menu.MusicOffImage);
  onOff(*menu.NotificationsButton, menu.NotificationOnImage, menu.NotificationOffImage);
  menu.CreditsButton = RefOf(MakeButton(panel, "CreditsButton", "Credits", {0.5f, 1}, {0, -690}, {700, 110}));
  menu.PrivacyPolicyButton =
      RefOf(MakeButton(panel, "PrivacyPolicyButton", "Privacy", {0.5f, 1}, {0, -820}, {700, 110}));
  menu.RateUsButton = RefOf(MakeButton(panel, "RateUsButton", "Rate us", {0.5f, 1}, {0, -950}, {700, 110}));
  menu.ContactUsButton = RefOf(MakeButton(panel, "ContactUsButton", "Contact us", {0.5f, 1}, {0, -1080}, {700, 110}));
  menu.withDrawBtn = RefOf(MakeButton(panel, "WithdrawButton", "Withdraw", {0.5f, 1}, {0, -1210}, {700, 110}));
}

void BuildCredits(GameObject& manager) {
  // Unlike the settings popup, this menu is not marked as an overlay, and it paints a full
  // background in place of the dimmed screen.
  auto& menu = MenuObject<CreditsMenu>(manager, "CreditsMenu", MenuType::Credits, false);
  Paint(Fill(menu.gameObject(), "Background"), kBar);
  auto& label = Box(menu.gameObject(), "Credits", {0.5f, 0.5f}, {0, 0}, {900, 1400});
  // The text stays empty here; the menu gets the reference to it in Credits.
  auto& text = label.AddComponent<Text>();
  text.fontSize = 44;
  text.alignment = TextAnchor::UpperCenter;
  text.color = kWhite;
  menu.Credits = text.ref<Text>();
  menu.BackButton = RefOf(MakeButton(menu.gameObject(), "BackButton", "Back", {0, 1}, {130, -90}, {220, 110}));
}

}  // namespace TarvellGames::Sowmere::MenuLayouts::Parts
