#pragma once
// The ad networks this game's ads come from, the "ad partners" its consent
// text names. The shipped text resource "NetworkList" holds this list as the
// consent service stores it (NetworkListText); when the list changes, the
// resource must be written again (a test compares the two), and a player who
// answered the consent question under the old list is asked again.
#include <string>
#include <vector>

namespace TarvellGames::Sowmere {

class AdPartners {
 public:
  // The networks behind the game's mediation and network ad adapter.
  static const std::vector<std::string>& List();
  // The text of the resource "NetworkList" for List().
  static std::string NetworkListText();
};

}  // namespace TarvellGames::Sowmere
