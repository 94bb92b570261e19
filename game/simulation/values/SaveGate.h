#pragma once
// Whether the player and the world may still be written. Once the player's
// personal data was deleted from the device (or the debug options cleared it
// all before quitting), every save path stops for the rest of the process, so
// the records still in memory cannot bring the data back.
#include <string>

namespace TarvellGames::Sowmere {

class SaveGate {
 public:
  // Closes the gate for good (logged once with the reason).
  static void Close(const std::string& reason);
  static bool closed();
  static void ResetForTests();
};

}  // namespace TarvellGames::Sowmere
