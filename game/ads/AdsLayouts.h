#pragma once
// The ads' screens as widget trees, added to the menu manager's object when
// the screens are built (MenuLayouts::AddExtension): the rewarded boost menu,
// the cash offer over the HUD, the balance display, the flying cash sprite
// template ("AnimatedCash") and the web view of the withdraw page, with the
// menu manager's cash part wired to them.
#include "platform/scene/Scene.h"

namespace TarvellGames::Sowmere::AdsLayouts {

void Build(Platform::GameObject& menuManagerObject);
void RegisterTemplates();

}  // namespace TarvellGames::Sowmere::AdsLayouts
