/*
 * Constant vectors built on first use, so they are ready even when another file's static
 * initialiser asks for them.
 */
#include "game/simulation/values/ValueTypes.h"

namespace TarvellGames::Sowmere {

const CustomVector3& CustomVector3::One() {
  static const CustomVector3 one(1.0f, 1.0f, 1.0f);
  return one;
}
const CustomVector3& CustomVector3::Zero() {
  static const CustomVector3 zero(0.0f, 0.0f, 0.0f);
  return zero;
}

}  // namespace TarvellGames::Sowmere
