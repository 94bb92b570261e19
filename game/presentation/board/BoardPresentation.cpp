/*
 * Forwards the start-up call to the board's template registration and nothing else.
 */
#include "game/presentation/board/BoardPresentation.h"

#include "game/presentation/board/BoardTemplates.h"

namespace TarvellGames::Sowmere {

void BoardPresentation::Register() { BoardTemplates::Register(); }

}  // namespace TarvellGames::Sowmere
