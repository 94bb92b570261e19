/*
 * Out-of-line record members: a recipe's short text, built from the first input and output alone
 * with blanks for empty lists, and a challenge's remaining time.
 */
#include "game/simulation/records/ConfigRecords.h"
#include "game/simulation/records/SavedRecords.h"

namespace TarvellGames::Sowmere {

std::string RecipeData::ToString() const {
  return "input=" + (inputId.empty() ? std::string() : inputId.front()) +
         ", output=" + (outputId.empty() ? std::string() : outputId.front());
}

Platform::TimeSpan DailyChallenge::GetRemainingTime() const { return endDate - Platform::DateTime::Now(); }

}  // namespace TarvellGames::Sowmere
