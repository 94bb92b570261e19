#pragma once
// Rewrites the tutorial script before it is read: placeholders that name a UI
// element ("*[[storageButton]]*", "*[[storageButton]y]*",
// "*[[storageButton]y*2]*") become the element's position on the menu canvas
// (origin at its centre), a member of it, or a member combined with a number.
// Elements are the scene objects stored under "tutorialref.<name>" in the "ui"
// binding context; a name that is not stored is left as it is.
#include <stdexcept>
#include <string>

#include "game/presentation/binding/Context.h"
#include "platform/core/Math.h"

namespace TarvellGames::Sowmere {

struct TutorialJsonParser {
  // std::invalid_argument for a member other than x or y.
  static std::string Parse(DataBinding::Core::Context* uiContext, const std::string& json);
  // The canvas position of the stored element, or false when none is stored.
  static bool CanvasPosition(DataBinding::Core::Context* uiContext, const std::string& name, Platform::Vector2& out);
  // Installs Parse as the script loader's preprocessor, over the "ui" context.
  static void Install();
};

}  // namespace TarvellGames::Sowmere
