/*
 * Fetches a resource's text by name, turning an absent one into a ConfigLoadError with an empty
 * key path.
 */
#include "game/simulation/records/ResourceLoader.h"

namespace TarvellGames::Sowmere {

std::string LoadResourceText(const std::string& name) {
  auto text = Platform::Resources::LoadText(name);
  if (!text) throw ConfigLoadError(name, "", "the resource is missing");
  return *text;
}

}  // namespace TarvellGames::Sowmere
