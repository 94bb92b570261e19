#pragma once
// The consent canvas as an object template: a full-screen canvas with the
// dialog controller on its root, the ten dialogs, an overlay and the loading
// spinner, all built from the platform's widgets. Objects are named so that a
// host can press a button by name ("AcceptButton", "OkButton", ...).
//
//   GDPRCanvas::Register();   // before the consent service starts
namespace TarvellGames::Framework::Services::DataPolicy {

class GDPRCanvas {
 public:
  static constexpr const char* TEMPLATE_NAME = "GDPRCanvas";
  // Registers the template under "GDPRCanvas" (again: replaces it).
  static void Register();
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
