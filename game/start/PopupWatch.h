#pragma once
// The game's popups as a player reads them, one line each: the info popup of a
// refusal ("popup: Info: not enough gold!") and the new-item popup ("popup:
// New item! ..."). A text written for a popup prints at once; a popup shown
// again with the text it had prints when it opens.
#include <functional>
#include <string>

namespace TarvellGames::Sowmere::PopupWatch {

// Starts watching (after the game started): each popup's line goes to `print`.
void Watch(std::function<void(const std::string&)> print);
// Checks for a popup opened since the last check (after each frame and command).
void Check();
void Unwatch();

}  // namespace TarvellGames::Sowmere::PopupWatch
